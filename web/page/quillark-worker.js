// Where the page's builds run: a worker of its own, so that the page stays
// responsive while a big book builds and a build can be stopped (the page
// ends the worker). It takes one build at a time from the page, reads the
// book's file only then (the user may have changed it since choosing it),
// and reports the build's stages and how far each has read.
'use strict';

importScripts('pako_inflate.min.js', 'quillark-module.js');

// The EPUB reader's inflater: the module's InflateRaw calls it with views
// of its own memory, the compressed bytes and room for exactly the size the
// archive gives. True only for a complete stream of that size; a longer one
// is stopped as soon as it passes it.
const TOO_LONG = new Error('longer than it says');
globalThis.quillarkInflateRaw = (input, output) => {
  const inflator = new pako.Inflate({ raw: true, chunkSize: 256 * 1024 });
  let length = 0;
  inflator.onData = (chunk) => {
    if (length + chunk.length > output.length) throw TOO_LONG;
    output.set(chunk, length);
    length += chunk.length;
  };
  inflator.onEnd = (status) => { inflator.err = status; };
  try {
    inflator.push(input, true);
  } catch (error) {
    if (error === TOO_LONG) return false;
    throw error;
  }
  return inflator.ended && inflator.err === 0 && length === output.length;
};

// The build being run: its id, for the progress messages.
let running = null;
let lastProgress = 0;

// The builder names each stage on standard error before it starts.
const modulePromise = createQuillarkModule({
  print: () => {},
  printErr: (line) => {
    if (running !== null && /^[A-Z0-9]+$/.test(line)) {
      postMessage({ id: running, stage: line });
    }
  },
}).then((module) => {
  // The in-memory files grow by doubling: by the library's own eighth at a
  // time, a stage's 30 MB file was copied some thirty times as it grew.
  const memoryFiles = module.FS.filesystems.MEMFS;
  memoryFiles.expandFileStorage = (node, wanted) => {
    const had = node.contents ? node.contents.length : 0;
    if (had >= wanted) return;
    const contents = new Uint8Array(Math.max(wanted, had * 2, 256));
    if (node.usedBytes > 0) contents.set(node.contents.subarray(0, node.usedBytes));
    node.contents = contents;
  };
  // How far the stage has read its input: every read of a file is seen here.
  const read = module.FS.read;
  module.FS.read = function (stream, ...rest) {
    const count = read.call(this, stream, ...rest);
    const now = performance.now();
    if (running !== null && now - lastProgress > 50 && stream.node && stream.node.usedBytes > 0) {
      lastProgress = now;
      postMessage({ id: running, read: Math.min(1, stream.position / stream.node.usedBytes) });
    }
    return count;
  };
  warmUp(module);
  return module;
});

// The engine runs the module's code in a quick first form and optimises a
// function once it has run a while, for its next call: a stage's loop runs
// once a build, so a fresh worker's first build ran unoptimised throughout
// (a 30 MB book about 1.5 times as long as a second build). A small book
// built first, while the user sets the options, has the user's own build
// run the optimised code.
function warmUp(module) {
  const paragraph = 'CHAPTER I\r\n\r\nAlice was beginning to get very tired of sitting by her sister\r\n' +
      'on the bank, and of having nothing to do: once or twice she had\r\n' +
      'peeped into the book her sister was reading, but it had no \u2018pictures\r\n' +
      'or conversations\u2019 in it \u2014 \u2018and what is the use of a book,\u2019\r\n\r\n';
  const book = new TextEncoder().encode(paragraph.repeat(Math.ceil((1 << 20) / paragraph.length)));
  try {
    module.FS.mkdirTree('/books');
    module.FS.writeFile('/books/warm-up.txt', book, { canOwn: true });
    const flags = JSON.parse(module.ccall('quillark_flags', 'string', ['string', 'string'],
        ['warm-up.txt', ''])).flags;
    module.ccall('quillark_build', 'string', ['string', 'string', 'string', 'number'],
        ['/books/warm-up.txt', '/books/warm-up.gba', 'warm-up.txt', flags]);
  } catch (ignored) {
    // Only a little slower then.
  } finally {
    for (const path of ['/books/warm-up.txt', '/books/warm-up.gba']) {
      try { module.FS.unlink(path); } catch (missing) { /* never written */ }
    }
  }
}

// A worker's builds use fresh names; the page runs one at a time.
let counter = 0;

function build(module, job) {
  const source = '/books/' + (++counter) + '.book';
  const output = '/books/' + counter + '.gba';
  // Where the time goes, in milliseconds: reading the file, the build, and
  // taking the image out.
  const times = {};
  let at = performance.now();
  const lap = (name) => {
    const now = performance.now();
    times[name] = now - at;
    at = now;
  };
  let bytes;
  try {
    bytes = job.book instanceof Blob ? new Uint8Array(new FileReaderSync().readAsArrayBuffer(job.book))
                                     : job.book;
  } catch (error) {
    return { id: job.id, unreadable: String(error.message || error) };
  }
  lap('read');
  try {
    module.FS.mkdirTree('/books');
    // The module's file takes the bytes as they are, without a copy.
    module.FS.writeFile(source, bytes, { canOwn: true });
    running = job.id;
    const result = JSON.parse(module.ccall('quillark_build', 'string',
        ['string', 'string', 'string', 'number'], [source, output, job.fileName, job.flags]));
    lap('build');
    if (result.code !== 0) return { id: job.id, error: result.error, code: result.code };
    const rom = module.FS.readFile(output);
    lap('output');
    return { id: job.id, rom, summary: result.summary, warnings: result.warnings, times };
  } finally {
    running = null;
    for (const path of [source, output]) {
      try { module.FS.unlink(path); } catch (missing) { /* never written */ }
    }
  }
}

onmessage = async ({ data: job }) => {
  const module = await modulePromise;
  let reply;
  try {
    reply = build(module, job);
  } catch (error) {
    // The module itself failed (out of memory, say): its memory and files
    // are in no known state, so this worker ends and the page makes another.
    postMessage({ id: job.id, aborted: String(error) });
    close();
    return;
  }
  reply.heapBytes = module.HEAPU8.length;
  postMessage(reply, reply.rom ? [reply.rom.buffer] : []);
};
