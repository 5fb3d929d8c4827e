@ The reader program, the part that runs from internal work RAM: the main
@ loop with its six moves, the page renderer and position saving. Start-up
@ (reader.S) copies these bytes to READER_IWRAM_CODE, where reader.ld.S
@ links them, and enters MainLoop. Branches between these routines are
@ relative; the image is reached only through the state registers
@ (reader_state.inc), never by address.

#include "reader/reader_layout.h"
#include "reader/program/reader_state.inc"
#include "reader/program/draw_line_glyphs.inc"

        .section .iwram, "ax", %progbits
        .syntax unified
        .arm

        .global IwramCodeStart, IwramCodeEnd
        .global SavePosition, ClearPage, FindBookIndex, CheckSavedPosition, MainLoop
        .global DrawPage, DrawLine, DrawLineTo, WritePair, StepBackLines, SampleKeys, WaitForKeys
        .global BookIndexTable, ExtensionCode, LineDrawer

        @ Calls hook `offset` of the reader extension, if the book has one.
        .macro  CALL_EXTENSION offset
        ldr     r12, ExtensionCode
        cmp     r12, #0
        movne   lr, pc
        addne   pc, r12, #\offset
        .endm

IwramCodeStart:

@ SavePosition: save bytes 8 to 11 = ReadingPosition - TextStart, lowest
@ byte first, one byte at a time.
SavePosition:
        sub     r0, ReadingPosition, TextStart
        mov     r1, #SRAM_BASE
        add     r1, r1, #SAVE_POSITION
        mov     r2, #SAVE_POSITION_BYTES
.Lsave:
        strb    r0, [r1], #1
        lsr     r0, r0, #8
        subs    r2, r2, #1
        bne     .Lsave
        bx      lr

