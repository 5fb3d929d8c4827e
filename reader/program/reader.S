@ The reader program: start-up, the main loop with its six moves, the page
@ renderer, position saving and the interrupt handler. ARM state, no C
@ library. The bytes are linked for image offset 0x00EC and run unchanged
@ from cartridge ROM or from work RAM after a multiboot transfer: data is
@ found through the PointerTable, which is read PC-relatively, and every
@ branch within the image is relative.
@
@ Start-up copies the part from IwramCodeStart on (drawing, keys, saving)
@ into internal work RAM behind the glyph strip and runs the main loop
@ there: work RAM has a 32-bit bus without wait states, so a page turn fits
@ into one frame even from the cartridge. Code in work RAM reaches the
@ image only through registers that start-up set, never by address.
@
@ Registers that hold the reader state for the whole run:
@   r4  ReadingPosition   address of the first character of the top line
@   r5  NextPageStart     set by DrawPage
@   r6  previous key sample
@   r7  back page         PAGE0 or PAGE1, the page not shown
@   r8  TextStart
@   r9  REG_BASE
@   r10 PointerTable      in the image, rebased when run from RAM
@ Routines may change r0-r3, r11 and r12 unless they say otherwise.

#include "gba_hw.h"

        .syntax unified
        .arm
        .text

        .global ReaderStart, InitSaveBlock, MainLoopSetup, IrqHandler
        .global SavePosition, ClearPage, CheckSavedPosition, MainLoop
        .global DrawPage, DrawLine, WritePair, StepBackLines, SampleKeys
        .global IwramCodeStart, IwramCodeEnd

        @ The table sits just before the code, at a fixed distance.
        .equ PointerTable, ReaderStart - (IMAGE_CODE - IMAGE_POINTER_TABLE)

@ Where the routines of the work-RAM part run, and how the part that runs
@ in place calls them.
        .macro IN_IWRAM routine
        .equ    \routine\()InIwram, READER_IWRAM_CODE + (\routine - IwramCodeStart)
        .endm
        IN_IWRAM SavePosition
        IN_IWRAM ClearPage
        IN_IWRAM CheckSavedPosition
        IN_IWRAM MainLoop
        .equ    IWRAM_CODE_WORDS, ((IwramCodeEnd - IwramCodeStart) + 31) / 32 * 8

        .macro CALL_IWRAM routine
        mov     lr, pc
        ldr     pc, =\routine\()InIwram
        .endm

@ ---------------------------------------------------------------------------
@ ReaderStart: entered from both entry branches of the image; never returns.
@ ---------------------------------------------------------------------------
ReaderStart:
        @ 1. Running below the cartridge's addresses means a multiboot image
        @ in work RAM: point the nine table entries there.
        sub     r0, pc, #8                      @ our own address
        cmp     r0, #ROM_BASE
        bhs     .Lstack
        ldr     r0, =EWRAM_POINTER_TABLE_TOP_BYTE
        mov     r1, #(EWRAM_BASE >> 24)
        mov     r2, #POINTER_TABLE_ENTRIES
.Lrebase:
        strb    r1, [r0], #4
        subs    r2, r2, #1
        bne     .Lrebase
