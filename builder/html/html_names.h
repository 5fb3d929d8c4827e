// The two lookups of the HTML stage: what a tag's text and a character
// reference's name stand for.
#pragma once

// The character a tag's text (NUL-terminated, without '<' and '>') stands
// for, or 0. One leading '/' is skipped, so closing tags map like opening
// ones; the rest must equal a name in full, ignoring the case of a..z.
unsigned char MapTag(const char* text);

// The byte a reference name (NUL-terminated, without '&' and the ending
// space or semicolon) stands for, or 0. "#" and decimal digits give that
// number if it lies within 32..255; "nbsp" gives a space; "amp", "quot", "lt"
// and "gt" their characters; the HTML 4.01 Latin-1 names "iexcl".."yuml" give
// 161..255. Names are compared with case.
unsigned char DecodeEntity(const char* name);
