// `quillark html2text|html5|unwrap|chapters|wrap [FILE]`: one text stage as a
// filter.
#pragma once

// Runs the stage named by `verb` over FILE (or standard input when it is
// absent or "-"), read with text-mode rules (html5: as it is), onto
// standard output.
// `args` are the arguments after the verb. Returns the exit status.
int RunFilterCommand(const char* verb, int argc, char** args);

// True for the verbs RunFilterCommand handles.
bool IsFilterVerb(const char* verb);