.Lstack:
        @ 2. Stack.
        ldr     sp, =STACK_TOP
        @ 3. Display: mode 4, page 1 shown, background 2 on.
        mov     r9, #REG_BASE
        ldr     r0, =(DISPCNT_MODE4 | DISPCNT_PAGE1 | DISPCNT_BG2)
        strh    r0, [r9, #REG_DISPCNT]
        adr     r10, PointerTable
        @ 4. Palette: colours 0 to 79.
        ldr     r0, [r10, #PT_PALETTE]
        mov     r1, #PALETTE_RAM
        mov     r2, #PALETTE_WORDS
        swi     SWI_CPU_FAST_SET
        @ 5. Font into internal work RAM, and the fast code behind it.
        ldr     r0, [r10, #PT_FONT]
        mov     r1, #GLYPH_STRIP
        swi     SWI_LZ77_UNCOMP_WRAM
        adr     r0, IwramCodeStart
        ldr     r1, =READER_IWRAM_CODE
        mov     r2, #IWRAM_CODE_WORDS
        swi     SWI_CPU_FAST_SET
        @ 6. Both pages to colour 0.
        mov     r1, #PAGE0
        CALL_IWRAM ClearPage
        ldr     r1, =PAGE1
        CALL_IWRAM ClearPage
        @ 7. Vertical-blank interrupt, the only one.
        ldr     r0, [r10, #PT_IRQ_HANDLER]
        str     r0, [r9, #BIOS_IRQ_VECTOR_FROM_REG_BASE]
        mov     r0, #DISPSTAT_VBLANK_IRQ
        strh    r0, [r9, #REG_DISPSTAT]
        mov     r0, #IRQ_VBLANK
        add     r1, r9, #REG_IE
        strh    r0, [r1]                        @ IE: vertical blank
        strh    r0, [r1, #(REG_IME - REG_IE)]   @ IME = 1
        mrs     r0, cpsr
        bic     r0, r0, #CPSR_IRQ_DISABLE
        msr     cpsr_c, r0
        @ 8. Reading position: a signed SaveBlock keeps it, anything else
        @ is taken over.
        ldr     r8, [r10, #PT_TEXT_START]
        ldr     r0, [r10, #PT_SAVE_SIGNATURE]
        mov     r1, #SRAM_BASE
        mov     r2, #0
.Lcompare:
        ldrb    r3, [r0, r2]
        ldrb    r12, [r1, r2]
        cmp     r3, r12
        bne     InitSaveBlock
        add     r2, r2, #1
        cmp     r2, #SAVE_SIGNATURE_BYTES
        blo     .Lcompare
        add     r1, r1, #(SAVE_POSITION + SAVE_POSITION_BYTES)
        mov     r2, #SAVE_POSITION_BYTES
        mov     r4, #0
.Loffset:                                       @ little-endian, top byte first
        ldrb    r3, [r1, #-1]!
        orr     r4, r3, r4, lsl #8
        subs    r2, r2, #1
        bne     .Loffset
        add     r4, r8, r4
        CALL_IWRAM CheckSavedPosition
        b       MainLoopSetup

@ InitSaveBlock: first boot (or foreign save data): start at TextStart and
@ sign the SaveBlock with offset 0.
InitSaveBlock:
        mov     r4, r8
        ldr     r0, [r10, #PT_SAVE_SIGNATURE]
        mov     r1, #SRAM_BASE
        mov     r2, #0
.Lsign:
        ldrb    r3, [r0, r2]
        strb    r3, [r1, r2]
        add     r2, r2, #1
        cmp     r2, #SAVE_SIGNATURE_BYTES
        blo     .Lsign
        CALL_IWRAM SavePosition
        ldr     pc, [r10, #PT_MAIN_LOOP_SETUP]

@ 9. MainLoopSetup: no key counts as released yet, page 0 is the back page.
MainLoopSetup:
        mov     r6, #0
        mov     r7, #PAGE0
        ldr     pc, =MainLoopInIwram

@ IrqHandler: called by the BIOS dispatcher in IRQ mode; uses r0-r2 only.
IrqHandler:
        mov     r2, #REG_BASE
        add     r0, r2, #REG_IE
        ldr     r1, [r0]                        @ IE low, IF high
        and     r1, r1, r1, lsr #16             @ IE AND IF
        strh    r1, [r0, #(REG_IF - REG_IE)]    @ acknowledge exactly those
        strh    r1, [r2, #BIOS_IRQ_FLAGS_FROM_REG_BASE]
        bx      lr

        .ltorg

@ ===========================================================================
@ Copied to READER_IWRAM_CODE at start-up and run from there.
@ ===========================================================================
        .balign 4
IwramCodeStart:

@ SavePosition: save bytes 8 to 11 = ReadingPosition - TextStart, lowest
@ byte first, one byte at a time.
SavePosition:
        sub     r0, r4, r8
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
        ldr     r0, [r10, #PT_FILL_WORD]
        ldr     r2, =(CPU_FAST_SET_FILL | PAGE_WORDS)
        swi     SWI_CPU_FAST_SET
        bx      lr

@ CheckSavedPosition: r4 = TextStart + the saved offset. An offset at or
@ beyond the text's NUL starts the book at TextStart; one in the middle of a
@ line starts at that line's start. So that a big book still starts at once,
@ the blocks of sixteen bytes that lie wholly before r4 are searched for a
@ NUL a block at a time, the rest byte by byte up to r4. A position inside
@ the text is thus checked without reading past the NUL; only for one beyond
@ it may the rest of the NUL's block be read, whose values never matter.
@ Also changes r5 and r6.
CheckSavedPosition:
        cmp     r4, r8
        blo     .Lnot_in_text                   @ the offset wrapped round
        mov     r0, r8
        ldr     r6, =0x01010101
        sub     r11, r4, #15                    @ a block from below here ends before r4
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
        beq     .Lnot_in_text                   @ a NUL before r4 or at it
        cmp     r0, r4
        bls     .Lbytes                         @ until the byte at r4 is read
        add     r4, r4, #1                      @ in the text: back to the start of r4's line
        mov     r2, #1
        b       StepBackLines
.Lnot_in_text:
        mov     r4, r8
        bx      lr

@ ---------------------------------------------------------------------------
@ MainLoop: draw, then wait for a key that has just been pressed and move.
@ ---------------------------------------------------------------------------
MainLoop:
        bl      DrawPage
.Lwait:
        swi     SWI_VBLANK_INTR_WAIT
SampleKeys:                                     @ once per frame, after the vertical blank
        add     r0, r9, #REG_KEYINPUT
        ldrh    r0, [r0]
        bic     r1, r6, r0                      @ KeyEdge: held now, released before
        mov     r6, r0
        tst     r1, #KEY_DOWN
        bne     MoveLineForward
        mov     r2, #1
        tst     r1, #KEY_UP
        bne     MoveLinesBack
        ldr     r0, =(KEY_R | KEY_L | KEY_A)
        tst     r1, r0
        movne   r4, r5                          @ next page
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
        mov     r0, r4
        bl      SkipLine
        beq     MainLoop                        @ the last line: stay
        ldrb    r1, [r0]
        cmp     r1, #0
        movne   r4, r0
        b       MainLoop

@ Up (r2 = 1) and B (r2 = 13).
MoveLinesBack:
        bl      StepBackLines
        b       MainLoop

@ Select: the nearest line after P that starts with the chapter mark.
MoveNextChapter:
        mov     r0, r4
.Lnext_chapter:
        bl      SkipLine
        beq     MainLoop                        @ no chapter ahead: stay
        ldrb    r1, [r0]
        cmp     r1, #CHAR_CHAPTER_MARK
        bne     .Lnext_chapter
        mov     r4, r0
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

@ Start: the nearest chapter line before P, or TextStart. A chapter mark
@ at TextStart itself gives TextStart either way.
MovePreviousChapter:
        cmp     r4, r8
        movls   r4, r8
        bls     MainLoop
        sub     r4, r4, #1
        ldrb    r0, [r4]
        cmp     r0, #CHAR_CHAPTER_MARK
        bne     MovePreviousChapter
        ldrb    r0, [r4, #-1]
        cmp     r0, #CHAR_CR
        bne     MovePreviousChapter
        b       MainLoop

@ StepBackLines(r2 = count): P moves back byte by byte, counting each byte
@ before it that is a CR, to the r2-th line start before P or to TextStart.
StepBackLines:
        cmp     r4, r8
        movls   r4, r8
        bxls    lr
        sub     r4, r4, #1
        ldrb    r0, [r4, #-1]
        cmp     r0, #CHAR_CR
        bne     StepBackLines
        subs    r2, r2, #1
        bne     StepBackLines
        bx      lr

@ ---------------------------------------------------------------------------
@ DrawPage: 13 lines from ReadingPosition into the back page, show it,
@ clear the other page, save the position.
@ ---------------------------------------------------------------------------
DrawPage:
        push    {lr}
        mov     r0, r4
        mov     r5, r7                          @ line origin
        mov     r11, #LINES_PER_PAGE
.Lline:
        mov     r1, r5
        bl      DrawLine
        add     r5, r5, #LINE_BYTES
        subs    r11, r11, #1
        bne     .Lline
        @ A page that reaches the end of the text has no next page: the page
        @ keys then stay where they are.
        ldrb    r1, [r0]
        cmp     r1, #0
        moveq   r0, r4
        mov     r5, r0                          @ NextPageStart
        ldrh    r0, [r9, #REG_DISPCNT]
        eor     r0, r0, #DISPCNT_PAGE1
        strh    r0, [r9, #REG_DISPCNT]
        eor     r7, r7, #PAGE_DISTANCE
        mov     r1, r7
        bl      ClearPage
        pop     {lr}
        b       SavePosition

@ DrawLine(r0 = position, r1 = line origin) -> r0 = position after the line.
@ Lines end at CR, which is consumed, or at the text's NUL, which is not,
@ so that every line after the end of the text is blank. Glyph columns are
@ gathered in pairs (r3 waits for its right neighbour) and written as one
@ halfword per row; the back page is blank, so a last odd column goes out
@ with a blank neighbour. Nothing is drawn from x = 240 on. Codes below 32
@ other than CR are 12 blank columns.
DrawLine:
        push    {r4-r11, lr}
        add     r2, r1, #SCREEN_WIDTH           @ clip address
        mov     r3, #0                          @ no column waiting
        ldr     r5, =0x00FF00FF
.Lglyph:
        ldrb    r6, [r0]
        cmp     r6, #0
        beq     .Lline_end
        add     r0, r0, #1
        cmp     r6, #CHAR_CR
        beq     .Lline_end
        subs    r6, r6, #FIRST_GLYPH_CODE
        blo     .Lcontrol_code
        ldr     r7, [r10, #PT_CHAR_WIDTHS]
        ldrb    r4, [r7, r6]                    @ r4 = columns left
        ldr     r7, [r10, #PT_GLYPH_COLUMN_OFFSETS]
        add     r7, r7, r6, lsl #1
        ldrh    r6, [r7]
        add     r6, r6, r6, lsl #1
        mov     r12, #GLYPH_STRIP
        add     r12, r12, r6, lsl #2            @ r12 = column, 12 bytes
        mov     r11, #GLYPH_ROWS                @ r11 = step to the next column
        b       .Lcolumn
.Lcontrol_code:
        adr     r12, BlankColumn
        mov     r11, #0
        mov     r4, #CONTROL_CODE_COLUMNS
.Lcolumn:
        cmp     r3, #0
        moveq   r3, r12
        blne    WritePair
        add     r12, r12, r11
        subs    r4, r4, #1
        bne     .Lcolumn
        b       .Lglyph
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
BlankColumn:
        .space  GLYPH_ROWS
IwramCodeEnd:
