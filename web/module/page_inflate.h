// The EPUB reader's InflateRaw and Crc32 in the browser. The module has no
// zlib: InflateRaw hands the compressed bytes to the worker's JavaScript
// inflater (quillarkInflateRaw, see web/page/quillark-worker.js), which
// writes straight into the module's memory. So an entry is inflated only
// when the EPUB reader reads it, exactly as on the command line, and
// within the same bounds.
#pragma once
