// Which set a book is written in, wide text among them: the choice that
// needs the wide font's art (builder/wide_font/wide_font.h).
#pragma once

#include "builder/charset/book_charset.h"
#include "builder/charset/scripts.h"
#include "builder/charset/wide_charset.h"
#include "builder/wide_font/wide_font.h"

// The font a wide book's glyphs come from first: Japanese for a text with
// kana, Korean for one with Hangul (whichever it has more of), else Chinese.
Script WideScriptOf(const CharacterCounts& counts);
// The art of `c` for a book of `script`: from its font, else from the
// other two (Chinese first); null when none has it.
const WideGlyph* WideGlyphOf(Script script, char32_t c);

// The set a book with these counts of `characters` in all is written in:
// a wide one (BookCharset's second form) when IsWideText and this builder
// has the wide font's art, of the glyphs WideGlyphOf has; else what
// ChooseBookCharset chooses. `characters` is -1 when not counted.
BookCharset ChooseWideOrBookCharset(const CharacterCounts& counts, long long characters);
