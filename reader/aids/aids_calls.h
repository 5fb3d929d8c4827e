/* What the extension's parts call of each other: what AidsKeys
 * (reading_aids.c) answers the keys hook (aids_hooks.S), and the line
 * drawer the aids use. */
#ifndef READER_AIDS_AIDS_CALLS_H
#define READER_AIDS_AIDS_CALLS_H
#define AIDS_KEYS_PASS 0 /* the reader acts on the keys as ever */
#define AIDS_KEYS_DRAW 1 /* the aids took them: draw the page again */
#define AIDS_KEYS_DONE 2 /* the aids took them: nothing to draw */

#ifndef __ASSEMBLER__
/* What the aids draw a line of text with: the reader's DrawLineTo, or the
 * wide drawer in a wide book (wide_font.c sets it). */
extern const unsigned char* (*DrawTextLine)(const unsigned char* position, unsigned char* origin,
                                            unsigned char* clip);
#endif
#endif
