// `quillark decode [--encoding E] [FILE]`: the decoding stage as a filter.
#pragma once

// Decodes FILE (or standard input when it is absent or "-") as a build
// does, EncodingAuto unless --encoding names another, onto standard output
// in the console's character set. `args` are the arguments after the verb.
// Returns the exit status.
int RunDecodeCommand(int argc, char** args);
