// The picture the dialog's Preview window shows: the first page of a book
// file as the console draws it, each console pixel a square of `scale`.
#pragma once

#include <string>

#include "preview/picture.h"

// False when the file cannot be read or is no book; `why` then says so,
// as "cannot read 'PATH': REASON" or "'PATH' is not a book: REASON".
bool FirstPagePicture(const std::string& bookPath, int scale, Picture& picture, std::string& why);
