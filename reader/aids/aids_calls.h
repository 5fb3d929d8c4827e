/* What AidsKeys (reading_aids.c) answers the keys hook (aids_hooks.S). */
#ifndef READER_AIDS_AIDS_CALLS_H
#define READER_AIDS_AIDS_CALLS_H
#define AIDS_KEYS_PASS  0   /* the reader acts on the keys as ever */
#define AIDS_KEYS_DRAW  1   /* the aids took them: draw the page again */
#define AIDS_KEYS_DONE  2   /* the aids took them: nothing to draw */
#endif
