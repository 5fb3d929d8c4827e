// The page: window.quillark (build and preview over the WebAssembly module)
// and the controls that use it. The module is the same C++ builder as the
// command line; this script only moves bytes in and out of its in-memory
// file system and shows what comes back.
(function () {
  'use strict';

  // BuildFlags bits, as the builder defines them.
  const FLAG_UNWRAP = 2;
  const FLAG_HTML = 4;
  const FLAG_HTML5 = 8;
  const FLAG_EPUB = 16;
  const FLAG_CHAPTERS = 32;

  // -------------------------------------------------------------------------
  // The module
  // -------------------------------------------------------------------------

  // One instance, made on first use. A module that aborted (out of memory,
  // say) is dropped, and the next call makes a fresh one.
  let modulePromise = null;

  function loadModule() {
    if (modulePromise === null) {
      modulePromise = createQuillarkModule({
        // The builder names its stages on standard error; nobody reads them here.
        print: () => {},
        printErr: () => {},
      });
    }
    return modulePromise;
  }

  // A failure the page explains: a build that failed, a bad argument.
  class QuillarkError extends Error {
    constructor(message, code) {
      super(message);
      this.name = 'QuillarkError';
      if (code !== undefined) this.code = code;
    }
  }

  // Runs `work(module)`. Anything else than a QuillarkError or a TypeError
  // comes from the module itself (an abort when memory runs out, say): the
  // instance is dropped then, as its memory and files are in no known state,
  // and the next call makes a fresh one.
  async function withModule(work) {
    const module = await loadModule();
    try {
      return work(module);
    } catch (error) {
      if (error instanceof QuillarkError || error instanceof TypeError) throw error;
      modulePromise = null;
      throw new QuillarkError('The builder stopped unexpectedly (' + error + '). ' +
          'A very large book may need more memory than the browser gives; try again.');
    }
  }

  let fileCounter = 0;

  // The module's calls run one after another: an EPUB build waits for the
  // browser between them, and another call must not run in that gap.
  let lastInTurn = Promise.resolve();
  function inTurn(work) {
    const run = lastInTurn.then(work);
    lastInTurn = run.catch(() => {});
    return run;
  }

  function checkBytes(bytes, what) {
    if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
    if (!(bytes instanceof Uint8Array)) throw new TypeError(what + ' must be a Uint8Array');
    return bytes;
  }

  // The script interface's options as the command line's arguments, which
  // the command line's own parser then reads (it checks the encoding's name
  // and guesses what is not given from the file name).
  function argumentsFor(options) {
    const args = [];
    for (const [name, value] of Object.entries(options)) {
      if (value === undefined) continue;
      switch (name) {
        case 'html':
          if (value !== true && value !== false && value !== 'html5') {
            throw new TypeError('options.html must be true, false or "html5"');
          }
          args.push(value === 'html5' ? '--html5' : value ? '--html' : '--no-html');
          break;
        case 'epub':
        case 'unwrap':
        case 'chapters':
          if (typeof value !== 'boolean') throw new TypeError('options.' + name + ' must be true or false');
          // false says no: without the option, unwrap and chapters are the command line's guesses.
          if (value) args.push('--' + name);
          else if (name !== 'epub') args.push('--no-' + name);
          break;
        case 'encoding':
          // One argument a line: a line end would smuggle in another.
          if (typeof value !== 'string' || /[\r\n]/.test(value)) {
            throw new TypeError('options.encoding must be the name of an encoding, such as "utf-8"');
          }
          args.push('--encoding', value);
          break;
        default:
          throw new TypeError('unknown option "' + name + '"');
      }
    }
    return args;
  }

  // The build flags for a book: the command line's own option reading, so
  // that what is not given is guessed from the file name as it guesses.
  function flagsFor(module, fileName, args) {
    const result = JSON.parse(module.ccall('quillark_flags', 'string', ['string', 'string'],
                                           [fileName, args.join('\n')]));
    if (result.error !== undefined) throw new TypeError('Bad options: ' + result.error);
    return result.flags;
  }

  // window.quillark.build: the cartridge image for a book, with the summary
  // line the command line prints. Rejects with an Error in plain words
  // (its `code` is the command line's exit status).
  async function build(bytes, fileName, options) {
    bytes = checkBytes(bytes, 'bytes');
    if (typeof fileName !== 'string' || fileName === '') {
      throw new TypeError('fileName must be the name of the book, such as "alice.txt"');
    }
    const args = argumentsFor(options || {});
    return inTurn(async () => {
      const module = await loadModule();
      const flags = await withModule(() => flagsFor(module, fileName, args));
      const id = ++fileCounter;
      const source = '/books/' + id + '.book';
      const output = '/books/' + id + '.gba';
      try {
        await withModule(() => {
          module.FS.mkdirTree('/books');
          module.FS.writeFile(source, bytes);
        });
        if (flags & FLAG_EPUB) await inflateAhead(module, source, bytes);
        return await withModule(() => {
          const result = JSON.parse(module.ccall('quillark_build', 'string',
              ['string', 'string', 'string', 'number'], [source, output, fileName, flags]));
          if (result.code !== 0) throw new QuillarkError(result.error, result.code);
          return {
            rom: module.FS.readFile(output),
            summary: result.summary,
            warnings: result.warnings,
            romName: module.ccall('quillark_rom_name', 'string', ['string'], [fileName]),
          };
        });
      } finally {
        // (On an instance that aborted these throw too, and it is dropped anyway.)
        try { if (flags & FLAG_EPUB) module._quillark_inflated_clear(); } catch (aborted) { /* dropped */ }
        for (const path of [source, output]) {
          try { module.FS.unlink(path); } catch (missing) { /* never written */ }
        }
      }
    });
  }

  // Inflates the deflated entries of the EPUB at `path` (whose bytes are
  // `bytes`) with the browser's DecompressionStream and hands the results
  // to the module, where the EPUB reader's inflate finds them. An entry
  // the browser cannot inflate to its size is left out; the build then
  // fails on it with the EPUB reader's reason, as the command line would.
  async function inflateAhead(module, path, bytes) {
    if (!canInflate()) {
      throw new QuillarkError('This browser cannot unpack EPUB books: it needs ' +
          "DecompressionStream('deflate-raw') (Chrome or Edge 103, Firefox 113, Safari 16.4 or later).");
    }
    const listing = await withModule(() =>
        JSON.parse(module.ccall('quillark_zip_entries', 'string', ['string'], [path])));
    for (const [offset, compressedSize, size] of listing.entries) {
      const compressed = bytes.subarray(offset, offset + compressedSize);
      const inflated = await inflateRaw(compressed, size);
      if (inflated === null) continue;
      await withModule(() => {
        const from = module._malloc(Math.max(compressed.length + inflated.length, 1));
        try {
          module.HEAPU8.set(compressed, from);
          module.HEAPU8.set(inflated, from + compressed.length);
          module._quillark_inflated_add(from, compressed.length, from + compressed.length,
                                        inflated.length);
        } finally {
          module._free(from);
        }
      });
    }
  }

  function canInflate() {
    try {
      new DecompressionStream('deflate-raw');
      return true;
    } catch (missing) {  // no DecompressionStream, or no raw DEFLATE in it
      return false;
    }
  }

  // A raw DEFLATE stream's bytes, or null unless it ends well after
  // exactly `size` bytes. Nothing is set aside for `size` before the bytes
  // come: a damaged directory may claim any size.
  async function inflateRaw(compressed, size) {
    const reader = new Blob([compressed]).stream()
        .pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const pieces = [];
    let length = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        length += value.length;
        if (length > size) {  // longer than it says: stop reading
          reader.cancel().catch(() => {});
          return null;
        }
        pieces.push(value);
      }
    } catch (damaged) {
      return null;
    }
    if (length !== size) return null;
    const out = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      out.set(piece, at);
      at += piece.length;
    }
    return out;
  }

  // The console's screen, in pixels.
  const SCREEN_WIDTH = 240;
  const SCREEN_HEIGHT = 160;
  // The reader's moves, numbered as the module takes them.
  const MOVES = { down: 0, up: 1, a: 2, b: 3, select: 4, start: 5 };

  // The image whose book the module holds for the preview calls.
  let loadedRom = null;

  // Hands `rom` to the module's preview; returns its number of pages.
  function loadBook(module, rom) {
    const pointer = module._malloc(Math.max(rom.length, 1));
    let result;
    try {
      module.HEAPU8.set(rom, pointer);
      result = JSON.parse(module.ccall('quillark_preview_load', 'string',
          ['number', 'number'], [pointer, rom.length]));
    } finally {
      module._free(pointer);
    }
    loadedRom = result.error === undefined ? rom : null;
    if (result.error !== undefined) throw new QuillarkError(result.error);
    return result.pages;
  }

  function screenAt(module, position) {
    const pointer = module._quillark_preview_screen(position);
    const data = new Uint8ClampedArray(
        module.HEAPU8.slice(pointer, pointer + SCREEN_WIDTH * SCREEN_HEIGHT * 4));
    return { width: SCREEN_WIDTH, height: SCREEN_HEIGHT, data };
  }

  // window.quillark.preview: the screen the console shows at `page` of a
  // built cartridge image (page 1 is the start; page N is where N - 1
  // presses of A lead), as RGBA pixels.
  async function preview(rom, page) {
    rom = checkBytes(rom, 'rom');
    if (!Number.isInteger(page) || page < 1) throw new TypeError('page must be a whole number from 1');
    return inTurn(() => withModule((module) => {
      const pages = loadBook(module, rom);
      // The module takes a 32-bit number: a larger one would wrap to another page.
      const start = page <= pages ? module._quillark_preview_page_start(page) : -1;
      if (start < 0) {
        throw new QuillarkError('The book has ' + pages + (pages === 1 ? ' page' : ' pages') +
                                '; there is no page ' + page + '.');
      }
      return screenAt(module, start);
    }));
  }

  // A book being looked at on the page: its image and the reading position.
  class Reading {
    constructor(rom) {
      this.rom = rom;
      this.position = 0;
      this.pages = 0;
    }

    // The screen at the current position, with the page it lies on.
    async screen() {
      return inTurn(() => withModule((module) => {
        if (loadedRom !== this.rom) this.pages = loadBook(module, this.rom);
        return { pixels: screenAt(module, this.position),
                 page: module._quillark_preview_page_of(this.position) };
      }));
    }

    async press(key) {
      await inTurn(() => withModule((module) => {
        if (loadedRom !== this.rom) this.pages = loadBook(module, this.rom);
        this.position = module._quillark_preview_move(this.position, MOVES[key]);
      }));
    }
  }

  // What the command line makes of a file name alone: the book's format
  // ("text", "html", "html5" or "epub") and the other options.
  async function guessOptions(fileName) {
    return inTurn(() => withModule((module) => {
      const flags = flagsFor(module, fileName, []);
      const format = flags & FLAG_EPUB ? 'epub' : flags & FLAG_HTML5 ? 'html5'
          : flags & FLAG_HTML ? 'html' : 'text';
      return { format, unwrap: (flags & FLAG_UNWRAP) !== 0, chapters: (flags & FLAG_CHAPTERS) !== 0 };
    }));
  }

  window.quillark = { build, preview, guessOptions };

  // -------------------------------------------------------------------------
  // The controls
  // -------------------------------------------------------------------------

  const $ = (id) => document.getElementById(id);
  const fileInput = $('file-input');
  const dropZone = $('drop-zone');
  const dropText = $('drop-text');
  const formatChoice = $('option-format');
  const unwrapBox = $('option-unwrap');
  const chaptersBox = $('option-chapters');
  const encodingChoice = $('option-encoding');
  const buildButton = $('build-button');
  const download = $('download');
  const status = $('status');
  const warnings = $('warnings');
  const errorBox = $('error');
  const previewSection = $('preview');
  const screenFrame = $('screen-frame');
  const canvas = $('screen');
  const pagePosition = $('page-position');

  // The book chosen last: its name and bytes.
  let chosen = null;
  let downloadUrl = null;
  // The book built last, as the preview shows it.
  let reading = null;

  function showError(message) {
    errorBox.textContent = message;
    errorBox.hidden = false;
  }

  // Draws the reading position's screen; resolves once the browser has
  // had a frame to show it.
  async function drawScreen() {
    const shown = reading;
    const { pixels, page } = await shown.screen();
    if (shown !== reading) return;  // another book was built meanwhile
    canvas.getContext('2d').putImageData(new ImageData(pixels.data, pixels.width, pixels.height), 0, 0);
    pagePosition.textContent = 'Page ' + page + ' of ' + shown.pages;
    canvas.dataset.draws = Number(canvas.dataset.draws || 0) + 1;  // for scripts that wait
    await new Promise((resolve) => requestAnimationFrame(() => resolve()));
  }

  async function press(key) {
    if (reading === null) return;
    try {
      await reading.press(key);
      await drawScreen();
    } catch (error) {
      showError(error.message);
    }
  }

  function clearResult() {
    errorBox.hidden = true;
    errorBox.textContent = '';
    status.textContent = '';
    warnings.replaceChildren();
    download.hidden = true;
    if (downloadUrl !== null) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
    download.removeAttribute('href');
    reading = null;
    previewSection.hidden = true;
  }

  async function choose(file) {
    clearResult();
    chosen = null;
    buildButton.disabled = true;
    dropText.textContent = file.name;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      showError('The file "' + file.name + '" could not be read: ' + error.message);
      return;
    }
    chosen = { name: file.name, bytes };
    try {
      const guess = await guessOptions(file.name);
      formatChoice.value = guess.format;
      unwrapBox.checked = guess.unwrap;
      chaptersBox.checked = guess.chapters;
      showEncodingChoice();
    } catch (error) {
      showError(error.message);
      return;
    }
    dropText.textContent = file.name + ' (' + bytes.length + ' bytes). Drop or click to choose another.';
    buildButton.disabled = false;
  }

  // The options as the controls show them, for window.quillark.build.
  function chosenOptions() {
    // An unticked unwrap box leaves it to the guess (--unwrap=auto), which
    // unwraps only a hard-wrapped plain text.
    const options = { unwrap: unwrapBox.checked || undefined, chapters: chaptersBox.checked };
    switch (formatChoice.value) {
      case 'text': options.html = false; break;
      case 'html': options.html = true; break;
      case 'html5': options.html = 'html5'; break;
      case 'epub': options.epub = true; break;
    }
    if (!encodingChoice.disabled) options.encoding = encodingChoice.value;
    return options;
  }

  // Web pages and EPUB books say their own character set.
  function showEncodingChoice() {
    encodingChoice.disabled = formatChoice.value === 'html5' || formatChoice.value === 'epub';
  }

  async function buildChosen() {
    if (chosen === null) return;
    const started = performance.now();
    clearResult();
    buildButton.disabled = true;
    status.textContent = 'Building...';
    try {
      const result = await build(chosen.bytes, chosen.name, chosenOptions());
      status.textContent = result.summary;
      for (const text of result.warnings) {
        const item = document.createElement('li');
        item.textContent = 'Warning: ' + text;
        warnings.append(item);
      }
      downloadUrl = URL.createObjectURL(new Blob([result.rom], { type: 'application/octet-stream' }));
      download.href = downloadUrl;
      download.download = result.romName;
      download.textContent = 'Download ' + result.romName;
      download.hidden = false;
      const built = performance.now();
      reading = new Reading(result.rom);
      await drawScreen();
      previewSection.hidden = false;
      screenFrame.focus();
      window.quillark.lastBuild = {
        rom: result.rom,
        buildMs: built - started,
        firstPageMs: performance.now() - started,
      };
    } catch (error) {
      status.textContent = '';
      showError(error.message);
    } finally {
      buildButton.disabled = false;
    }
  }

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) choose(fileInput.files[0]);
  });
  // A book dropped anywhere on the page is chosen, rather than opened by
  // the browser in place of the page.
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    dropZone.classList.add('dragging');
  });
  window.addEventListener('dragleave', () => dropZone.classList.remove('dragging'));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    dropZone.classList.remove('dragging');
    const files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length > 0) choose(files[0]);
  });
  buildButton.addEventListener('click', buildChosen);
  formatChoice.addEventListener('change', showEncodingChoice);

  // The console's keys on the keyboard. Keys typed into a form control stay
  // there, and Space and Enter still press a focused button; a key held
  // down moves once, as on the console.
  const KEYBOARD = {
    ArrowDown: 'down', ArrowUp: 'up', a: 'a', A: 'a', ' ': 'a', b: 'b', B: 'b',
    Enter: 'select', Shift: 'start',
  };
  document.addEventListener('keydown', (event) => {
    const key = KEYBOARD[event.key];
    if (key === undefined || reading === null || previewSection.hidden) return;
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const target = event.target;
    if (target.closest('input, select, textarea')) return;
    if ((event.key === ' ' || event.key === 'Enter') && target.closest('button, a')) return;
    event.preventDefault();
    if (!event.repeat) press(key);
  });
  for (const button of document.querySelectorAll('#pad button')) {
    button.addEventListener('click', () => {
      press(button.dataset.key);
      screenFrame.focus();  // so the keyboard's keys go on working the screen
    });
  }
})();
