@ The wide drawer: the page's lines of a wide book (reader/reader_layout.h,
@ "The wide font"), and the titles the reading aids show in one. It is the
@ reader's DrawLine with one case more: a lead byte and its second byte
@ give a glyph of the wide font, whose columns (a halfword each, in the
@ cartridge) become glyph strip columns here and go out in pairs through
@ the reader's WritePair, as every column of DrawLine does.

#include "reader/reader_layout.h"
#include "reader/program/draw_line_glyphs.inc"

        .text
        .syntax unified
        .arm
        .global WideDrawLine, WideDrawLineTo, WideFont

@ WideDrawLine(r0 = position, r1 = line origin) -> r0 = position after the
@ line; WideDrawLineTo takes the clip address in r2. As DrawLine, with
@ r4-r11 saved and used as plain registers; r10 stays the PointerTable.
WideDrawLine:
        add     r2, r1, #SCREEN_WIDTH
WideDrawLineTo:
        DRAW_LINE_GLYPHS wide=1
.Lwide:
        ldrb    r7, [r0]
        subs    r7, r7, #WIDE_LEAD
        blo     .Lglyph                         @ a lead without its second byte: left out
        add     r0, r0, #1
        sub     r6, r6, #WIDE_LEAD
        orr     r6, r7, r6, lsl #7              @ r6 = the glyph
        ldr     r11, =WideFont
        ldmia   r11, {r7, r8, r11}              @ glyphs, widths, art
        cmp     r6, r7
        bhs     .Lglyph                         @ not in the font: nothing
        ldrb    r4, [r8, r6]                    @ r4 = columns left
        add     r6, r6, r6, lsl #1
        add     r11, r11, r6, lsl #3            @ r11 = its first column
.Lwide_column:
        @ Into the column buffer that is not waiting: four rows a word.
        ldrh    r6, [r11], #2
        adr     r8, InkNibbles
        adr     r12, ColumnBuffers
        cmp     r3, r12
        addeq   r12, r12, #GLYPH_ROWS
        and     r7, r6, #0x00F
        ldr     r7, [r8, r7, lsl #2]
        str     r7, [r12]
        and     r7, r6, #0x0F0
        ldr     r7, [r8, r7, lsr #2]
        str     r7, [r12, #4]
        and     r7, r6, #0xF00
        ldr     r7, [r8, r7, lsr #6]
        str     r7, [r12, #8]
        cmp     r3, #0
        moveq   r3, r12
        blne    WritePair
        subs    r4, r4, #1
        bne     .Lwide_column
        b       .Lglyph
.Lline_end:
        cmp     r3, #0
        adrne   r12, BlankColumn
        blne    WritePair
        pop     {r4-r11, pc}

        .ltorg
        .balign 4
@ The font the start hook took (wide_font.c): glyphs, widths, art.
WideFont:
        .word   0, 0, 0
@ Four rows of a column: bit i of the index is row i's ink.
InkNibbles:
        .irp    bits, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
        .word   ((\bits & 1) * WIDE_INK) | (((\bits >> 1) & 1) * WIDE_INK << 8) | (((\bits >> 2) & 1) * WIDE_INK << 16) | (((\bits >> 3) & 1) * WIDE_INK << 24)
        .endr
@ Two columns, so that one may wait for its right neighbour while the
@ next is made.
ColumnBuffers:
        .space  2 * GLYPH_ROWS
BlankColumn:
        .space  GLYPH_ROWS
