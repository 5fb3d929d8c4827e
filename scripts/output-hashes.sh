#!/usr/bin/env bash
# Prints the SHA-256 of every output that a change meant to keep the
# system's behaviour must leave alone: the reader image, the books built
# from the samples, the test texts and the fuzz seeds (plain text, HTML,
# web pages, EPUBs made of them) under several option sets, and preview pictures of them.
# Compare two trees with: diff <(scripts/output-hashes.sh A) <(scripts/output-hashes.sh B)
# BUILD_DIR (default: build) must hold a built quillark and make_fuzz_seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(realpath "${1:-build}")"
quillark="$build_dir/cli/quillark"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sha256sum "$build_dir/reader/reader_image.bin" | sed "s|  .*|  reader_image.bin|"

"$build_dir/fuzz/make_fuzz_seeds" "$work/seeds" >/dev/null
mkdir -p "$work/src"
cp samples/*.txt builder/tests/texts/*.txt "$work/src/"
for kind in html_to_text:html html5_to_text:xhtml epub_container:epub decode_text:txt; do
  target="${kind%%:*}" extension="${kind##*:}"
  for seed in "$work/seeds/$target"/seed-*; do
    cp "$seed" "$work/src/$target-$(basename "$seed").$extension"
  done
done

# EPUBs: each web-page seed as a book's one chapter, and the sample in three.
python3 - "$work/seeds/html5_to_text" samples/alice29.txt "$work/src" <<'PY'
import html, os, sys, zipfile
seeds, sample, out = sys.argv[1:]
def write_epub(path, documents):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
        z.writestr("META-INF/container.xml",
                   '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
                   '<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>')
        items = "".join(f'<item id="d{i}" href="d{i}.xhtml" media-type="application/xhtml+xml"/>' for i in range(len(documents)))
        spine = "".join(f'<itemref idref="d{i}"/>' for i in range(len(documents)))
        z.writestr("OEBPS/content.opf",
                   '<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="2.0" unique-identifier="id">'
                   '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Hashes</dc:title><dc:creator>Quillark</dc:creator>'
                   '<dc:identifier id="id">hashes</dc:identifier></metadata>'
                   f'<manifest>{items}</manifest><spine>{spine}</spine></package>', zipfile.ZIP_DEFLATED)
        for i, document in enumerate(documents):
            z.writestr(f"OEBPS/d{i}.xhtml", document, zipfile.ZIP_DEFLATED)
for name in sorted(os.listdir(seeds)):
    write_epub(os.path.join(out, f"epub-{name}.epub"), [open(os.path.join(seeds, name), "rb").read()])
text = open(sample, encoding="latin-1").read()
thirds = [text[i * len(text) // 3:(i + 1) * len(text) // 3] for i in range(3)]
write_epub(os.path.join(out, "epub-alice.epub"),
           ['<html xmlns="http://www.w3.org/1999/xhtml"><body>' +
            "".join(f"<p>{html.escape(p)}</p>" for p in part.split("\n\n")) + "</body></html>" for part in thirds])
PY

for source in "$work/src"/*; do
  name="$(basename "$source")"
  for options in "" "--unwrap --chapters" "--no-unwrap --no-chapters"; do
    tag="${options// /}"
    out="$work/book.gba"
    rm -f "$out"
    status=0
    "$quillark" build "$source" $options -o "$out" >/dev/null 2>"$work/err" || status=$?
    if [ -f "$out" ]; then
      echo "$(sha256sum < "$out" | cut -c1-64)  $name [$tag] status $status"
      for page in 1 3; do
        rm -f "$work/page.png"
        "$quillark" preview "$out" --page "$page" -o "$work/page.png" >/dev/null 2>&1 || true
        if [ -f "$work/page.png" ]; then
          echo "$(sha256sum < "$work/page.png" | cut -c1-64)  $name [$tag] page $page"
        fi
      done
    else
      echo "$(sed "s|$work|WORK|g" "$work/err" | sha256sum | cut -c1-64)  $name [$tag] status $status (message)"
    fi
  done
done
