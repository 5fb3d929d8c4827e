// The page: window.quillark (build and preview over the WebAssembly module)
// and the controls that use it. The module is the same C++ builder as the
// command line. Builds run in a worker (quillark-worker.js), so the page
// stays responsive and a build can be stopped; the page's own instance of
// the module reads the options and draws the preview.
(function () {
  'use strict';

  // The build flags' bits and the reader keys' numbers by name, as the
  // module gives them (quillark_names): set once the first module is made.
  let FLAGS = null;
  let KEYS = null;

  // -------------------------------------------------------------------------
  // The page's module: options and preview
  // -------------------------------------------------------------------------

  // One instance, made on first use. A module that aborted (out of memory,
  // say) is dropped, and the next call makes a fresh one.
  let modulePromise = null;

  function loadModule() {
    if (modulePromise === null) {
      modulePromise = createQuillarkModule({ print: () => {}, printErr: () => {} }).then((module) => {
        ({ flags: FLAGS, keys: KEYS } = JSON.parse(module.ccall('quillark_names', 'string', [], [])));
        return module;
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

  const UNEXPECTED = 'The builder stopped unexpectedly (%s). ' +
      'A very large book may need more memory than the browser gives; try again.';

  // Runs `work(module)`. Anything else than a QuillarkError or a TypeError
  // comes from the module itself: the instance is dropped then, as its
  // memory is in no known state, and the next call makes a fresh one.
  async function withModule(work) {
    const module = await loadModule();
    try {
      return work(module);
    } catch (error) {
      if (error instanceof QuillarkError || error instanceof TypeError) throw error;
      modulePromise = null;
      throw new QuillarkError(UNEXPECTED.replace('%s', error));
    }
  }

  // The page module's calls run one after another.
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

  // Each format option works both ways: true asks for the format, false
  // turns its guess from the file name off (as --no-html does for HTML).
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
        case 'progress':
        case 'menus':
          // The reading aids are off without the option: false asks for nothing.
          if (typeof value !== 'boolean') throw new TypeError('options.' + name + ' must be true or false');
          if (value) args.push('--' + name);
          break;
        case 'encoding':
          // One argument a line: a line end would smuggle in another.
          if (typeof value !== 'string' || /[\r\n]/.test(value)) {
            throw new TypeError('options.encoding must be the name of an encoding, such as "utf-8"');
          }
          args.push('--encoding', value);
          break;
        case 'font':
          if (value !== 'subpixel' && value !== 'smooth') {
            throw new TypeError('options.font must be "subpixel" or "smooth"');
          }
          args.push('--font', value);
          break;
        default:
          throw new TypeError('unknown option "' + name + '"');
      }
    }
    return args;
  }

  // The build flags for a book: the command line's own option reading, so
  // that what is not given is guessed from the file name as it guesses.
  // `epub: false` leaves a book named .epub plain text, as --no-html leaves
  // a book named .html.
  function flagsFor(module, fileName, options) {
    const args = argumentsFor(options);
    const result = JSON.parse(module.ccall('quillark_flags', 'string', ['string', 'string'],
                                           [fileName, args.join('\n')]));
    if (result.error !== undefined) throw new TypeError('Bad options: ' + result.error);
    let flags = result.flags;
    if (options.epub === false) flags &= ~FLAGS.epub;
    return flags;
  }

  // The stages a build with these flags runs, in order, as the builder
  // names them (for the progress bar's share of each).
  function stagesOf(flags) {
    const encoding = flags & FLAGS.encodingMask;
    const formatted = (flags & (FLAGS.epub | FLAGS.html5)) !== 0;
    const stages = [];
    if (!formatted && encoding !== FLAGS.encodingAsIs && encoding !== FLAGS.encodingWindows1252) stages.push('DECODE');
    if (flags & FLAGS.epub) stages.push('EPUB');
    else if (flags & FLAGS.html5) stages.push('HTML5');
    else if (flags & FLAGS.html) stages.push('TAGSTRIP');
    if (flags & FLAGS.unwrap) stages.push('UNWRAP');
    if (flags & FLAGS.chapters) stages.push('CHAPTERS');
    stages.push('WRAP');
    return stages;
  }

  // -------------------------------------------------------------------------
  // The builds' worker
  // -------------------------------------------------------------------------

  // A worker whose module grew past this is ended once it is idle, so that
  // the memory a big book took comes back; the next build starts another.
  const KEPT_WORKER_MEMORY = 64 << 20;

  let worker = null;
  let running = null;    // the job the worker runs
  const waiting = [];    // the jobs after it, in order
  let jobCounter = 0;

  function startNextJob() {
    if (running !== null || waiting.length === 0) return;
    running = waiting.shift();
    if (worker === null) worker = newWorker();
    worker.postMessage({ id: running.id, book: running.book, fileName: running.fileName,
                         flags: running.flags });
  }

  // The worker (and its module) made ahead, while the user sets the options.
  function warmUp() {
    if (worker === null) worker = newWorker();
  }

  function endWorker() {
    if (worker !== null) worker.terminate();
    worker = null;
  }

  function newWorker() {
    const started = new Worker('quillark-worker.js');
    started.onmessage = ({ data }) => {
      if (running === null || data.id !== running.id || started !== worker) return;  // a stopped build's
      if (data.stage !== undefined || data.read !== undefined) {
        running.progress(data);
        return;
      }
      const job = running;
      running = null;
      if (data.aborted !== undefined || data.heapBytes > KEPT_WORKER_MEMORY) endWorker();
      job.settle(data);
      startNextJob();
    };
    started.onerror = (event) => {
      event.preventDefault();
      if (started !== worker) return;
      endWorker();
      const job = running;
      running = null;
      if (job !== null) job.settle({ aborted: event.message || 'the worker failed' });
      startNextJob();
    };
    return started;
  }

  // Runs one build in the worker; resolves with the worker's reply.
  function runInWorker(book, fileName, flags, onProgress, signal) {
    return new Promise((resolve, reject) => {
      const stages = stagesOf(flags);
      let stage = -1;
      const job = {
        id: ++jobCounter, book, fileName, flags,
        progress(data) {
          if (data.stage !== undefined) {
            stage = Math.max(stages.indexOf(data.stage), stage + 1);
            if (stage >= stages.length) stages.push(data.stage);
          }
          if (onProgress === undefined || stage < 0) return;
          const read = data.read === undefined ? 0 : data.read;
          onProgress({ stage: stages[stage], done: (stage + read) / stages.length });
        },
        settle(data) {
          if (signal !== undefined) signal.removeEventListener('abort', stop);
          resolve(data);
        },
      };
      const stop = () => {
        if (job === running) {
          running = null;
          endWorker();
          startNextJob();
        } else {
          const at = waiting.indexOf(job);
          if (at < 0) return;
          waiting.splice(at, 1);
        }
        reject(new DOMException('The build was stopped.', 'AbortError'));
      };
      if (signal !== undefined) {
        if (signal.aborted) {
          reject(new DOMException('The build was stopped.', 'AbortError'));
          return;
        }
        signal.addEventListener('abort', stop);
      }
      waiting.push(job);
      startNextJob();
    });
  }

  // window.quillark.build: the cartridge image for a book (its bytes, or a
  // File or Blob, read only when the build starts), with the summary line
  // the command line prints. Rejects with an Error in plain words (its
  // `code` is the command line's exit status), or with an AbortError when
  // `how.signal` stopped it. `how.onProgress` is told each stage and the
  // share of the whole build done, from 0 to 1.
  async function build(bytes, fileName, options, how) {
    if (!(bytes instanceof Blob)) bytes = checkBytes(bytes, 'bytes');
    if (typeof fileName !== 'string' || fileName === '') {
      throw new TypeError('fileName must be the name of the book, such as "alice.txt"');
    }
    options = options || {};
    how = how || {};
    const { flags, romName } = await inTurn(() => withModule((module) => ({
      flags: flagsFor(module, fileName, options),
      romName: module.ccall('quillark_rom_name', 'string', ['string'], [fileName]),
    })));
    const reply = await runInWorker(bytes, fileName, flags, how.onProgress, how.signal);
    if (reply.aborted !== undefined) throw new QuillarkError(UNEXPECTED.replace('%s', reply.aborted));
    if (reply.unreadable !== undefined) {
      throw new QuillarkError('The file "' + fileName + '" could not be read: it was changed or ' +
          'moved since it was chosen. Choose it again.');
    }
    if (reply.error !== undefined) throw new QuillarkError(reply.error, reply.code);
    return { rom: reply.rom, summary: reply.summary, warnings: reply.warnings, romName,
             times: reply.times };
  }


  // What the module's preview holds: the Reading (or the image, for
  // window.quillark.preview) it was loaded for.
  let loaded = null;

  // Hands `rom` to the module's preview for `owner`; returns its number of
  // pages.
  function loadBook(module, rom, owner) {
    loaded = null;
    const room = module._quillark_preview_room(rom.length);  // (may grow the memory: HEAPU8 after)
    module.HEAPU8.set(rom, room);
    const result = JSON.parse(module.ccall('quillark_preview_load', 'string', [], []));
    if (result.error !== undefined) throw new QuillarkError(result.error);
    loaded = owner;
    return result.pages;
  }

  function screenAt(module, position) {
    const pointer = module._quillark_preview_screen(position);
    // The console's screen, in pixels, as the module knows it from the reader.
    const width = module._quillark_screen_width();
    const height = module._quillark_screen_height();
    const data = new Uint8ClampedArray(module.HEAPU8.slice(pointer, pointer + width * height * 4));
    return { width, height, data };
  }

  // The screen's lines as text: the book's bytes are the console's
  // Windows-1252, its lines end in CR.
  const consoleText = new TextDecoder('windows-1252');
  function linesAt(module, position) {
    const lengthAt = module._malloc(4);
    try {
      const pointer = module._quillark_preview_lines(position, lengthAt);
      const length = module.HEAPU32[lengthAt >> 2];
      return consoleText.decode(module.HEAPU8.subarray(pointer, pointer + length))
          .split('\r').slice(0, -1);
    } finally {
      module._free(lengthAt);
    }
  }

  // window.quillark.preview: the screen the console shows at `page` of a
  // built cartridge image (page 1 is the start; page N is where N - 1
  // presses of A lead), as RGBA pixels.
  async function preview(rom, page) {
    rom = checkBytes(rom, 'rom');
    if (!Number.isInteger(page) || page < 1) throw new TypeError('page must be a whole number from 1');
    return inTurn(() => withModule((module) => {
      const pages = loadBook(module, rom, rom);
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
  // Once the module's preview holds the book, the image is let go (a big
  // book would be in memory twice more); should the preview be needed for
  // another book meanwhile, it comes back from `url`, the download's copy.
  class Reading {
    constructor(rom, url) {
      this.rom = rom;
      this.url = url;
      this.position = 0;
      this.pages = 0;
    }

    async load() {
      if (loaded === this) return;
      const rom = this.rom || new Uint8Array(await (await fetch(this.url)).arrayBuffer());
      this.pages = await withModule((module) => loadBook(module, rom, this));
      this.rom = null;
    }

    // The screen at the current position, its lines as text, and the page
    // it lies on.
    async screen() {
      return inTurn(async () => {
        await this.load();
        return withModule((module) => ({
          pixels: screenAt(module, this.position), lines: linesAt(module, this.position),
          page: module._quillark_preview_page_of(this.position) }));
      });
    }

    async press(key) {
      await inTurn(async () => {
        await this.load();
        await withModule((module) => {
          this.position = module._quillark_preview_move(this.position, KEYS[key]);
        });
      });
    }
  }

  // What the command line makes of a file name alone: the book's format
  // ("text", "html", "html5" or "epub") and the other options.
  async function guessOptions(fileName) {
    return inTurn(() => withModule((module) => {
      const flags = flagsFor(module, fileName, {});
      const format = flags & FLAGS.epub ? 'epub' : flags & FLAGS.html5 ? 'html5'
          : flags & FLAGS.html ? 'html' : 'text';
      return { format, unwrap: (flags & FLAGS.unwrap) !== 0, chapters: (flags & FLAGS.chapters) !== 0 };
    }));
  }

  async function version() {
    return inTurn(() => withModule((module) => module.ccall('quillark_version', 'string', [], [])));
  }

  window.quillark = { build, preview, guessOptions, version };

  // -------------------------------------------------------------------------
  // A ZIP of several books (stored: cartridge images hardly compress)
  // -------------------------------------------------------------------------

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let crc = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; i++) crc = CRC_TABLE[(crc ^ bytes[i]) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }

  // `files`: [{name, bytes}], names in ASCII or UTF-8 (flag bit 11 says so).
  function zipOf(files) {
    const parts = [];
    const directory = [];
    let offset = 0;
    for (const { name, bytes } of files) {
      const nameBytes = new TextEncoder().encode(name);
      const crc = crc32(bytes);
      const header = (signature, extra) => {
        const fixed = new DataView(new ArrayBuffer(extra));
        fixed.setUint32(0, signature, true);
        return fixed;
      };
      const local = header(0x04034b50, 30);
      local.setUint16(4, 20, true);
      local.setUint16(6, 0x0800, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, bytes.length, true);
      local.setUint32(22, bytes.length, true);
      local.setUint16(26, nameBytes.length, true);
      const central = header(0x02014b50, 46);
      central.setUint16(4, 20, true);
      central.setUint16(6, 20, true);
      central.setUint16(8, 0x0800, true);
      central.setUint32(16, crc, true);
      central.setUint32(20, bytes.length, true);
      central.setUint32(24, bytes.length, true);
      central.setUint16(28, nameBytes.length, true);
      central.setUint32(42, offset, true);
      parts.push(local, nameBytes, bytes);
      directory.push(central, nameBytes);
      offset += 30 + nameBytes.length + bytes.length;
    }
    const directorySize = directory.reduce((sum, part) => sum + part.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, directorySize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...directory, end], { type: 'application/zip' });
  }

  // -------------------------------------------------------------------------
  // The controls
  // -------------------------------------------------------------------------

  const $ = (id) => document.getElementById(id);
  const fileInput = $('file-input');
  const dropZone = $('drop-zone');
  const dropText = $('drop-text');
  const formatChoice = $('option-format');
  const guessEach = formatChoice.querySelector('option[value=guess]');
  const unwrapBox = $('option-unwrap');
  const chaptersBox = $('option-chapters');
  const progressBox = $('option-progress');
  const menusBox = $('option-menus');
  const encodingChoice = $('option-encoding');
  const fontChoice = $('option-font');
  const buildButton = $('build-button');
  const progressBar = $('progress');
  const status = $('status');
  const fileNote = $('file-note');
  const results = $('results');
  const downloadAll = $('download-all');
  const errorBox = $('error');
  const previewSection = $('preview');
  const screenFrame = $('screen-frame');
  const canvas = $('screen');
  const screenText = $('screen-text');
  const pagePosition = $('page-position');

  // The files chosen last, and what each looked like when it was last
  // built (its size and time), to say when it changed.
  let chosen = [];
  const lastBuilt = new Map();
  // The controls' build under way: stopping it stops the worker's build.
  let underWay = null;
  // Each choice and each build gets a new number; work for an older one
  // is dropped when it ends.
  let generation = 0;
  let objectUrls = [];
  let builtBooks = [];
  // The book built last, as the preview shows it.
  let reading = null;

  // The settings, remembered in this browser.
  const SETTINGS_KEY = 'quillark-settings';
  function savedSettings() {
    try {
      return JSON.parse(localStorage.getItem(SETTINGS_KEY)) || {};
    } catch (unavailable) {
      return {};
    }
  }
  function saveSettings() {
    const settings = { format: formatChoice.value, unwrap: unwrapBox.checked,
                       chapters: chaptersBox.checked, progress: progressBox.checked,
                       menus: menusBox.checked, encoding: encodingChoice.value,
                       font: fontChoice.value };
    try {
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
    } catch (unavailable) { /* private browsing: nothing is remembered */ }
  }
  function restoreSettings() {
    const settings = savedSettings();
    if (settings.format !== 'guess' && [...formatChoice.options].some((o) => o.value === settings.format)) {
      formatChoice.value = settings.format;
    }
    if (typeof settings.unwrap === 'boolean') unwrapBox.checked = settings.unwrap;
    if (typeof settings.chapters === 'boolean') chaptersBox.checked = settings.chapters;
    if (typeof settings.progress === 'boolean') progressBox.checked = settings.progress;
    if (typeof settings.menus === 'boolean') menusBox.checked = settings.menus;
    if ([...encodingChoice.options].some((o) => o.value === settings.encoding)) {
      encodingChoice.value = settings.encoding;
    }
    if ([...fontChoice.options].some((o) => o.value === settings.font)) fontChoice.value = settings.font;
    showEncodingChoice();
  }

  function showError(message) {
    errorBox.textContent = message;
    errorBox.hidden = false;
  }

  // The console's screen at the largest whole number of device pixels a
  // console pixel that fits the width there is (hard pixels); narrower
  // than the console, it shrinks to fit.
  function fitScreen() {
    const frame = getComputedStyle(screenFrame);
    const room = previewSection.clientWidth - parseFloat(frame.paddingLeft) -
        parseFloat(frame.paddingRight);
    if (room <= 0) return;
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.floor(room * ratio / canvas.width);
    const width = scale >= 1 ? Math.min(scale, 2 * Math.ceil(ratio)) * canvas.width / ratio : room;
    canvas.style.width = width + 'px';
    canvas.style.height = width * canvas.height / canvas.width + 'px';
  }

  // Draws the reading position's screen; resolves once the browser has
  // had a frame to show it.
  async function drawScreen() {
    const shown = reading;
    const { pixels, lines, page } = await shown.screen();
    if (shown !== reading) return;  // another book was built meanwhile
    // The canvas is the console's screen, pixel for pixel.
    if (canvas.width !== pixels.width) canvas.width = pixels.width;
    if (canvas.height !== pixels.height) canvas.height = pixels.height;
    canvas.getContext('2d').putImageData(new ImageData(pixels.data, pixels.width, pixels.height), 0, 0);
    screenText.textContent = lines.join('\n');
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

  function stopBuild() {
    generation++;
    if (underWay !== null) underWay.abort();
    underWay = null;
    progressBar.hidden = true;
  }

  function clearResult() {
    errorBox.hidden = true;
    errorBox.textContent = '';
    status.textContent = '';
    fileNote.textContent = '';
    results.replaceChildren();
    downloadAll.hidden = true;
    for (const url of objectUrls) URL.revokeObjectURL(url);
    objectUrls = [];
    builtBooks = [];
    reading = null;
    previewSection.hidden = true;
  }

  function describe(file) {
    return file.name + ' (' + file.size + ' bytes)';
  }

  function changedSinceBuilt(file) {
    const built = lastBuilt.get(file.name);
    return built !== undefined && (built.size !== file.size || built.lastModified !== file.lastModified);
  }

  async function choose(files) {
    stopBuild();
    clearResult();
    warmUp();
    const mine = generation;
    chosen = [...files];
    // Cleared, so that choosing the same file again (changed or not) is a choice.
    fileInput.value = '';
    buildButton.disabled = true;
    if (chosen.length === 0) return;
    dropText.textContent = chosen.map((file) => file.name).join(', ');
    let guess;
    try {
      guess = await guessOptions(chosen[0].name);
    } catch (error) {
      if (mine === generation) showError(error.message);
      return;
    }
    if (mine !== generation) return;  // chosen again meanwhile
    const several = chosen.length > 1;
    guessEach.hidden = !several;
    formatChoice.value = several ? 'guess' : guess.format;
    const settings = savedSettings();
    unwrapBox.checked = typeof settings.unwrap === 'boolean' ? settings.unwrap : guess.unwrap;
    chaptersBox.checked = typeof settings.chapters === 'boolean' ? settings.chapters : guess.chapters;
    showEncodingChoice();
    dropText.textContent = several
      ? chosen.length + ' books: ' + chosen.map(describe).join(', ') + '. Drop or click to choose others.'
      : describe(chosen[0]) + '. Drop or click to choose another.';
    const changed = chosen.filter(changedSinceBuilt);
    if (changed.length > 0) {
      fileNote.textContent = changed.map((file) => file.name).join(', ') +
          (changed.length === 1 ? ' has' : ' have') + ' changed since the last build.';
    }
    buildButton.disabled = false;
  }

  // The options as the controls show them, for window.quillark.build; with
  // several books, each one's format is guessed from its name.
  function chosenOptions() {
    // An unticked box leaves it to the command line's guess (--unwrap=auto
    // unwraps only a hard-wrapped plain text; chapters are marked in plain
    // text), as a build without the option does.
    const options = { unwrap: unwrapBox.checked || undefined, chapters: chaptersBox.checked || undefined,
                      progress: progressBox.checked, menus: menusBox.checked };
    switch (formatChoice.value) {
      case 'text': options.html = false; options.epub = false; break;
      case 'html': options.html = true; break;
      case 'html5': options.html = 'html5'; break;
      case 'epub': options.epub = true; break;
    }
    if (!encodingChoice.disabled) options.encoding = encodingChoice.value;
    if (fontChoice.value !== 'subpixel') options.font = fontChoice.value;
    return options;
  }

  // Web pages and EPUB books say their own character set.
  function showEncodingChoice() {
    encodingChoice.disabled = formatChoice.value === 'html5' || formatChoice.value === 'epub';
  }

  function downloadButton(name, url) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'download';
    button.textContent = 'Download ' + name;
    button.dataset.href = url;  // for scripts that fetch it
    button.dataset.name = name;
    button.addEventListener('click', () => {
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.click();
    });
    return button;
  }

  function warningList(warnings) {
    const list = document.createElement('ul');
    list.className = 'warnings';
    for (const text of warnings) {
      const item = document.createElement('li');
      item.textContent = 'Warning: ' + text;
      list.append(item);
    }
    return list;
  }

  async function buildChosen() {
    if (chosen.length === 0) return;
    stopBuild();
    clearResult();
    const mine = generation;
    const controller = new AbortController();
    underWay = controller;
    const books = chosen;
    const options = chosenOptions();
    const started = performance.now();
    buildButton.disabled = true;
    progressBar.value = 0;
    progressBar.hidden = false;
    let firstBook = null;
    let workerTimes = null;
    let built = 0;
    const changed = books.filter(changedSinceBuilt);
    try {
      for (const [index, file] of books.entries()) {
        const what = books.length > 1 ? ' ' + file.name + ' (' + (index + 1) + ' of ' + books.length + ')' : '';
        status.textContent = 'Building' + what + '...';
        const row = document.createElement('li');
        results.append(row);
        let result;
        try {
          result = await build(file, file.name, options, {
            signal: controller.signal,
            onProgress: ({ stage, done }) => {
              if (mine !== generation) return;
              progressBar.value = (index + done) / books.length;
              status.textContent = 'Building' + what + ': ' + stage.toLowerCase() + ', ' +
                  Math.round(done * 100) + '%';
              progressBar.dataset.updates = Number(progressBar.dataset.updates || 0) + 1;
            },
          });
        } catch (error) {
          if (mine !== generation) return;  // stopped by a newer choice or build
          if (books.length === 1) {
            row.remove();
            throw error;
          }
          row.className = 'failed';
          row.textContent = file.name + ': ' + error.message;
          continue;
        }
        if (mine !== generation) return;
        lastBuilt.set(file.name, { size: file.size, lastModified: file.lastModified });
        const url = URL.createObjectURL(new Blob([result.rom], { type: 'application/octet-stream' }));
        objectUrls.push(url);
        builtBooks.push({ name: result.romName, url });
        const summary = document.createElement('span');
        summary.className = 'summary';
        summary.textContent = result.summary;
        row.append(summary, ' ', downloadButton(result.romName, url));
        if (result.warnings.length > 0) row.append(warningList(result.warnings));
        if (firstBook === null) {
          firstBook = { rom: result.rom, url };
          workerTimes = result.times;
        }
        built++;
      }
      progressBar.hidden = true;
      const finished = performance.now();
      results.classList.toggle('single', books.length === 1);
      if (books.length === 1) {
        status.textContent = results.querySelector('.summary').textContent;
      } else {
        status.textContent = 'Built ' + built + ' of ' + books.length + ' books.';
        downloadAll.hidden = built < 2;
      }
      if (changed.length > 0) {
        fileNote.textContent = 'Built from the changed ' + changed.map((file) => file.name).join(', ') + '.';
      }
      if (firstBook !== null) {
        reading = new Reading(firstBook.rom, firstBook.url);
        firstBook = null;
        await drawScreen();
        if (mine !== generation) return;
        previewSection.hidden = false;
        fitScreen();
        screenFrame.focus({ preventScroll: true });
        screenFrame.scrollIntoView({ block: 'nearest' });
      }
      // For scripts that measure: the whole, and the worker's share of it.
      window.quillark.lastBuild = { buildMs: finished - started, firstPageMs: performance.now() - started,
                                    worker: workerTimes };
    } catch (error) {
      if (mine !== generation) return;
      progressBar.hidden = true;
      status.textContent = '';
      showError(error.message);
    } finally {
      if (mine === generation) {
        underWay = null;
        buildButton.disabled = false;
      }
    }
  }

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) choose(fileInput.files);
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
    if (files && files.length > 0) choose(files);
  });
  buildButton.addEventListener('click', buildChosen);
  formatChoice.addEventListener('change', showEncodingChoice);
  for (const control of [formatChoice, unwrapBox, chaptersBox, progressBox, menusBox, encodingChoice,
                         fontChoice]) {
    control.addEventListener('change', saveSettings);
  }
  downloadAll.addEventListener('click', async () => {
    const books = await Promise.all(builtBooks.map(async ({ name, url }) =>
        ({ name, bytes: new Uint8Array(await (await fetch(url)).arrayBuffer()) })));
    const url = URL.createObjectURL(zipOf(books));
    objectUrls.push(url);
    downloadAll.dataset.href = url;
    const link = document.createElement('a');
    link.href = url;
    link.download = 'quillark-books.zip';
    link.click();
  });

  // The console's keys on the keyboard, taken only while the screen has the
  // focus (elsewhere the arrows and Space scroll the page, and Tab moves
  // on); no modifier key is one, and a key held down moves once, as on the
  // console.
  const KEYBOARD = {
    ArrowDown: 'down', ArrowUp: 'up',
    a: 'a', A: 'a', ' ': 'a', PageDown: 'a', ArrowRight: 'a', l: 'a', L: 'a', r: 'a', R: 'a',
    b: 'b', B: 'b', PageUp: 'b', ArrowLeft: 'b',
    Backspace: 'select', s: 'select', S: 'select',
    Enter: 'start',
  };
  screenFrame.addEventListener('keydown', (event) => {
    const key = KEYBOARD[event.key];
    if (key === undefined || reading === null) return;
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    if (!event.repeat) press(key);
  });
  for (const button of document.querySelectorAll('#pad button')) {
    button.addEventListener('click', () => {
      press(button.dataset.key);
      screenFrame.focus({ preventScroll: true });  // so the keyboard's keys go on working the screen
    });
  }
  window.addEventListener('resize', fitScreen);

  restoreSettings();
  version().then((text) => { $('version').textContent = text; }, () => {});

  // Offline use and installing: the service worker keeps the page's files.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }
})();
