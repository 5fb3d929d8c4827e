#!/usr/bin/env python3
"""The page in a real browser: headless Chromium driven by Selenium.

The page's four files are copied into a temporary folder and served from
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
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

SKIP = 77
PAGE_FILES = ("index.html", "quillark.js", "quillark.css", "quillark-module.js")


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


# ---------------------------------------------------------------------------
# Fixtures, made here
# ---------------------------------------------------------------------------

SMALL_HTML = (b"<html><head><title>T</title></head><body>\r\n"
              b"<p>The <b>first</b> line &amp; a <i>second</i> one,\r\n"
              b"wrapped by hand.</p><p>~Chapter two</p>caf&eacute;<br>end\r\n"
              b"</body></html>\r\n")


# ---------------------------------------------------------------------------
# The server and the browser
# ---------------------------------------------------------------------------

class PageServer:
    """Serves one folder on 127.0.0.1 at a free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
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


# Runs window.quillark.build in the page; returns a dict with "rom" (bytes)
# and "summary", or "error" and "code".
BUILD_SCRIPT = """
const [bytes64, fileName, options, done] = arguments;
const bytes = Uint8Array.from(atob(bytes64), (c) => c.charCodeAt(0));
const toBase64 = (data) => {
  let text = '';
  for (let i = 0; i < data.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  }
  return btoa(text);
};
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

    def build(self, data, file_name, arguments):
        """Returns (exit status, the image or None, the summary line)."""
        source = os.path.join(self.folder, file_name)
        with open(source, "wb") as f:
            f.write(data)
        rom_name = os.path.splitext(file_name)[0] + ".GBA"
        rom = os.path.join(self.folder, rom_name)
        if os.path.exists(rom):
            os.remove(rom)
        run = subprocess.run([self.program, "build", file_name, "-o", rom_name] + arguments,
                             cwd=self.folder, capture_output=True, text=True)
        image = None
        if run.returncode == 0:
            with open(rom, "rb") as f:
                image = f.read()
        return run.returncode, image, run.stdout.strip()


class Checks:
    def __init__(self):
        self.failures = 0

    def run(self, name, check, *arguments):
        try:
            check(*arguments)
            print("PASS " + name)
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
        ("empty.txt", b"", {}, []),
    ]
    for file_name, data, options, arguments in cases:
        status, expected, summary = cli.build(data, file_name, arguments)
        assert status == 0, (file_name, arguments, status)
        result = page_build(driver, data, file_name, options)
        assert "rom" in result, (file_name, options, result)
        assert result["rom"] == expected, "%s %s: %d bytes, the command line's %d" % (
            file_name, options, len(result["rom"]), len(expected))
        assert result["summary"] == summary, (result["summary"], summary)


def check_bad_arguments(driver):
    for data, file_name, options in ((b"x", "", None), (b"x", "a.txt", {"html": "yes"})):
        result = page_build(driver, data, file_name, options)
        assert result.get("name") == "TypeError", result


def choose_file(driver, path):
    """Chooses `path` with the file input and waits until the page has read
    it; returns the Build button."""
    from selenium.webdriver.support.ui import WebDriverWait
    driver.find_element("id", "file-input").send_keys(path)
    name = os.path.basename(path)
    WebDriverWait(driver, 30).until(
        lambda d: d.find_element("id", "drop-text").text.startswith(name + " (")
        and d.find_element("id", "build-button").is_enabled())
    return driver.find_element("id", "build-button")


def check_page_controls(driver, cli, sample, folder):
    from selenium.webdriver.support.ui import WebDriverWait
    # The guesses from the name show in the check boxes.
    html_path = os.path.join(folder, "guess.html")
    with open(html_path, "wb") as f:
        f.write(SMALL_HTML)
    choose_file(driver, html_path)
    assert driver.find_element("id", "option-html").is_selected()
    assert not driver.find_element("id", "option-unwrap").is_selected()

    # The sample, unwrapped, from the controls.
    sample_path = os.path.join(folder, "alice29.txt")
    with open(sample_path, "wb") as f:
        f.write(sample)
    button = choose_file(driver, sample_path)
    assert not driver.find_element("id", "option-html").is_selected()
    driver.find_element("id", "option-unwrap").click()
    started = time.monotonic()
    button.click()
    WebDriverWait(driver, 60).until(
        lambda d: d.find_element("id", "download").is_displayed()
        or d.find_element("id", "error").is_displayed())
    elapsed = time.monotonic() - started
    print("figure: the sample from pressing Build to the summary (Selenium's view): %.0f ms"
          % (elapsed * 1000))
    print("figure: the build as the page timed it: %.0f ms"
          % driver.execute_script("return window.quillark.lastBuild.buildMs"))

    status, expected, summary = cli.build(sample, "alice29.txt", ["--unwrap"])
    assert driver.find_element("id", "status").text == summary
    assert not driver.find_element("id", "error").is_displayed()
    link = driver.find_element("id", "download")
    assert link.get_attribute("download") == "alice29.GBA"
    downloaded = driver.execute_async_script("""
        const done = arguments[0];
        fetch(document.getElementById('download').href)
          .then((response) => response.arrayBuffer())
          .then((buffer) => {
            const data = new Uint8Array(buffer);
            let text = '';
            for (let i = 0; i < data.length; i += 0x8000) {
              text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            }
            done(btoa(text));
          });
    """)
    assert base64.b64decode(downloaded) == expected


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
    size = sum(os.path.getsize(os.path.join(args.page, f)) for f in PAGE_FILES)
    print("figure: the page with its module: %d bytes (%.2f MB)" % (size, size / 1e6))

    with tempfile.TemporaryDirectory(prefix="quillark-web-") as temp:
        site = os.path.join(temp, "site")
        os.mkdir(site)
        for f in PAGE_FILES:
            shutil.copy(os.path.join(args.page, f), site)
        work = os.path.join(temp, "work")
        os.mkdir(work)
        cli = CommandLine(os.path.abspath(args.quillark), work)

        server = PageServer(site)
        driver = None
        checks = Checks()
        try:
            driver = start_browser(webdriver, os.path.join(temp, "downloads"))
            driver.get(server.url)
            checks.run("builds equal the command line's", check_builds_match_command_line,
                       driver, cli, sample)
            checks.run("bad arguments are TypeErrors", check_bad_arguments, driver)
            checks.run("the page's controls build and download", check_page_controls,
                       driver, cli, sample, work)
            checks.run("no request leaves the page's folder", check_requests_stay_in_folder,
                       driver, server.url)
            checks.run("no errors in the browser's console", check_no_console_errors, driver)
        finally:
            if driver is not None:
                driver.quit()
            server.stop()
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
