// The option table of each command, made of shared rows: the build's rows
// serve `build` and `preview`, its encoding row `decode` too.
#pragma once

#include "frontend/option_table.h"

// quillark build SOURCE [-o OUTPUT] [build options]
const OptionTable& BuildCommandTable();
// quillark preview BOOK.gba|SOURCE -o PAGE.png [page options] [build options];
// its second group is the build's rows.
const OptionTable& PreviewCommandTable();
// quillark decode [--encoding ENCODING] [FILE]
const OptionTable& DecodeCommandTable();
// quillark html2text|html5|unwrap|chapters|wrap [FILE]
const OptionTable& FilterCommandTable();