@ ClearPage(r1 = page): every pixel to colour 0.
ClearPage:
        ldr     r0, [Pointers, #PT_FILL_WORD]
        ldr     r2, =(CPU_FAST_SET_FILL | PAGE_WORDS)
        swi     SWI_CPU_FAST_SET
        bx      lr

@ FindBookIndex: looks for the book index (reader_layout.h) at each
@ BOOK_INDEX_ALIGN boundary behind TextStart, up to the end of the
@ cartridge or of work RAM, and keeps the first one that holds together in
@ BookIndexTable; without one that stays 0 and every move walks the text.
@ Reading there has no effect beyond the values read, and a candidate counts
@ only when its NUL, length, place, checksum and every chapter line it names
@ agree with the text (a NUL inside the text or a chapter line the table
@ skips would take the whole text to see: those it follows as the table
@ says). AcceptBookIndex (preview/accept_book_index.h) states these rules
@ for the host's model; the two change together. An index of version 2
@ with reading aids brings a reader extension, which LoadExtension takes.
@ Changes r0-r7, r11 and r12.
        .macro  CHAPTER_LINE_OR_REJECT offset   @ TextStart + offset starts a line with '~'
        add     r2, TextStart, \offset
        ldrb    lr, [r2]
        cmp     lr, #CHAR_CHAPTER_MARK
        ldrbeq  lr, [r2, #-1]
        cmpeq   lr, #CHAR_CR
        bne     .Lreject
        .endm
FindBookIndex:
        push    {lr}
        cmp     TextStart, #ROM_BASE
        ldrlo   r3, =BOOK_INDEX_EWRAM_END
        ldrhs   r3, =BOOK_INDEX_ROM_END
        add     r0, TextStart, #BOOK_INDEX_ALIGN
.Lreject:
        ldr     r2, =BOOK_INDEX_SIGNATURE_0
.Lprobe:
        cmp     r0, r3
        bhs     .Lno_index
        ldr     r1, [r0], #BOOK_INDEX_ALIGN
        cmp     r1, r2
        bne     .Lprobe
        sub     r11, r0, #BOOK_INDEX_ALIGN      @ r11: the candidate
        ldmib   r11, {r1, r4, r5, r6}           @ signature's 2nd word, version, n, K
        ldr     r12, =BOOK_INDEX_SIGNATURE_1
        cmp     r1, r12
        bne     .Lprobe
        sub     r7, r4, #BOOK_INDEX_VERSION     @ r7: 1 with the aids word, else 0
        cmp     r7, #(BOOK_INDEX_VERSION_AIDS - BOOK_INDEX_VERSION)
        bhi     .Lprobe
        @ The NUL at n, in the BOOK_INDEX_ALIGN bytes before the index.
        mov     r4, r5                          @ r4: n
        sub     r1, r11, TextStart
        lsr     r1, r1, #BOOK_INDEX_ALIGN_BITS
        lsr     r12, r4, #BOOK_INDEX_ALIGN_BITS
        add     r12, r12, #1
        cmp     r1, r12
        bne     .Lprobe
        ldrb    r1, [TextStart, r4]
        cmp     r1, #0
        bne     .Lprobe
        @ K blocks cover the text, and the table ends before the end.
        add     r12, r4, #BOOK_INDEX_BLOCK
        sub     r12, r12, #1
        cmp     r6, r12, lsr #BOOK_INDEX_BLOCK_BITS
        bne     .Lprobe
        add     r6, r11, r6, lsl #3
        add     r6, r6, #(4 * BOOK_INDEX_HEADER_WORDS)  @ r6: the table's end
        add     r1, r6, r7, lsl #2              @ r1: the checksum word
        cmp     r1, r3
        bhs     .Lprobe
        mov     r7, r11
        bl      CheckSum
        bne     .Lreject
        @ Each block's two chapter lines: in order, before and behind it.
        add     r7, r11, #(4 * BOOK_INDEX_HEADER_WORDS)
        mov     r12, #0                         @ r12: the block's first offset
.Lblock:
        cmp     r7, r6
        bhs     .Lfound
        ldmia   r7, {r1, r5}                    @ before it, behind it
        cmp     r12, #0
        moveq   r2, #0
        ldrne   r2, [r7, #-8]
        cmp     r1, r2
        blo     .Lreject                        @ before the previous block's
        beq     .Lbehind                        @ checked with it (or 0)
        cmp     r1, r12
        bhs     .Lreject
        CHAPTER_LINE_OR_REJECT r1
.Lbehind:
        add     r12, r12, #BOOK_INDEX_BLOCK     @ now the block's end
        cmn     r5, #1
        beq     .Lnext_block                    @ none behind it
        cmp     r5, r12
        blo     .Lreject
        cmp     r5, r4
        bhs     .Lreject                        @ not in the text
        cmp     r12, #BOOK_INDEX_BLOCK
        beq     .Lcheck_behind                  @ the first block: none before it
        ldr     r2, [r7, #-4]
        cmp     r5, r2
        blo     .Lreject
        beq     .Lnext_block
.Lcheck_behind:
        CHAPTER_LINE_OR_REJECT r5
.Lnext_block:
        add     r7, r7, #8
        b       .Lblock
.Lfound:
        add     r1, r11, #(4 * BOOK_INDEX_HEADER_WORDS)
        ldr     r2, =BookIndexTable
        str     r1, [r2]
        ldr     r1, [r11, #8]
        cmp     r1, #BOOK_INDEX_VERSION_AIDS
        bne     .Lno_index
        ldr     r2, [r6], #8                    @ the aids; r6: behind the checksum
        cmp     r2, #0
        blne    LoadExtension
.Lno_index:
        pop     {pc}

@ CheckSum(r7 = first word, r1 = the checksum word): "eq" when the word
@ at r1 is the checksum of the words from r7 up to it (reader_layout.h).
@ Changes r2, r7 and r12.
CheckSum:
        mov     r12, #0
.Lsum:
        ldr     r2, [r7], #4
        add     r12, r2, r12, ror #31
        cmp     r7, r1
        blo     .Lsum
        ldr     r2, [r1]
        cmp     r2, r12
        bx      lr

@ LoadExtension(r3 = the end, r6 = the block, r11 = the index): takes the
@ reader extension (reader_layout.h) when its header and checksum hold:
@ its code goes to READER_EXTENSION_IWRAM, ExtensionCode points there, and
@ its start hook runs, with r6 = the code in the block. Changes r0-r7, r12.
LoadExtension:
        push    {lr}
        ldmia   r6!, {r0, r1, r4, r5, r7}       @ signature, version, C, D
        ldr     r12, =READER_EXTENSION_SIGNATURE_0
        cmp     r0, r12
        ldreq   r12, =READER_EXTENSION_SIGNATURE_1
        cmpeq   r1, r12
        cmpeq   r4, #READER_EXTENSION_VERSION
        popne   {pc}
        sub     r0, r5, #32                     @ C: 32 to the limit, in blocks of eight words
        ror     r0, r0, #5
        cmp     r0, #(READER_EXTENSION_CODE_LIMIT / 32)
        pophs   {pc}
        sub     r0, r3, r6                      @ D before the end, so that no sum wraps round
        cmp     r7, r0
        pophs   {pc}
        add     r1, r6, r5
        add     r1, r1, r7                      @ r1: the checksum word
        cmp     r1, r3
        pophs   {pc}
        sub     r7, r6, #(4 * READER_EXTENSION_HEADER_WORDS)
        bl      CheckSum
        popne   {pc}
        mov     r0, r6
        ldr     r1, =READER_EXTENSION_IWRAM
        str     r1, ExtensionCode
        lsr     r2, r5, #2
        swi     SWI_CPU_FAST_SET
        pop     {lr}
        ldr     pc, ExtensionCode               @ hook +0, start

@ CheckSavedPosition: ReadingPosition = TextStart + the saved offset. An
@ offset at or beyond the text's NUL starts the book at TextStart; one in
@ the middle of a line starts at that line's start. With a book index the
@ text's length says which; without one, so that a big book still starts
@ soon, the blocks of sixteen bytes that lie wholly before
@ ReadingPosition are searched for a NUL a block at a time, the rest byte
@ by byte up to ReadingPosition. A position inside the text is thus checked
@ without reading past the NUL; only for one beyond it may the rest of the
@ NUL's block be read, whose values never matter.
@ Also changes NextPageStart and PreviousKeys, which start-up sets later.
CheckSavedPosition:
        ldr     r0, =BookIndexTable
        ldr     r0, [r0]
        cmp     r0, #0
        beq     .Lwalk
        ldr     r0, [r0, #(12 - 4 * BOOK_INDEX_HEADER_WORDS)]  @ n, from the index
        sub     r1, ReadingPosition, TextStart
        cmp     r1, r0
        blo     .Lin_text
        b       .Lnot_in_text
.Lwalk:
        cmp     ReadingPosition, TextStart
        blo     .Lnot_in_text                   @ the offset wrapped round
        mov     r0, TextStart
        ldr     r6, =0x01010101
        sub     r11, ReadingPosition, #15       @ a block from below here ends before it
.Lscan:
        cmp     r0, r11
        bhs     .Lbytes
        @ A word holds a zero byte exactly when (w - 0x01010101) & ~w
        @ has one of the bits 0x80808080 set.
        ldmia   r0!, {r1, r2, r3, r12}
        sub     r5, r1, r6
        bic     r5, r5, r1
        .irp    word, r2, r3, r12
        sub     r1, \word, r6
        bic     r1, r1, \word
        orr     r5, r5, r1
        .endr
        tst     r5, r6, lsl #7
        beq     .Lscan
        sub     r0, r0, #16                     @ the NUL is in this block
.Lbytes:
        ldrb    r1, [r0], #1
        cmp     r1, #0
        beq     .Lnot_in_text                   @ a NUL before the position or at it
        cmp     r0, ReadingPosition
        bls     .Lbytes                         @ until the byte at the position is read
.Lin_text:
        add     ReadingPosition, ReadingPosition, #1  @ in the text: back to its line's start
        mov     r2, #1
        b       StepBackLines
.Lnot_in_text:
        mov     ReadingPosition, TextStart
        bx      lr

@ ---------------------------------------------------------------------------
@ MainLoop: draw, then wait for a key that has just been pressed and move.
@ ---------------------------------------------------------------------------
MainLoop:
        bl      DrawPage
        cmp     r11, #0
        bne     SampleKeys                      @ DrawPage waited for this frame's vertical blank
WaitForKeys:
.Lwait:
        swi     SWI_VBLANK_INTR_WAIT
SampleKeys:                                     @ once per frame, after the vertical blank
        add     r0, IoBase, #REG_KEYINPUT
        ldrh    r0, [r0]
        bic     r1, PreviousKeys, r0            @ KeyEdge: held now, released before
        mov     PreviousKeys, r0
        CALL_EXTENSION READER_HOOK_KEYS
        tst     r1, #KEY_DOWN
        bne     MoveLineForward
        mov     r2, #1
        tst     r1, #KEY_UP
        bne     MoveLinesBack
        ldr     r0, =(KEY_R | KEY_L | KEY_A)
        tst     r1, r0
        movne   ReadingPosition, NextPageStart  @ next page
        bne     MainLoop
        mov     r2, #LINES_PER_PAGE
        tst     r1, #KEY_B
        bne     MoveLinesBack
        tst     r1, #KEY_SELECT
        bne     MoveNextChapter
        tst     r1, #KEY_START
        bne     MovePreviousChapter
        b       .Lwait

@ Down: just past the next CR, unless the text ends there.
MoveLineForward:
        mov     r0, ReadingPosition
        bl      SkipLine
        beq     MainLoop                        @ the last line: stay
        ldrb    r1, [r0]
        cmp     r1, #0
        movne   ReadingPosition, r0
        b       MainLoop

@ Up (r2 = 1) and B (r2 = 13).
MoveLinesBack:
        bl      StepBackLines
        b       MainLoop

@ Select: the nearest line after ReadingPosition that starts with the
@ chapter mark. With a book index the walk ends with the block that holds
@ ReadingPosition; the index names the first chapter line behind it.
MoveNextChapter:
        ldr     r2, =BookIndexTable
        ldr     r2, [r2]
        mvn     r3, #0                          @ r3: where the walk ends
        cmp     r2, #0
        subne   r3, ReadingPosition, TextStart
        lsrne   r3, r3, #BOOK_INDEX_BLOCK_BITS
        addne   r2, r2, r3, lsl #3              @ r2: the block's entry
        addne   r3, r3, #1
        addne   r3, TextStart, r3, lsl #BOOK_INDEX_BLOCK_BITS
        mov     r0, ReadingPosition
.Lnext_chapter:
        bl      SkipLine
        beq     MainLoop                        @ no chapter ahead: stay
        cmp     r0, r3
        bhs     .Lbehind_block
        ldrb    r1, [r0]
        cmp     r1, #CHAR_CHAPTER_MARK
        bne     .Lnext_chapter
        mov     ReadingPosition, r0
        b       MainLoop
.Lbehind_block:
        ldr     r1, [r2, #4]
        cmn     r1, #1
        addne   ReadingPosition, TextStart, r1  @ none behind it: stay
        b       MainLoop

@ SkipLine(r0): r0 just past the next CR, flags "ne"; or "eq" with r0 past
@ the NUL when the text ends first.
SkipLine:
        ldrb    r1, [r0], #1
        cmp     r1, #0
        cmpne   r1, #CHAR_CR
        bne     SkipLine
        cmp     r1, #0
        bx      lr

@ Start: the nearest chapter line before ReadingPosition, or TextStart. A
@ chapter mark at TextStart itself gives TextStart either way. With a book
@ index the walk back ends at the start of the block that holds
@ ReadingPosition; the index names the chapter line before that. At
@ TextStart there is nothing to look up, and an empty text has no block.
MovePreviousChapter:
        mov     r2, TextStart                   @ r2: where the walk ends
        mov     r3, TextStart                   @ r3: the move's end there
        ldr     r1, =BookIndexTable
        ldr     r1, [r1]
        cmp     r1, #0
        cmpne   ReadingPosition, TextStart
        subne   r0, ReadingPosition, TextStart
        lsrne   r0, r0, #BOOK_INDEX_BLOCK_BITS
        ldrne   r3, [r1, r0, lsl #3]
        addne   r3, TextStart, r3
        addne   r2, TextStart, r0, lsl #BOOK_INDEX_BLOCK_BITS
.Lprevious_chapter:
        cmp     ReadingPosition, r2
        movls   ReadingPosition, r3
        bls     MainLoop
        sub     ReadingPosition, ReadingPosition, #1
        ldrb    r0, [ReadingPosition]
        cmp     r0, #CHAR_CHAPTER_MARK
        bne     .Lprevious_chapter
        ldrb    r0, [ReadingPosition, #-1]
        cmp     r0, #CHAR_CR
        bne     .Lprevious_chapter
        b       MainLoop

@ StepBackLines(r2 = count): ReadingPosition moves back byte by byte,
@ counting each byte before it that is a CR, to the r2-th line start
@ before it or to TextStart.
StepBackLines:
        cmp     ReadingPosition, TextStart
        movls   ReadingPosition, TextStart
        bxls    lr
        sub     ReadingPosition, ReadingPosition, #1
        ldrb    r0, [ReadingPosition, #-1]
        cmp     r0, #CHAR_CR
        bne     StepBackLines
        subs    r2, r2, #1
        bne     StepBackLines
        bx      lr

@ ---------------------------------------------------------------------------
@ DrawPage: 13 lines from ReadingPosition into the back page, show it at
@ the vertical blank, clear the other page, save the position. r11 = 1 when
@ it waited for a vertical blank to show the page (the main loop then takes
@ that frame's key sample at once), 0 when the draw ended inside one.
@ ---------------------------------------------------------------------------
DrawPage:
        push    {lr}
        mov     r0, ReadingPosition
        mov     r5, BackPage                    @ r5: the line origin, until NextPageStart is known
        mov     r11, #LINES_PER_PAGE
.Lline:
        mov     r1, r5
        mov     lr, pc
        ldr     pc, LineDrawer
        add     r5, r5, #LINE_BYTES
        subs    r11, r11, #1
        bne     .Lline
        @ A page that reaches the end of the text has no next page: the page
        @ keys then stay where they are.
        ldrb    r1, [r0]
        cmp     r1, #0
        moveq   r0, ReadingPosition
        mov     NextPageStart, r0
        CALL_EXTENSION READER_HOOK_PAGE_DRAWN
        @ The screen reads the page line by line: a flip while it draws
        @ lines 0 to 159 would show the old page above and the new one
        @ below for a frame. Inside the vertical blank the flip is safe at
        @ once (not on its last line, which runs into line 0); otherwise it
        @ waits for the next one, which shows the new page whole no later
        @ than a flip at once would have shown it whole.
        ldrh    r0, [IoBase, #REG_VCOUNT]
        sub     r0, r0, #VCOUNT_VBLANK_FIRST
        cmp     r0, #(VCOUNT_LAST - VCOUNT_VBLANK_FIRST)
        movlo   r11, #0
        movhs   r11, #1
        swihs   SWI_VBLANK_INTR_WAIT
        ldrh    r0, [IoBase, #REG_DISPCNT]
        eor     r0, r0, #DISPCNT_PAGE1
        strh    r0, [IoBase, #REG_DISPCNT]
        eor     BackPage, BackPage, #PAGE_DISTANCE
        mov     r1, BackPage
        bl      ClearPage
        bl      SavePosition
        pop     {pc}

@ DrawLine(r0 = position, r1 = line origin) -> r0 = position after the line.
@ Lines end at CR, which is consumed, or at the text's NUL, which is not,
@ so that every line after the end of the text is blank. Glyph columns are
@ gathered in pairs (r3 waits for its right neighbour) and written as one
@ halfword per row; the back page is blank, so a last odd column goes out
@ with a blank neighbour. Nothing is drawn from x = 240 on. Codes below 32
@ other than CR are 12 blank columns.
@ The state registers are saved, and r4-r11 serve as plain registers here.
@ DrawLineTo takes the clip address in r2: a line drawn from x > 0 still
@ ends at the screen's edge.
DrawLine:
        add     r2, r1, #SCREEN_WIDTH           @ clip address
DrawLineTo:
        DRAW_LINE_GLYPHS
.Lline_end:
        cmp     r3, #0
        adrne   r12, BlankColumn
        blne    WritePair
        pop     {r4-r11, pc}

@ WritePair: column r3 at r1 and column r12 right of it, one halfword per
@ row, unless r1 has reached the clip address r2. Then r1 moves two pixels
@ on and no column waits. Uses r5 = 0x00FF00FF and r6-r9.
WritePair:
        cmp     r1, r2
        bhs     .Lpair_done
        .irp    rows, 0, 4, 8
        ldr     r6, [r3, #\rows]                @ left column, four rows
        ldr     r7, [r12, #\rows]               @ right column, four rows
        and     r8, r6, r5                      @ left rows 0 and 2 of the four
        and     r9, r7, r5
        orr     r8, r8, r9, lsl #8              @ halfwords of rows 0 and 2
        and     r6, r5, r6, lsr #8              @ left rows 1 and 3
        bic     r7, r7, r5
        orr     r6, r6, r7                      @ halfwords of rows 1 and 3
        strh    r8, [r1], #SCREEN_WIDTH
        strh    r6, [r1], #SCREEN_WIDTH
        lsr     r8, r8, #16
        lsr     r6, r6, #16
        strh    r8, [r1], #SCREEN_WIDTH
        strh    r6, [r1], #SCREEN_WIDTH
        .endr
        sub     r1, r1, #LINE_BYTES
.Lpair_done:
        add     r1, r1, #2
        mov     r3, #0
        bx      lr

        .ltorg
        .balign 4
@ The book index's block table, or 0 while the book has none; set once by
@ FindBookIndex.
BookIndexTable:
        .word   0
@ The reader extension's code in work RAM, or 0 while the book has none;
@ set once by LoadExtension.
ExtensionCode:
        .word   0
@ What DrawPage draws each line with: DrawLine, or the reader extension's
@ draw-line hook once its start hook has set it.
LineDrawer:
        .word   DrawLine
BlankColumn:
        .space  GLYPH_ROWS
IwramCodeEnd:
