@ The reader program, the part that runs in place: start-up, the first-boot
@ set-up of the SaveBlock and the interrupt handler. ARM state, no C
@ library. The bytes are linked for image offset IMAGE_CODE and run
@ unchanged from cartridge ROM or from work RAM after a multiboot transfer:
@ data is found through the PointerTable, which is read PC-relatively, and
@ every branch within the image is relative.
@
@ Start-up copies reader_iwram.S (drawing, keys, saving) into internal work
@ RAM behind the glyph strip and runs the main loop there: work RAM has a
@ 32-bit bus without wait states, so a page turn fits into one frame even
@ from the cartridge. That part is linked at its work RAM address
@ (reader.ld.S) and reaches the image only through the state registers.

#include "reader/reader_layout.h"
#include "reader/program/reader_state.inc"

        .syntax unified
        .arm
        .text

        .global ReaderStart, InitSaveBlock, MainLoopSetup, IrqHandler, IwramCodeImage

        @ The table sits just before the code, at a fixed distance.
        .equ PointerTable, ReaderStart - (IMAGE_CODE - IMAGE_POINTER_TABLE)

        @ reader_iwram.S is copied in whole blocks of eight words.
        .equ    IWRAM_CODE_WORDS, ((IwramCodeEnd - IwramCodeStart) + 31) / 32 * 8

        @ A call from here into work RAM: its address is absolute, but the
        @ same there whether the image runs from the cartridge or from RAM.
        .macro CALL_IWRAM routine
        mov     lr, pc
        ldr     pc, =\routine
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
        @ 3. Display: mode 4, page 1 shown, background 2 on. The cartridge
        @ bus as commercial cartridges set it (gba_hw.h): flash cartridges
        @ are built to run those, so the timing holds on them too.
        mov     IoBase, #REG_BASE
        ldr     r0, =WAITCNT_CARTRIDGE
        add     r1, IoBase, #REG_WAITCNT
        strh    r0, [r1]
        ldr     r0, =(DISPCNT_MODE4 | DISPCNT_PAGE1 | DISPCNT_BG2)
        strh    r0, [IoBase, #REG_DISPCNT]
        adr     Pointers, PointerTable
        @ 4. Palette: colours 0 to 79.
        ldr     r0, [Pointers, #PT_PALETTE]
        mov     r1, #PALETTE_RAM
        mov     r2, #PALETTE_WORDS
        swi     SWI_CPU_FAST_SET
        @ 5. Font into internal work RAM, and the fast code behind it.
        ldr     r0, [Pointers, #PT_FONT]
        mov     r1, #GLYPH_STRIP
        swi     SWI_LZ77_UNCOMP_WRAM
        adr     r0, IwramCodeImage
        ldr     r1, =READER_IWRAM_CODE
        mov     r2, #IWRAM_CODE_WORDS
        swi     SWI_CPU_FAST_SET
        @ 6. Both pages to colour 0.
        mov     r1, #PAGE0
        CALL_IWRAM ClearPage
        ldr     r1, =PAGE1
        CALL_IWRAM ClearPage
        @ 7. Vertical-blank interrupt, the only one.
        ldr     r0, [Pointers, #PT_IRQ_HANDLER]
        str     r0, [IoBase, #BIOS_IRQ_VECTOR_FROM_REG_BASE]
        mov     r0, #DISPSTAT_VBLANK_IRQ
        strh    r0, [IoBase, #REG_DISPSTAT]
        mov     r0, #IRQ_VBLANK
        add     r1, IoBase, #REG_IE
        strh    r0, [r1]                        @ IE: vertical blank
        strh    r0, [r1, #(REG_IME - REG_IE)]   @ IME = 1
        mrs     r0, cpsr
        bic     r0, r0, #CPSR_IRQ_DISABLE
        msr     cpsr_c, r0
        @ 8. The book index, if the book has one; then the reading
        @ position: a signed SaveBlock keeps it, anything else is taken over.
        ldr     TextStart, [Pointers, #PT_TEXT_START]
        CALL_IWRAM FindBookIndex
        ldr     r0, [Pointers, #PT_SAVE_SIGNATURE]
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
        mov     ReadingPosition, #0
.Loffset:                                       @ little-endian, top byte first
        ldrb    r3, [r1, #-1]!
        orr     ReadingPosition, r3, ReadingPosition, lsl #8
        subs    r2, r2, #1
        bne     .Loffset
        add     ReadingPosition, TextStart, ReadingPosition
        CALL_IWRAM CheckSavedPosition
        b       MainLoopSetup

@ InitSaveBlock: first boot (or foreign save data): start at TextStart and
@ sign the SaveBlock with offset 0.
InitSaveBlock:
        mov     ReadingPosition, TextStart
        ldr     r0, [Pointers, #PT_SAVE_SIGNATURE]
        mov     r1, #SRAM_BASE
        mov     r2, #0
.Lsign:
        ldrb    r3, [r0, r2]
        strb    r3, [r1, r2]
        add     r2, r2, #1
        cmp     r2, #SAVE_SIGNATURE_BYTES
        blo     .Lsign
        CALL_IWRAM SavePosition
        @ Start-up goes on where the PointerTable's last entry says. The
        @ entry is part of the image's fixed table; taking it on every first
        @ boot keeps it true (an entry nothing used could point anywhere
        @ unnoticed), and the table is rebased, so the jump holds from the
        @ cartridge and from work RAM alike.
        ldr     pc, [Pointers, #PT_MAIN_LOOP_SETUP]

@ 9. MainLoopSetup: no key counts as released yet, page 0 is the back page.
MainLoopSetup:
        mov     PreviousKeys, #0
        mov     BackPage, #PAGE0
        ldr     pc, =MainLoop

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

@ The bytes of reader_iwram.S follow here in the image (reader.ld.S puts
@ them here); start-up copies them to READER_IWRAM_CODE.
        .balign 4
IwramCodeImage:

@ The work-RAM part is assembled with this file, so that its size is a
@ constant here for the copy above; its own section places it.
#include "reader/program/reader_iwram.S"
