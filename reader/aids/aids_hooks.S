@ The reading aids' hooks: the first words of the reader extension, which
@ the reader calls at fixed offsets (reader/reader_layout.h), and the two
@ that turn the reader's registers into C calls of reading_aids.c.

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

@ r6: the code in the block, its size and the data's just before it;
@ r11: the index.
StartHook:
        ldr     r0, [r6, #-8]                   @ C
        ldr     r1, [r6, #-4]                   @ D
        add     r0, r6, r0                      @ the data
        mov     r2, r11
        b       AidsStart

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
