// The page: window.quillark (build and preview over the WebAssembly module)
// and the controls that use it. The module is the same C++ builder as the
// command line; this script only moves bytes in and out of its in-memory
// file system and shows what comes back.
(function () {
  'use strict';

  // BuildFlags bits, as the builder defines them.
  const FLAG_UNWRAP = 2;
  const FLAG_HTML = 4;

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

  function checkBytes(bytes, what) {
    if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
    if (!(bytes instanceof Uint8Array)) throw new TypeError(what + ' must be a Uint8Array');
    return bytes;
  }

  // The command line's flags for these options; anything not given is guessed
  // from the file name as the command line does.
  function flagsFor(module, fileName, options) {
    let flags = module.ccall('quillark_guess_flags', 'number', ['string'], [fileName]);
    if (options.html !== undefined) {
      if (options.html !== true && options.html !== false) {
        throw new TypeError('options.html must be true or false');
      }
      flags = options.html ? flags | FLAG_HTML : flags & ~FLAG_HTML;
    }
    if (options.unwrap !== undefined) {
      flags = options.unwrap ? flags | FLAG_UNWRAP : flags & ~FLAG_UNWRAP;
    }
    return flags;
  }

  // window.quillark.build: the cartridge image for a book, with the summary
  // line the command line prints. Rejects with an Error in plain words
  // (its `code` is the command line's exit status).
  async function build(bytes, fileName, options) {
    bytes = checkBytes(bytes, 'bytes');
    if (typeof fileName !== 'string' || fileName === '') {
      throw new TypeError('fileName must be the name of the book, such as "alice.txt"');
    }
    options = options || {};
    return withModule((module) => {
      const flags = flagsFor(module, fileName, options);
      const id = ++fileCounter;
      const source = '/books/' + id + '.book';
      const output = '/books/' + id + '.gba';
      module.FS.mkdirTree('/books');
      try {
        module.FS.writeFile(source, bytes);
        const result = JSON.parse(module.ccall('quillark_build', 'string',
            ['string', 'string', 'string', 'number'], [source, output, fileName, flags]));
        if (result.code !== 0) throw new QuillarkError(result.error, result.code);
        return {
          rom: module.FS.readFile(output),
          summary: result.summary,
          warnings: result.warnings,
          romName: module.ccall('quillark_rom_name', 'string', ['string'], [fileName]),
        };
      } finally {
        for (const path of [source, output]) {
          try { module.FS.unlink(path); } catch (missing) { /* never written */ }
        }
      }
    });
  }

  // window.quillark.preview: the screen the console shows at `page` of a
  // built cartridge image, as RGBA pixels.
  async function preview(rom, page) {
    checkBytes(rom, 'rom');
    if (!Number.isInteger(page) || page < 1) throw new TypeError('page must be 1 or more');
    throw new QuillarkError('The preview is not part of this build of the page.');
  }

  async function guessOptions(fileName) {
    return withModule((module) => {
      const flags = module.ccall('quillark_guess_flags', 'number', ['string'], [fileName]);
      return { html: (flags & FLAG_HTML) !== 0, unwrap: (flags & FLAG_UNWRAP) !== 0 };
    });
  }

  window.quillark = { build, preview, guessOptions };

  // -------------------------------------------------------------------------
  // The controls
  // -------------------------------------------------------------------------

  const $ = (id) => document.getElementById(id);
  const fileInput = $('file-input');
  const dropZone = $('drop-zone');
  const dropText = $('drop-text');
  const htmlBox = $('option-html');
  const unwrapBox = $('option-unwrap');
  const buildButton = $('build-button');
  const download = $('download');
  const status = $('status');
  const warnings = $('warnings');
  const errorBox = $('error');

  // The book chosen last: its name and bytes.
  let chosen = null;
  let downloadUrl = null;

  function showError(message) {
    errorBox.textContent = message;
    errorBox.hidden = false;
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
      htmlBox.checked = guess.html;
      unwrapBox.checked = guess.unwrap;
    } catch (error) {
      showError(error.message);
      return;
    }
    dropText.textContent = file.name + ' (' + bytes.length + ' bytes). Drop or click to choose another.';
    buildButton.disabled = false;
  }

  async function buildChosen() {
    if (chosen === null) return;
    const started = performance.now();
    clearResult();
    buildButton.disabled = true;
    status.textContent = 'Building...';
    try {
      const result = await build(chosen.bytes, chosen.name,
          { html: htmlBox.checked, unwrap: unwrapBox.checked });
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
      window.quillark.lastBuild = { rom: result.rom, buildMs: performance.now() - started };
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
})();
