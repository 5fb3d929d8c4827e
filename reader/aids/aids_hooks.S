@ The reader extension's hooks: its first words, which the reader calls at
@ fixed offsets (reader/reader_layout.h), and the two that turn the
@ reader's registers into C calls. One extension serves the reading aids
@ (reading_aids.c) and wide text (wide_font.c, wide_line.S); each part's
@ start looks at the book index's bits and its own data.

#include "reader/reader_layout.h"
#include "reader/aids/aids_calls.h"

        .section .hooks, "ax", %progbits
        .syntax unified
        .arm
        .global AidsHooks

AidsHooks:
        b       StartHook                       @ READER_HOOK_START
        b       KeysHook                        @ READER_HOOK_KEYS
        b       AidsPageDrawn                   @ READER_HOOK_PAGE_DRAWN
        b       WideDrawLine                    @ READER_HOOK_DRAW_LINE

@ r6: the code in the block, its size and the data's just before it;
@ r11: the index. The wide font follows the block's checksum.
StartHook:
        ldr     r0, [r6, #-8]                   @ C
        ldr     r1, [r6, #-4]                   @ D
        add     r0, r6, r0                      @ the data
        mov     r2, r11
        push    {r0, r1, r11, lr}
        bl      AidsStart
        pop     {r0, r1, r2, lr}
        add     r0, r0, r1
        add     r0, r0, #4                      @ behind the checksum
        mov     r1, r2
        b       WideStart

@ r1: KeyEdge. Frames without a key cost three instructions.
KeysHook:
        cmp     r1, #0
        bxeq    lr
        push    {r1, lr}
        mov     r0, r1
        bl      AidsKeys
        pop     {r1, lr}
        cmp     r0, #AIDS_KEYS_DRAW
        beq     MainLoop
        cmp     r0, #AIDS_KEYS_DONE
        beq     WaitForKeys
        bx      lr
