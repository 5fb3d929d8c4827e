#!/usr/bin/env python3
"""The page in a real browser: headless Chromium driven by Selenium.

The page's folder is copied into a temporary folder and served from
127.0.0.1 on a free port by a server this test starts and stops; the
browser may resolve no other host name, so a request that leaves the page's
folder fails. Builds made by the page are compared byte for byte with the
`quillark` command line's.

Exit status: 0 all passed, 1 a check failed, 77 skipped (no browser, driver,
Selenium or page; the message says which).
"""

import argparse
import base64
import functools
import http.server
import io
import os
import re
import shutil
import subprocess
import struct
import sys
import tempfile
import threading
import time
import traceback
import zipfile
import zlib

SKIP = 77
# The files the page cannot work without (its folder holds a few more).
PAGE_FILES = ("index.html", "quillark.js", "quillark.css", "quillark-worker.js",
              "quillark-module.js", "pako_inflate.min.js", "service-worker.js")


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


# ---------------------------------------------------------------------------
# Fixtures, made here
# ---------------------------------------------------------------------------

def navigation_book():
    """A book to page and move through: numbered lines, chapter lines, a
    tab, a line too long for the screen, a last page that is not full."""
    lines = []
    for n in range(1, 71):
        if n % 17 == 1:
            lines.append("~Chapter %d" % (n // 17 + 1))
        lines.append("Line %d\tof the book, with some words." % n)
        if n == 20:
            lines.append("W" * 30 + " clipped at the screen's edge")
    return ("\n".join(lines) + "\n").encode("ascii")


SMALL_HTML = (b"<html><head><title>T</title></head><body>\r\n"
              b"<p>The <b>first</b> line &amp; a <i>second</i> one,\r\n"
              b"wrapped by hand.</p><p>~Chapter two</p>caf&eacute;<br>end\r\n"
              b"</body></html>\r\n")


# Accented letters, typographic marks and two characters the console has
# no glyph for.
UTF8_BOOK = "Caf\u00e9 \u2014 na\u00efve \u201cquotes\u201d, \u65e5\u672c.\n".encode("utf-8")


# A Japanese book: written in its own wide font, two bytes a character.
# "Chapter one", then lines of "In the morning we walked to the sea. The
# water was cold and clear.", numbered, for three pages.
WIDE_BOOK = ("~\u7b2c\u4e00\u7ae0\n" + "".join(
    "%d \u671d\u3001\u79c1\u305f\u3061\u306f\u6d77\u307e\u3067\u6b69\u3044\u305f\u3002"
    "\u6c34\u306f\u51b7\u305f\u304f\u6f84\u3093\u3067\u3044\u305f\u3002\n" % n
    for n in range(1, 31))).encode("utf-8")


SMALL_XHTML = (b'<?xml version="1.0" encoding="utf-8"?>\n'
               b'<html xmlns="http://www.w3.org/1999/xhtml"><head><title>T</title>'
               b'<style>p { color: red }</style></head><body>\n'
               b'<h1>One</h1><p>A <em>first</em>\n paragraph.</p><h2>Two</h2>'
               b'<p>Caf\xc3\xa9 &amp; na&iuml;ve.</p></body></html>\n')

# A plain-text book with headings for the chapters option.
HEADINGS_BOOK = b"CHAPTER I\n\nThe first words.\n\nCHAPTER II\n\nThe next words.\n"


def epub_book(deflated=True):
    """A small EPUB: the stored mimetype, the container, a package with
    title and author, two chapters in the spine (deflated, or stored)."""
    method = zipfile.ZIP_DEFLATED if deflated else zipfile.ZIP_STORED
    chapter = ('<?xml version="1.0" encoding="utf-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml">'
               '<head><title>%s</title></head><body><h1>%s</h1>%s</body></html>\n')
    files = [
        ("META-INF/container.xml",
         '<?xml version="1.0"?>\n<container version="1.0" '
         'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
         '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
         '</rootfiles></container>\n'),
        ("OEBPS/content.opf",
         '<?xml version="1.0" encoding="utf-8"?>\n<package xmlns="http://www.idpf.org/2007/opf" '
         'version="3.0" unique-identifier="id"><metadata '
         'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">x</dc:identifier>'
         '<dc:title>A Small Book</dc:title><dc:creator>A. Writer</dc:creator></metadata>'
         '<manifest><item id="c1" href="Text/one.xhtml" media-type="application/xhtml+xml"/>'
         '<item id="c2" href="Text/two.xhtml" media-type="application/xhtml+xml"/></manifest>'
         '<spine><itemref idref="c1"/><itemref idref="c2"/></spine></package>\n'),
        ("OEBPS/Text/one.xhtml", chapter % ("One", "The First Chapter",
                                            "<p>It begins \u2014 na\u00efvely.</p>" * 40)),
        ("OEBPS/Text/two.xhtml", chapter % ("Two", "The Second Chapter",
                                            "<p>It ends, \u65e5\u672c.</p>" * 40)),
    ]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        archive.writestr("mimetype", "application/epub+zip", zipfile.ZIP_STORED)
        for name, text in files:
            archive.writestr(name, text.encode("utf-8"), method)
    return out.getvalue()


def damaged_epub():
    """The EPUB with one byte of a deflated chapter changed: it no longer
    inflates to its size, or fails its CRC check."""
    data = bytearray(epub_book())
    with zipfile.ZipFile(io.BytesIO(bytes(data))) as archive:
        info = archive.getinfo("OEBPS/Text/two.xhtml")
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    data[start + info.compress_size // 2] ^= 0x55
    return bytes(data)


# ---------------------------------------------------------------------------
# The server and the browser
# ---------------------------------------------------------------------------

class PageServer:
    """Serves one folder on 127.0.0.1 at a free port, in a thread; stopped,
    it can start again at the same address."""

    def __init__(self, folder):
        self.handler = functools.partial(QuietHandler, directory=folder)
        self.port = 0
        self.start()
        self.url = "http://127.0.0.1:%d/" % self.port

    def start(self):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), self.handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


def start_browser(webdriver, download_dir):
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--window-size=1000,1400",
                     # Any host but the page's own cannot be reached.
                     "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"):
        options.add_argument(argument)
    options.binary_location = shutil.which("chromium")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    options.add_experimental_option("prefs", {"download.default_directory": download_dir})
    from selenium.webdriver.chrome.service import Service
    service = Service(executable_path=shutil.which("chromedriver"))
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_script_timeout(60)
    return driver


# ---------------------------------------------------------------------------
# Helpers
# ---------------------------------------------------------------------------

def b64(data):
    return base64.b64encode(data).decode("ascii")


# The start of each script below: bytes out of the page as base64 text.
TO_BASE64 = """
const toBase64 = (data) => {
  let text = '';
  for (let i = 0; i < data.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  }
  return btoa(text);
};
"""

# Runs window.quillark.build in the page; returns a dict with "rom" (bytes)
# and "summary", or "error" and "code".
BUILD_SCRIPT = TO_BASE64 + """
const [bytes64, fileName, options, done] = arguments;
const bytes = Uint8Array.from(atob(bytes64), (c) => c.charCodeAt(0));
window.quillark.build(bytes, fileName, options === null ? undefined : options)
  .then((result) => done({rom: toBase64(result.rom), summary: result.summary,
                          warnings: result.warnings}))
  .catch((error) => done({error: String(error.message), code: error.code === undefined ? null : error.code,
                          name: error.name}));
"""


def page_build(driver, data, file_name, options):
    result = driver.execute_async_script(BUILD_SCRIPT, b64(data), file_name, options)
    if "rom" in result:
        result["rom"] = base64.b64decode(result["rom"])
    return result


class CommandLine:
    """The quillark program, run in a folder of its own."""

    def __init__(self, program, folder):
        self.program = program
        self.folder = folder

    def build(self, data, file_name, arguments, warnings=None):
        """Returns (exit status, the image or None, the summary line); puts
        the warnings into the list `warnings`, if given."""
        source = os.path.join(self.folder, file_name)
        with open(source, "wb") as f:
            f.write(data)
        rom_name = os.path.splitext(file_name)[0] + ".GBA"
        rom = os.path.join(self.folder, rom_name)
        if os.path.exists(rom):
            os.remove(rom)
        run = subprocess.run([self.program, "build", file_name, "-o", rom_name] + arguments,
                             cwd=self.folder, capture_output=True, text=True)
        if warnings is not None:
            prefix = "quillark: warning: "
            warnings.extend(line[len(prefix):] for line in run.stderr.splitlines()
                            if line.startswith(prefix))
        image = None
        if run.returncode == 0:
            with open(rom, "rb") as f:
                image = f.read()
        return run.returncode, image, run.stdout.strip()


SCREEN_BYTES = 240 * 160 * 3


class Emulator:
    """The reader in the emulator core (web_emulator_screens)."""

    def __init__(self, program, folder):
        self.program = program
        self.folder = folder

    def screens(self, rom, keys):
        """The first page's screen and the screen after each key, each as
        240 x 160 pixels of three 5-bit levels."""
        book = os.path.join(self.folder, "emulated.gba")
        out = os.path.join(self.folder, "screens.bin")
        with open(book, "wb") as f:
            f.write(rom)
        subprocess.run([self.program, book, ",".join(keys) or "-", out], check=True)
        with open(out, "rb") as f:
            data = f.read()
        return [data[i:i + SCREEN_BYTES] for i in range(0, len(data), SCREEN_BYTES)]


def five_bit(rgba):
    """RGBA bytes as the emulator's screens: three 5-bit levels a pixel."""
    return bytes(value >> 3 for i, value in enumerate(rgba) if i % 4 != 3)


def expect_same_screen(shown, emulated, what):
    if shown == emulated:
        return
    first = next(i for i in range(len(shown)) if shown[i] != emulated[i]) // 3
    raise AssertionError("%s: differs from the emulator's screen, first at x %d y %d"
                         % (what, first % 240, first // 240))


class Checks:
    def __init__(self, only=None):
        self.failures = 0
        self.only = only

    def run(self, name, check, *arguments):
        if self.only is not None and self.only not in name:
            return
        started = time.monotonic()
        try:
            check(*arguments)
            print("PASS %s (%.1f s)" % (name, time.monotonic() - started))
        except Exception:  # a failed assertion or a browser error alike
            self.failures += 1
            print("FAIL " + name)
            traceback.print_exc(file=sys.stdout)


# ---------------------------------------------------------------------------
# The checks
# ---------------------------------------------------------------------------

def check_builds_match_command_line(driver, cli, sample):
    # (file name, book, page options, command-line arguments): the defaults
    # and guesses from the name, and each option given both ways.
    cases = [
        ("alice29.txt", sample, {"unwrap": True}, ["--unwrap"]),
        ("alice29.txt", sample, None, []),
        ("small.html", SMALL_HTML, None, []),
        ("small.HTM", SMALL_HTML, {"unwrap": True}, ["--unwrap"]),
        ("small.html", SMALL_HTML, {"html": False}, ["--no-html"]),
        ("small.txt", SMALL_HTML, {"html": True, "unwrap": False}, ["--html"]),
        # Warned in words: no text at all, a picture chosen by mistake.
        ("empty.txt", b"", {}, []),
        ("photo.txt", b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4, {}, []),
        # The warnings: a Ctrl-Z that ends the text, too big for multiboot.
        ("ctrl-z.txt", b"before\r\n\x1aafter", {}, []),
        ("twice.txt", sample + sample, {"unwrap": True}, ["--unwrap"]),
        # The encoding: found from the bytes, named, and a BOM's.
        ("utf8.txt", UTF8_BOOK, None, []),
        ("utf8.txt", UTF8_BOOK, {"encoding": "latin-1"}, ["--encoding", "latin-1"]),
        ("utf16.txt", UTF8_BOOK.decode("utf-8").encode("utf-16"), {"unwrap": False}, ["--no-unwrap"]),
        ("utf16be.txt", UTF8_BOOK.decode("utf-8").encode("utf-16-be"), {"encoding": "utf-16be"},
         ["--encoding", "utf-16be"]),
        # The smooth font, and the default asked for by name.
        ("alice29.txt", sample, {"unwrap": True, "font": "smooth"}, ["--unwrap", "--font", "smooth"]),
        ("utf8.txt", UTF8_BOOK, {"font": "subpixel"}, ["--font", "subpixel"]),
        # Chinese, Japanese and Korean: the book's own wide font behind the text.
        ("japanese.txt", WIDE_BOOK, None, []),
        ("japanese.txt", WIDE_BOOK, {"progress": True, "menus": True}, ["--progress", "--menus"]),
        # Web pages through the HTML5 converter: guessed, asked for, refused.
        ("small.xhtml", SMALL_XHTML, None, []),
        ("small.html", SMALL_XHTML, {"html": "html5"}, ["--html5"]),
        ("small.xhtml", SMALL_XHTML, {"html": False}, ["--no-html"]),
        # Chapter headings marked in plain text.
        ("headings.txt", HEADINGS_BOOK, {"chapters": True}, ["--chapters"]),
        ("headings.txt", HEADINGS_BOOK, {"chapters": False}, ["--no-chapters"]),
        ("headings.txt", HEADINGS_BOOK, None, []),
        # The reading aids: asked for one by one and together; false asks for nothing.
        ("headings.txt", HEADINGS_BOOK, {"progress": True}, ["--progress"]),
        ("headings.txt", HEADINGS_BOOK, {"menus": True, "progress": False}, ["--menus"]),
        ("small.epub", epub_book(), {"progress": True, "menus": True}, ["--progress", "--menus"]),
        ("alice29.txt", sample, {"progress": False, "menus": False}, []),
        # EPUB books, deflated (inflated by the browser) and stored.
        ("small.epub", epub_book(), None, []),
        ("small.EPUB", epub_book(), {"unwrap": True, "chapters": True}, ["--unwrap", "--chapters"]),
        ("stored.epub", epub_book(deflated=False), {}, []),
        ("small.zip", epub_book(), {"epub": True}, ["--epub"]),
        # Each format option both ways: false turns the guess from the name off.
        ("guessed.epub", SMALL_HTML, {"epub": False}, ["--no-html"]),
        ("guessed.xhtml", SMALL_XHTML, {"epub": False}, []),
        ("guessed.epub", epub_book(), {"epub": False, "html": "html5"}, ["--html5"]),
    ]
    for file_name, data, options, arguments in cases:
        warnings = []
        status, expected, summary = cli.build(data, file_name, arguments, warnings)
        assert status == 0, (file_name, arguments, status)
        result = page_build(driver, data, file_name, options)
        assert "rom" in result, (file_name, options, result)
        assert result["rom"] == expected, "%s %s: %d bytes, the command line's %d" % (
            file_name, options, len(result["rom"]), len(expected))
        assert result["summary"] == summary, (result["summary"], summary)
        assert result["warnings"] == warnings, (result["warnings"], warnings)


def check_broken_books_fail_as_on_command_line(driver, cli):
    # (file name, book, what the error must say)
    cases = [
        ("damaged.epub", damaged_epub(), "two.xhtml"),
        ("cut.epub", epub_book()[:300], "truncated"),
        ("text.epub", b"plain words, no archive", "not a ZIP file"),
    ]
    for file_name, data, reason in cases:
        status, _, _ = cli.build(data, file_name, [])
        assert status != 0, file_name
        result = page_build(driver, data, file_name, None)
        assert "rom" not in result, file_name
        assert result["code"] == status, (file_name, result, status)
        assert "EPUB" in result["error"] and reason in result["error"], (file_name, result)
    # A book too large for any cartridge says just that.
    result = driver.execute_async_script("""
        const done = arguments[0];
        window.quillark.build(new TextEncoder().encode('word '.repeat(7 << 20)), 'big.txt')
          .then(() => done({}), (error) => done({error: error.message, code: error.code}));
    """)
    assert result == {"error": "The book is larger than the largest cartridge (32 MiB).", "code": 8}, result


def deflated(data):
    """`data` as a ZIP entry holds it: (raw DEFLATE bytes, CRC-32, size)."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush(), zlib.crc32(data), len(data)


def zip_of(entries):
    """A ZIP archive of (name, entry) pairs, an entry being stored bytes or
    what deflated() gives: big entries are deflated once and named many
    times over, which zipfile cannot do."""
    out, directory = io.BytesIO(), io.BytesIO()
    for name, entry in entries:
        method, (data, crc, size) = (8, entry) if isinstance(entry, tuple) else \
            (0, (entry, zlib.crc32(entry), len(entry)))
        fields = struct.pack("<HHHHHIIIH", 20, 0, method, 0, 0x21, crc, len(data), size, len(name))
        directory.write(b"PK\x01\x02" + struct.pack("<H", 20) + fields +
                        struct.pack("<HHHHII", 0, 0, 0, 0, 0, out.tell()) + name.encode())
        out.write(b"PK\x03\x04" + fields + struct.pack("<H", 0) + name.encode() + data)
    start, count = out.tell(), len(entries)
    out.write(directory.getvalue())
    out.write(b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, count, count, len(directory.getvalue()),
                                           start, 0))
    return out.getvalue()


def epub_of(documents, unread=()):
    """An EPUB whose spine names `documents` (each an entry for zip_of), and
    that holds the entries `unread`, which nothing names."""
    items = "".join('<item id="c%d" href="d%d.xhtml" media-type="application/xhtml+xml"/>' % (n, n)
                    for n in range(len(documents)))
    refs = "".join('<itemref idref="c%d"/>' % n for n in range(len(documents)))
    package = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
               '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Big</dc:title>'
               '</metadata><manifest>%s</manifest><spine>%s</spine></package>' % (items, refs))
    container = ('<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:'
                 'opendocument:xmlns:container"><rootfiles><rootfile full-path="content.opf" '
                 'media-type="application/oebps-package+xml"/></rootfiles></container>')
    entries = [("mimetype", b"application/epub+zip"),
               ("META-INF/container.xml", deflated(container.encode())),
               ("content.opf", deflated(package.encode()))]
    entries += [("d%d.xhtml" % n, document) for n, document in enumerate(documents)]
    entries += [("unread/%d.bin" % n, entry) for n, entry in enumerate(unread)]
    return zip_of(entries)


def xhtml_with_blanks(words, blanks):
    return deflated(b'<html xmlns="http://www.w3.org/1999/xhtml"><body><p>' + words.encode() +
                    b"</p>" + b" " * blanks + b"</body></html>")


def check_epub_inflates_what_it_reads(driver, cli):
    # (book, what it is): entries the book never names are never inflated
    # (inflated ahead, these would take gigabytes); spine documents that
    # inflate past the bound on one book's entries fail as on the command
    # line, with its status and reason.
    blanks = deflated(b" " * (64 << 20))
    small = xhtml_with_blanks("A few words.", 0)
    cases = [
        (epub_of([small, small], [blanks] * 100), "100 unread entries of 64 MiB"),
        (epub_of([xhtml_with_blanks("Part %d." % n, 48 << 20) for n in range(3)]),
         "three spine documents of 48 MiB"),
        (epub_of([small])[:-1], "a cut archive"),
    ]
    for data, what in cases:
        status, expected, summary = cli.build(data, "book.epub", [])
        result = page_build(driver, data, "book.epub", None)
        if status == 0:
            assert result.get("rom") == expected, (what, result.get("error"))
            assert result["summary"] == summary, (what, result["summary"], summary)
        else:
            assert result.get("code") == status, (what, result, status)
            message = subprocess.run([cli.program, "build", "book.epub", "-o", "x.gba"], cwd=cli.folder,
                                     capture_output=True, text=True).stderr
            reason = message.strip().rsplit(": ", 1)[-1]
            assert reason in result["error"], (what, result["error"], message)


def check_bad_arguments(driver):
    for data, file_name, options in ((b"x", "", None), (b"x", "a.txt", {"html": "yes"}),
                                     (b"x", "a.txt", {"wrap": True}),
                                     (b"x", "a.txt", {"encoding": "klingon"}),
                                     (b"x", "a.txt", {"encoding": "auto\n--html"}),
                                     (b"x", "a.txt", {"html": "html4"}),
                                     (b"x", "a.txt", {"chapters": 1}),
                                     (b"x", "a.txt", {"menus": "yes"})):
        result = page_build(driver, data, file_name, options)
        assert result.get("name") == "TypeError", result


def choose_file(driver, path, unwrap=False, chapters=False, aids=False):
    """Chooses `path` (or several, one a line) with the file input, waits
    until the page shows it and sets the check boxes (the page remembers
    them from the last build; `aids`: both reading aids' boxes); returns the
    Build button."""
    from selenium.webdriver.support.ui import WebDriverWait
    driver.find_element("id", "file-input").send_keys(path)
    name = os.path.basename(path.split("\n")[0])
    WebDriverWait(driver, 30).until(
        lambda d: name + " (" in d.find_element("id", "drop-text").text
        and d.find_element("id", "build-button").is_enabled())
    for box, wanted in (("option-unwrap", unwrap), ("option-chapters", chapters),
                        ("option-progress", aids), ("option-menus", aids)):
        if driver.find_element("id", box).is_selected() != wanted:
            driver.find_element("id", box).click()
    return driver.find_element("id", "build-button")


def chosen_format(driver):
    from selenium.webdriver.support.ui import Select
    return Select(driver.find_element("id", "option-format")).first_selected_option.get_attribute("value")


def downloaded_rom(driver):
    """The bytes behind the page's Download button."""
    data = driver.execute_async_script(TO_BASE64 + """
        const done = arguments[0];
        fetch(document.querySelector('#results .download').dataset.href)
          .then((response) => response.arrayBuffer())
          .then((buffer) => done(toBase64(new Uint8Array(buffer))));
    """)
    return base64.b64decode(data)


def build_with_controls(driver):
    """Presses Build and waits for the preview or an error."""
    from selenium.webdriver.support.ui import WebDriverWait
    driver.find_element("id", "build-button").click()
    WebDriverWait(driver, 60, poll_frequency=0.01).until(
        lambda d: d.find_element("id", "preview").is_displayed()
        or d.find_element("id", "error").is_displayed())


def check_epub_with_controls(driver, cli, folder):
    # An EPUB is guessed from its name, says its own characters, builds and
    # downloads as on the command line.
    path = os.path.join(folder, "small.epub")
    with open(path, "wb") as f:
        f.write(epub_book())
    choose_file(driver, path, chapters=True)
    assert chosen_format(driver) == "epub"
    assert not driver.find_element("id", "option-encoding").is_enabled()
    build_with_controls(driver)
    assert not driver.find_element("id", "error").is_displayed(), \
        driver.find_element("id", "error").text
    status, expected, summary = cli.build(epub_book(), "small.epub", ["--chapters"])
    assert driver.find_element("id", "status").text == summary
    assert downloaded_rom(driver) == expected

    # A damaged one shows the reason, and nothing to download.
    path = os.path.join(folder, "damaged.epub")
    with open(path, "wb") as f:
        f.write(damaged_epub())
    choose_file(driver, path)
    build_with_controls(driver)
    error = driver.find_element("id", "error")
    assert error.is_displayed() and "two.xhtml" in error.text, error.text
    assert not driver.find_elements("css selector", "#results .download")
    assert not driver.find_element("id", "preview").is_displayed()
    assert driver.find_element("id", "status").text == ""


def check_page_controls(driver, cli, sample, folder):
    from selenium.webdriver.support.ui import Select, WebDriverWait
    # A book dropped on the page is chosen, and the guesses from its name
    # show in the check boxes.
    driver.execute_script("""
        const transfer = new DataTransfer();
        transfer.items.add(new File([arguments[0]], 'dropped.html'));
        document.getElementById('drop-zone').dispatchEvent(
            new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    """, SMALL_HTML.decode("ascii"))
    WebDriverWait(driver, 30).until(
        lambda d: d.find_element("id", "drop-text").text.startswith("dropped.html (")
        and d.find_element("id", "build-button").is_enabled())
    assert chosen_format(driver) == "html5"  # a web page saved as .html
    assert not driver.find_element("id", "option-unwrap").is_selected()
    # The reading aids are on by default here, and build as on the command line.
    assert driver.find_element("id", "option-progress").is_selected()
    assert driver.find_element("id", "option-menus").is_selected()
    build_with_controls(driver)
    status, expected, summary = cli.build(SMALL_HTML, "dropped.html", ["--progress", "--menus"])
    assert driver.find_element("id", "status").text == summary
    assert downloaded_rom(driver) == expected

    # The sample, unwrapped, from the controls.
    sample_path = os.path.join(folder, "alice29.txt")
    with open(sample_path, "wb") as f:
        f.write(sample)
    button = choose_file(driver, sample_path, unwrap=True)
    assert chosen_format(driver) == "text"
    started = time.monotonic()
    button.click()
    WebDriverWait(driver, 60, poll_frequency=0.01).until(
        lambda d: d.find_element("id", "preview").is_displayed()
        or d.find_element("id", "error").is_displayed())
    elapsed = time.monotonic() - started
    print("figure: the sample from pressing Build to its first page shown, seen from Selenium "
          "(with the driver's own delays): %.0f ms" % (elapsed * 1000))
    timing = driver.execute_script("return window.quillark.lastBuild")
    print("figure: the sample as the page timed it: built in %.0f ms, first page shown %.0f ms "
          "after pressing Build" % (timing["buildMs"], timing["firstPageMs"]))

    status, expected, summary = cli.build(sample, "alice29.txt", ["--unwrap"])
    assert driver.find_element("id", "status").text == summary
    assert not driver.find_element("id", "error").is_displayed()
    button = driver.find_element("css selector", "#results .download")
    assert button.get_attribute("data-name") == "alice29.GBA" and button.tag_name == "button"
    assert downloaded_rom(driver) == expected

    # The encoding chosen in the list.
    utf8_path = os.path.join(folder, "utf8.txt")
    with open(utf8_path, "wb") as f:
        f.write(UTF8_BOOK)
    button = choose_file(driver, utf8_path)
    Select(driver.find_element("id", "option-encoding")).select_by_value("windows-1252")
    button.click()
    WebDriverWait(driver, 30).until(lambda d: d.find_element("id", "preview").is_displayed())
    status, expected, summary = cli.build(UTF8_BOOK, "utf8.txt", ["--encoding", "windows-1252"])
    assert driver.find_element("id", "status").text == summary
    assert downloaded_rom(driver) == expected
    Select(driver.find_element("id", "option-encoding")).select_by_value("auto")


def shown_result(driver):
    """The status line and the bytes behind the (first) Download button, or
    None when there is none."""
    status = driver.find_element("id", "status").text
    if not driver.find_elements("css selector", "#results .download"):
        return status, None
    return status, downloaded_rom(driver)


def wait_for_result(driver, timeout=60):
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(driver, timeout, poll_frequency=0.01).until(
        lambda d: d.find_element("id", "build-button").is_enabled()
        and (d.find_elements("css selector", "#results .download")
             or d.find_element("id", "error").is_displayed()))


def check_rebuild_reads_the_file_again(driver, cli, folder):
    # (how the book changes before the next Build, the text then built, what
    # the page notes): chosen again after an edit, the same file gives the
    # new text and says it changed; chosen again unchanged, nothing is said.
    # (Apart from the command line's folder, where its copy is written.)
    os.makedirs(os.path.join(folder, "chosen"), exist_ok=True)
    path = os.path.join(folder, "chosen", "edited.txt")
    cases = [
        ("edited, chosen again", b"The second version, longer than the first.\n", "changed"),
        ("unchanged, chosen again", b"The second version, longer than the first.\n", ""),
        ("edited, chosen again", b"A third.\n", "changed"),
    ]
    with open(path, "wb") as f:
        f.write(b"The first version.\n")
    choose_file(driver, path).click()
    wait_for_result(driver)
    for number, (what, text, note) in enumerate(cases):
        if what.startswith("edited"):
            with open(path, "wb") as f:
                f.write(text)
            os.utime(path, (time.time() + number, time.time() + number))  # as an editor leaves it
        choose_file(driver, path)
        drop_text = driver.find_element("id", "drop-text").text
        assert drop_text.startswith("edited.txt (%d bytes)" % len(text)), (what, drop_text)
        assert note in driver.find_element("id", "file-note").text, what
        assert (note == "") == (driver.find_element("id", "file-note").text == ""), what
        driver.find_element("id", "build-button").click()
        wait_for_result(driver)
        _, expected, summary = cli.build(text, "edited.txt", [])
        assert shown_result(driver) == (summary, expected), what

    # Edited after being chosen: the build reads the file when Build is
    # pressed, and says when that cannot be done (the browser holds only
    # the file as it was chosen).
    with open(path, "wb") as f:
        f.write(b"Edited after it was chosen, and longer.\n")
    os.utime(path, (time.time() + 10, time.time() + 10))
    driver.find_element("id", "build-button").click()
    wait_for_result(driver)
    status, rom = shown_result(driver)
    error = driver.find_element("id", "error")
    _, expected, summary = cli.build(b"Edited after it was chosen, and longer.\n", "edited.txt", [])
    assert (status, rom) == (summary, expected) or (
        error.is_displayed() and "changed or moved since it was chosen" in error.text), (status, error.text)


def big_text(sample, size):
    """`size` bytes of the sample over and over (without its Ctrl-Z, which
    would end the text)."""
    sample = sample.replace(b"\x1a", b"")
    return (sample * (size // len(sample) + 1))[:size]


def check_newer_choice_wins(driver, cli, sample, folder):
    # (what the user does while a big book builds): whatever comes last
    # decides what the page shows; the big book's build is stopped and its
    # result never shows up.
    from selenium.webdriver.support.ui import WebDriverWait
    big = os.path.join(folder, "big.txt")
    with open(big, "wb") as f:
        f.write(big_text(sample, 12 << 20))
    small = os.path.join(folder, "small.epub")
    with open(small, "wb") as f:
        f.write(epub_book())
    _, expected, summary = cli.build(epub_book(), "small.epub", [])
    cases = [("chooses another book", False), ("chooses another book and builds it", True)]
    for what, build_again in cases:
        choose_file(driver, big).click()
        WebDriverWait(driver, 10, poll_frequency=0.005).until(
            lambda d: d.find_element("id", "status").text.startswith("Building"))
        choose_file(driver, small)
        if build_again:
            driver.find_element("id", "build-button").click()
            wait_for_result(driver)
            assert shown_result(driver) == (summary, expected), what
            assert driver.find_element("id", "preview").is_displayed()
        # Long enough for the big book's build to have ended, had it gone on.
        time.sleep(1.5)
        assert driver.find_element("id", "drop-text").text.startswith("small.epub ("), what
        assert len(driver.find_elements("css selector", "#results li")) == (1 if build_again else 0), what
        if build_again:
            assert shown_result(driver) == (summary, expected), what
        else:
            assert driver.find_element("id", "status").text == "", what
            assert not driver.find_element("id", "preview").is_displayed(), what


def check_several_books(driver, cli, sample, folder):
    # Several books at once: each built with its own guess, each offered,
    # and all of them in one ZIP.
    books = [("first.txt", sample[:20000]), ("second.epub", epub_book()), ("third.html", SMALL_HTML)]
    paths = []
    for name, data in books:
        paths.append(os.path.join(folder, name))
        with open(paths[-1], "wb") as f:
            f.write(data)
    choose_file(driver, "\n".join(paths)).click()
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(driver, 60).until(lambda d: d.find_element("id", "download-all").is_displayed())
    rows = driver.find_elements("css selector", "#results li")
    assert len(rows) == len(books), [row.text for row in rows]
    images = {}
    for row, (name, data) in zip(rows, books):
        _, expected, summary = cli.build(data, name, [])
        assert row.find_element("css selector", ".summary").text == summary, (name, row.text)
        url = row.find_element("css selector", ".download").get_attribute("data-href")
        assert fetch_bytes(driver, url) == expected, name
        images[os.path.splitext(name)[0] + ".GBA"] = expected
    driver.find_element("id", "download-all").click()
    WebDriverWait(driver, 10).until(
        lambda d: d.find_element("id", "download-all").get_attribute("data-href"))
    archive = zipfile.ZipFile(io.BytesIO(fetch_bytes(
        driver, driver.find_element("id", "download-all").get_attribute("data-href"))))
    assert archive.testzip() is None
    assert {name: archive.read(name) for name in archive.namelist()} == images


def fetch_bytes(driver, url):
    data = driver.execute_async_script(TO_BASE64 + """
        const [url, done] = arguments;
        fetch(url).then((response) => response.arrayBuffer())
          .then((buffer) => done(toBase64(new Uint8Array(buffer))));
    """, url)
    return base64.b64decode(data)


def check_keys_only_on_the_screen(driver, folder):
    # (keys, where the focus is, whether the screen moves): the screen takes
    # the console's keys only while it has the focus; Shift+Tab moves the
    # focus on and moves nothing; modifiers are no console keys.
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
    path = os.path.join(folder, "pages.txt")
    with open(path, "wb") as f:
        f.write(navigation_book() * 20)
    choose_file(driver, path).click()
    wait_for_result(driver)
    assert driver.execute_script("return document.activeElement.id") == "screen-frame"
    top = driver.execute_script("return document.getElementById('screen-frame').getBoundingClientRect().top")
    assert 0 <= top < driver.execute_script("return innerHeight"), "the screen is scrolled into view"

    def keys(*names):
        chain = ActionChains(driver)
        for name in names:
            chain.key_down(name)
        for name in reversed(names):
            chain.key_up(name)
        return chain

    cases = [
        ("screen", (Keys.SHIFT,), False),
        ("screen", (Keys.CONTROL,), False),
        ("screen", (Keys.SHIFT, Keys.TAB), False),
        ("page", (Keys.ARROW_DOWN,), False),
        ("page", (Keys.SPACE,), False),
        ("screen", (Keys.ARROW_DOWN,), True),
    ]
    for focus, names, moves in cases:
        if focus == "screen":
            driver.execute_script("document.getElementById('screen-frame').focus()")
        else:
            driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
        draws = int(driver.find_element("id", "screen").get_attribute("data-draws"))
        keys(*names).perform()
        if moves:
            WebDriverWait(driver, 10).until(lambda d: int(
                d.find_element("id", "screen").get_attribute("data-draws")) > draws)
        else:
            time.sleep(0.2)
            assert int(driver.find_element("id", "screen").get_attribute("data-draws")) == draws, names
        if names == (Keys.SHIFT, Keys.TAB):
            assert driver.execute_script("return document.activeElement.id") != "screen-frame"
        if focus == "page":
            assert driver.execute_script("return scrollY") > 0, ("the page scrolls", names)


def check_fits_a_phone(driver):
    # (width, device pixels per CSS pixel): the screen fits the width with
    # hard pixels, a whole number of device pixels to each console pixel;
    # nothing sticks out; the keys are big enough to tap.
    from selenium.webdriver.support.ui import WebDriverWait
    assert driver.find_element("id", "preview").is_displayed()
    cases = [(390, 3), (320, 2), (360, 1), (1000, 1)]
    try:
        for width, ratio in cases:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": 800, "deviceScaleFactor": ratio, "mobile": width < 600})
            WebDriverWait(driver, 5).until(lambda d: d.execute_script("return innerWidth") == width)
            time.sleep(0.1)
            shown = driver.execute_script("""
                const canvas = document.getElementById('screen').getBoundingClientRect();
                const frame = document.getElementById('screen-frame').getBoundingClientRect();
                const keys = [...document.querySelectorAll('#pad button')].map((b) => b.getBoundingClientRect());
                return {canvas: canvas.width, canvasHeight: canvas.height, right: frame.right,
                        scrollWidth: document.documentElement.scrollWidth,
                        smallestKey: Math.min(...keys.map((k) => Math.min(k.width, k.height)))};
            """)
            what = "%d px at %dx: %s" % (width, ratio, shown)
            assert shown["right"] <= width and shown["scrollWidth"] <= width, what
            device_pixels = round(shown["canvas"] * ratio)
            assert device_pixels % 240 == 0 and device_pixels >= 240, what
            assert abs(shown["canvasHeight"] * 3 - shown["canvas"] * 2) < 1, what
            assert shown["canvas"] > width / 2 or width > 900, what
            assert shown["smallestKey"] >= 44, what
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def check_accessible(driver, folder):
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
    # The lists are named by their labels, not their hints.
    for control, name in (("option-format", "The book is"), ("option-encoding", "Characters"),
                          ("option-unwrap", None), ("build-button", "Build")):
        label = driver.find_element("id", control).accessible_name
        assert label == (name or label) and "guessed" not in label and "found:" not in label, label
    # The screen's lines as text, and the page, in live regions.
    path = os.path.join(folder, "pages.txt")
    with open(path, "wb") as f:
        f.write(navigation_book())
    choose_file(driver, path).click()
    wait_for_result(driver)
    text = driver.find_element("id", "screen-text")
    assert text.get_attribute("aria-live") == "polite"
    lines = text.get_attribute("textContent").split("\n")
    assert lines[:2] == ["~Chapter 1", "Line 1\tof the book, with some words."], lines
    assert len(lines) == 13, lines
    position = driver.find_element("id", "page-position")
    assert position.get_attribute("aria-live") == "polite"
    assert re.fullmatch(r"Page 1 of \d+", position.text), position.text
    # Download is a button, and Space and Enter both press it.
    button = driver.find_element("css selector", "#results .download")
    assert button.tag_name == "button"
    driver.execute_script("window.downloadPresses = 0; arguments[0].addEventListener("
                          "'click', () => window.downloadPresses++)", button)
    for presses, key in enumerate((Keys.ENTER, Keys.SPACE), 1):
        button.send_keys(key)
        WebDriverWait(driver, 5).until(lambda d: d.execute_script("return window.downloadPresses") == presses)


def check_settings_remembered_and_dark(driver, server_url):
    from selenium.webdriver.support.ui import Select, WebDriverWait
    Select(driver.find_element("id", "option-encoding")).select_by_value("latin-1")
    if not driver.find_element("id", "option-chapters").is_selected():
        driver.find_element("id", "option-chapters").click()
    # A box on by default, unticked, stays unticked.
    if driver.find_element("id", "option-progress").is_selected():
        driver.find_element("id", "option-progress").click()
    driver.get(server_url)
    WebDriverWait(driver, 10).until(lambda d: d.find_element("id", "version").text != "")
    assert Select(driver.find_element("id", "option-encoding")).first_selected_option.get_attribute(
        "value") == "latin-1"
    assert driver.find_element("id", "option-chapters").is_selected()
    assert not driver.find_element("id", "option-progress").is_selected()
    Select(driver.find_element("id", "option-encoding")).select_by_value("auto")
    driver.find_element("id", "option-chapters").click()
    driver.find_element("id", "option-progress").click()
    # Dark when the system is: the page turns, the console's screen keeps its colours.
    colours = "return [getComputedStyle(document.documentElement).backgroundColor, " \
              "getComputedStyle(document.getElementById('screen-frame')).backgroundColor]"
    light = driver.execute_script(colours)
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    try:
        dark = driver.execute_script(colours)
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    assert dark[0] != light[0] and dark[1] == light[1] == "rgb(43, 43, 43)", (light, dark)
    brightness = sum(int(v) for v in re.findall(r"\d+", dark[0])[:3])
    assert brightness < 150, dark


def check_version_and_what_a_gba_is(driver, cli):
    version = subprocess.run([cli.program, "--version"], capture_output=True, text=True).stdout.split()[-1]
    assert driver.find_element("id", "version").text == version
    assert "flash cartridge" in driver.find_element("id", "what-is-gba").text
    assert "emulator" in driver.find_element("id", "what-is-gba").text


def check_installs_and_works_offline(driver, server, cli):
    # Once opened, the page reloads and builds with no server at all, from
    # what its service worker kept; its manifest makes it installable.
    from selenium.webdriver.support.ui import WebDriverWait
    driver.get(server.url)
    driver.execute_async_script("""
        const done = arguments[0];
        navigator.serviceWorker.ready.then(() => done(true));
    """)
    WebDriverWait(driver, 10).until(lambda d: d.execute_script(
        "return navigator.serviceWorker.controller !== null"))
    manifest = driver.execute_cdp_cmd("Page.getAppManifest", {})
    assert not manifest.get("errors"), manifest
    installable = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
    assert not installable.get("installabilityErrors"), installable
    server.stop()
    try:
        driver.refresh()
        WebDriverWait(driver, 10).until(lambda d: d.find_element("id", "version").text != "")
        _, expected, summary = cli.build(epub_book(), "offline.epub", [])
        result = page_build(driver, epub_book(), "offline.epub", None)
        assert result.get("rom") == expected and result["summary"] == summary, result.get("error")
    finally:
        server.start()
    driver.refresh()


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def resident_bytes(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/status" % pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            pass
    return total


def check_big_book_beside_command_line(driver, cli, sample, folder):
    """The 30 MB book built from the controls: the page stays responsive
    (the progress bar moves) and its result is the command line's. Prints
    (asserts nothing about) the time and memory beside the command line's."""
    from selenium.webdriver.support.ui import WebDriverWait
    driver.refresh()  # the renderer without what the checks before left in it
    data = big_text(sample, 30 << 20)
    path = os.path.join(folder, "thirty.txt")
    with open(path, "wb") as f:
        f.write(data)
    for arguments, unwrap in (([], False), (["--unwrap", "--chapters"], True)):
        rom = os.path.join(folder, "thirty.GBA")
        started = time.monotonic()
        process = subprocess.Popen([cli.program, "build", path, "-o", rom] + arguments,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        cli_seconds = time.monotonic() - started
        assert status == 0
        with open(rom, "rb") as f:
            expected = f.read()
        renderers = [pid for pid in descendants(driver.service.process.pid)
                     if b"--type=renderer" in open("/proc/%d/cmdline" % pid, "rb").read()]
        at_rest = resident_bytes(renderers)
        choose_file(driver, path, unwrap=unwrap, chapters=unwrap)
        time.sleep(1)  # as a user looks at the options (the worker starts meanwhile)
        driver.execute_script("document.getElementById('progress').dataset.updates = 0;"
                              "window.quillark.lastBuild = null")
        peak = [at_rest]
        sampling = threading.Event()

        def sample_memory():
            while not sampling.is_set():
                peak[0] = max(peak[0], resident_bytes(renderers))
                time.sleep(0.01)

        sampler = threading.Thread(target=sample_memory)
        sampler.start()
        try:
            driver.find_element("id", "build-button").click()
            WebDriverWait(driver, 120, poll_frequency=0.01).until(
                lambda d: d.execute_script("return window.quillark.lastBuild"))
        finally:
            sampling.set()
            sampler.join()
        timing = driver.execute_script("return window.quillark.lastBuild")
        updates = int(driver.find_element("id", "progress").get_attribute("data-updates"))
        assert updates > 0, "no progress shown"
        assert downloaded_rom(driver) == expected
        driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
        time.sleep(0.5)
        after = resident_bytes(renderers)
        print("figure: a 30 MB book %s: the page built it in %.0f ms (first page %.0f ms), the "
              "command line in %.0f ms (%.2fx); memory: the page's renderer %.0f MB at rest, "
              "%.0f MB at its peak, %.0f MB after (%.2fx the book); the command line's peak "
              "%.0f MB; %d progress updates; in the worker: %s"
              % (" ".join(arguments) or "(defaults)", timing["buildMs"], timing["firstPageMs"],
                 cli_seconds * 1000, timing["buildMs"] / (cli_seconds * 1000), at_rest / 1e6,
                 peak[0] / 1e6, after / 1e6, (after - at_rest) / len(data),
                 usage.ru_maxrss / 1e3, updates,
                 ", ".join("%s %.0f ms" % item for item in timing["worker"].items())))


PREVIEW_SCRIPT = TO_BASE64 + """
const [rom64, page, done] = arguments;
const rom = Uint8Array.from(atob(rom64), (c) => c.charCodeAt(0));
window.quillark.preview(rom, page)
  .then((screen) => {
    done({width: screen.width, height: screen.height, data: toBase64(screen.data),
          isClamped: screen.data instanceof Uint8ClampedArray});
  })
  .catch((error) => done({error: String(error.message), name: error.name}));
"""


def page_preview(driver, rom, page):
    result = driver.execute_async_script(PREVIEW_SCRIPT, b64(rom), page)
    if "data" in result:
        result["data"] = base64.b64decode(result["data"])
    return result


def check_preview_matches_emulator(driver, cli, emulator):
    # Without the reading aids, and with them (the progress line under each
    # page), and a book in its own wide font.
    for book, name, arguments in ((navigation_book(), "pages.txt", ["--progress", "--menus"]),
                                  (navigation_book(), "pages.txt", []),
                                  (WIDE_BOOK, "japanese.txt", [])):
        status, rom, _ = cli.build(book, name, arguments)
        assert status == 0
        # Where A stops moving is the last page; the emulator shows every page
        # on the way there.
        screens = emulator.screens(rom, ["a"] * 8)
        last = next(i for i in range(1, len(screens)) if screens[i] == screens[i - 1])
        for page in (1, 2, 3, last):
            result = page_preview(driver, rom, page)
            assert "data" in result, result
            assert (result["width"], result["height"], result["isClamped"]) == (240, 160, True), result
            assert all(result["data"][i] == 255 for i in range(3, len(result["data"]), 4)), "alpha"
            expect_same_screen(five_bit(result["data"]), screens[page - 1],
                               "page %d of %s %s" % (page, name, arguments))
    for beyond in (last + 1, 2**32 + 2):
        result = page_preview(driver, rom, beyond)
        assert "has %d pages" % last in result.get("error", ""), (beyond, result.get("error", "a screen"))
    assert "not a book" in page_preview(driver, b"not a book at all", 1).get("error", "")
    assert page_preview(driver, rom, 0).get("name") == "TypeError"


def canvas_screen(driver):
    data = driver.execute_script(TO_BASE64 + """
        const canvas = document.getElementById('screen');
        return toBase64(canvas.getContext('2d').getImageData(0, 0, 240, 160).data);
    """)
    return five_bit(base64.b64decode(data))


def check_keys_match_emulator(driver, cli, emulator, folder):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
    path = os.path.join(folder, "pages.txt")
    with open(path, "wb") as f:
        f.write(navigation_book())
    choose_file(driver, path).click()
    WebDriverWait(driver, 30).until(lambda d: d.find_element("id", "preview").is_displayed())
    status, rom, _ = cli.build(navigation_book(), "pages.txt", [])

    # (what the user does, the console's key): keyboard keys on the focused
    # screen, and the buttons under it.
    def key(name):
        return lambda: ActionChains(driver).key_down(name).key_up(name).perform()

    def button(name):
        return lambda: driver.find_element(
            "css selector", "#pad button[data-key='%s']" % name).click()

    steps = [(key(Keys.ARROW_DOWN), "down"), (key(Keys.ARROW_DOWN), "down"),
             (key(Keys.SPACE), "a"), (key("a"), "a"), (key(Keys.ARROW_UP), "up"),
             (key("b"), "b"), (key("s"), "select"), (key(Keys.BACKSPACE), "select"),
             (key(Keys.ENTER), "start"), (button("a"), "a"), (button("select"), "select"),
             (key(Keys.ARROW_DOWN), "down"), (button("start"), "start"), (button("down"), "down"),
             (button("up"), "up"), (button("b"), "b"), (key(Keys.ENTER), "start"),
             (key(Keys.PAGE_DOWN), "a"), (key(Keys.ARROW_RIGHT), "a"), (key("l"), "a"),
             (key("r"), "a"), (key(Keys.PAGE_UP), "b"), (key(Keys.ARROW_LEFT), "b")]
    screens = emulator.screens(rom, [console_key for _, console_key in steps])
    expect_same_screen(canvas_screen(driver), screens[0], "the first page")
    for number, (act, console_key) in enumerate(steps, 1):
        draws = int(driver.find_element("id", "screen").get_attribute("data-draws"))
        act()
        WebDriverWait(driver, 10).until(lambda d: int(
            d.find_element("id", "screen").get_attribute("data-draws")) > draws)
        expect_same_screen(canvas_screen(driver), screens[number],
                           "after %d keys (the last %s)" % (number, console_key))


def save_page_screenshot(driver, sample, folder, path):
    """The README's picture: the sample built (with the page's default
    reading aids: the progress line shows), a few pages on."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
    sample_path = os.path.join(folder, "alice29.txt")
    with open(sample_path, "wb") as f:
        f.write(sample)
    button = choose_file(driver, sample_path, unwrap=True, aids=True)
    button.click()
    WebDriverWait(driver, 30).until(lambda d: d.find_element("id", "preview").is_displayed())
    for _ in range(3):
        draws = int(driver.find_element("id", "screen").get_attribute("data-draws"))
        ActionChains(driver).key_down(Keys.SPACE).key_up(Keys.SPACE).perform()
        WebDriverWait(driver, 10).until(lambda d: int(
            d.find_element("id", "screen").get_attribute("data-draws")) > draws)
    # The whole page in one picture, 900 pixels wide.
    metrics = {"width": 900, "height": 800, "deviceScaleFactor": 1, "mobile": False}
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
    metrics["height"] = driver.execute_script("return document.documentElement.scrollHeight")
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
    driver.save_screenshot(path)
    print("wrote " + path)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def save_phone_screenshot(driver, path):
    """The README's phone picture: the page as a phone 390 pixels wide shows
    it (at 2 device pixels a CSS pixel), scrolled to the screen."""
    from selenium.webdriver.support.ui import WebDriverWait
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 780, "deviceScaleFactor": 2, "mobile": True})
    try:
        WebDriverWait(driver, 5).until(lambda d: d.execute_script("return innerWidth") == 390)
        driver.execute_script("document.getElementById('preview').scrollIntoView()")
        time.sleep(0.2)
        driver.save_screenshot(path)
        print("wrote " + path)
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def check_requests_stay_in_folder(driver, url):
    names = driver.execute_script(
        "return performance.getEntriesByType('resource').map((e) => e.name)"
        ".concat([location.href]);")
    outside = [name for name in names
               if not name.startswith(url) and not name.startswith("blob:" + url.rstrip("/"))]
    assert not outside, outside


def check_no_console_errors(driver):
    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    assert not errors, errors


# ---------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, help="the built page's folder (build/web)")
    parser.add_argument("--quillark", required=True, help="the quillark program")
    parser.add_argument("--sample", required=True, help="the sample book")
    parser.add_argument("--screenshot", help="also save a picture of the page showing the "
                        "sample's preview here (PNG)")
    parser.add_argument("--phone-screenshot", help="also save a picture of that page on a "
                        "phone's width here (PNG)")
    parser.add_argument("--emulator-screens", help="web_emulator_screens; without it the "
                        "preview is not compared with the emulator")
    parser.add_argument("--only", help="run only the checks whose name holds this text")
    args = parser.parse_args()

    missing = [f for f in PAGE_FILES if not os.path.isfile(os.path.join(args.page, f))]
    if missing:
        skip("the page is not built (%s missing in %s): emscripten's em++ is not installed; "
             "scripts/setup.sh test installs it" % (", ".join(missing), args.page))
    for program, package in (("chromium", "chromium"), ("chromedriver", "chromium-driver")):
        if shutil.which(program) is None:
            skip("no %s: install Debian's %s (scripts/setup.sh test)" % (program, package))
    try:
        from selenium import webdriver
    except ImportError:
        skip("%s cannot import selenium: install Debian's python3-selenium "
             "(scripts/setup.sh test)" % sys.executable)

    with open(args.sample, "rb") as f:
        sample = f.read()
    size = sum(os.path.getsize(os.path.join(args.page, f)) for f in os.listdir(args.page))
    print("figure: the page with its module: %d bytes (%.2f MB)" % (size, size / 1e6))

    with tempfile.TemporaryDirectory(prefix="quillark-web-") as temp:
        site = os.path.join(temp, "site")
        shutil.copytree(args.page, site)
        work = os.path.join(temp, "work")
        os.mkdir(work)
        cli = CommandLine(os.path.abspath(args.quillark), work)
        emulator = Emulator(args.emulator_screens, work) if args.emulator_screens else None

        server = PageServer(site)
        driver = None
        checks = Checks(args.only)
        try:
            downloads = os.path.join(temp, "downloads")
            driver = start_browser(webdriver, downloads)
            driver.get(server.url)
            checks.run("builds equal the command line's", check_builds_match_command_line,
                       driver, cli, sample)
            checks.run("broken EPUB books fail as on the command line",
                       check_broken_books_fail_as_on_command_line, driver, cli)
            checks.run("an EPUB inflates what it reads, within the command line's bound",
                       check_epub_inflates_what_it_reads, driver, cli)
            checks.run("bad arguments are TypeErrors", check_bad_arguments, driver)
            checks.run("the page's controls build and download", check_page_controls,
                       driver, cli, sample, work)
            checks.run("an EPUB from the controls, and a damaged one", check_epub_with_controls,
                       driver, cli, work)
            if emulator is None:
                print("NOT RUN: the preview against the emulator (no --emulator-screens: "
                      "the reader's emulator tests are not built)")
            else:
                checks.run("preview pages equal the emulator's screens",
                           check_preview_matches_emulator, driver, cli, emulator)
                checks.run("keys and buttons move as on the console", check_keys_match_emulator,
                           driver, cli, emulator, work)
            checks.run("a rebuild reads the file again", check_rebuild_reads_the_file_again,
                       driver, cli, work)
            checks.run("a newer choice stops an older build", check_newer_choice_wins,
                       driver, cli, sample, work)
            checks.run("several books at once, and one ZIP", check_several_books,
                       driver, cli, sample, work)
            checks.run("the console's keys only on the screen", check_keys_only_on_the_screen,
                       driver, work)
            checks.run("the screen fits a phone", check_fits_a_phone, driver)
            checks.run("names, live regions and the Download button", check_accessible,
                       driver, work)
            checks.run("the version, and what a .GBA file is for", check_version_and_what_a_gba_is,
                       driver, cli)
            checks.run("settings remembered, dark when the system is",
                       check_settings_remembered_and_dark, driver, server.url)
            checks.run("a 30 MB book beside the command line", check_big_book_beside_command_line,
                       driver, cli, sample, work)
            checks.run("no request leaves the page's folder", check_requests_stay_in_folder,
                       driver, server.url)
            checks.run("installs, and reloads and builds offline", check_installs_and_works_offline,
                       driver, server, cli)
            checks.run("no errors in the browser's console", check_no_console_errors, driver)
            if args.screenshot:
                save_page_screenshot(driver, sample, work, os.path.abspath(args.screenshot))
            if args.phone_screenshot:
                save_phone_screenshot(driver, os.path.abspath(args.phone_screenshot))
        finally:
            if driver is not None:
                driver.quit()
            server.stop()
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
