/*
 * The console as the reader uses it: registers, memory areas, BIOS calls
 * and the cartridge header. Facts of the hardware only; where the reader
 * puts its own things is reader/reader_layout.h.
 *
 * Plain macros, so that the ARM assembly (through the C preprocessor) and the
 * host-side code read the same numbers. The program never names a raw
 * address; it names these.
 *
 * Notes on the hardware:
 * - VRAM takes 16- and 32-bit writes; an 8-bit write stores its byte into
 *   both halves of the halfword, so pixels are written a halfword at a time.
 * - Save memory (SRAM) has an 8-bit bus: read and write it one byte at a time.
 * - BIOS calls from ARM state carry the call number in bits 16-23 of the swi
 *   comment (swi 0x050000); "swi 0x05" in ARM state is call 0, a soft reset.
 * - CpuFastSet takes a word-aligned source and a count that is a multiple of
 *   eight words.
 */
#ifndef READER_PROGRAM_GBA_HW_H
#define READER_PROGRAM_GBA_HW_H

/* clang-format off */
/* ---- Memory areas ------------------------------------------------------ */
#define EWRAM_BASE          0x02000000  /* external work RAM, 256 KB; multiboot images land here */
#define EWRAM_BYTES         0x00040000
#define IWRAM_BASE          0x03000000  /* internal work RAM, 32 KB, 32-bit bus, no wait states */
#define IWRAM_BYTES         0x00008000
#define REG_BASE            0x04000000  /* I/O registers */
#define PALETTE_RAM         0x05000000  /* background palette, BGR555 */
#define VRAM_BASE           0x06000000
#define ROM_BASE            0x08000000  /* cartridge ROM, read in place */
#define ROM_BYTES           0x02000000  /* 32 MiB at most */
#define SRAM_BASE           0x0E000000  /* cartridge save memory, 8-bit bus */

/* ---- I/O registers, as offsets from REG_BASE (16 bits each) ----------- */
#define REG_DISPCNT         0x000       /* display control */
#define REG_DISPSTAT        0x004       /* display status */
#define REG_VCOUNT          0x006       /* the line being drawn: 0-159 on screen, 160-227 the vertical blank */
#define REG_KEYINPUT        0x130       /* keys, 0 while held */
#define REG_IE              0x200       /* interrupt enable; a 32-bit read gives IE low, IF high */
#define REG_WAITCNT         0x204       /* cartridge bus timing and prefetch */
#define REG_IF              0x202       /* interrupt request; writing 1 acknowledges */
#define REG_IME             0x208       /* interrupt master enable */

#define DISPCNT_MODE4       0x0004      /* 240 x 160, 8-bit palette indices, two pages */
#define DISPCNT_PAGE1       0x0010      /* show page 1 (0x0600A000) instead of page 0 */
#define DISPCNT_BG2         0x0400      /* background 2 on */
#define DISPSTAT_VBLANK_IRQ 0x0008      /* request an interrupt at each vertical blank */
#define VCOUNT_VBLANK_FIRST 160         /* the first line of the vertical blank */
#define VCOUNT_LAST         227         /* the last line; line 0 follows */
#define IRQ_VBLANK          0x0001
#define CPSR_IRQ_DISABLE    0x80        /* the processor's interrupt-disable bit */

/* WAITCNT as nearly every commercial cartridge sets it: ROM (wait state 0)
 * at 3 wait cycles for a random access and 1 for the next in sequence
 * (instead of 4 and 2 after power-on), the prefetch buffer on, SRAM at 8
 * wait cycles (the slowest); wait states 1 and 2, which the reader does
 * not use, at 4,4 and 8,8. */
#define WAITCNT_CARTRIDGE   0x4317

/* KEYINPUT bits */
#define KEY_A               0x0001
#define KEY_B               0x0002
#define KEY_SELECT          0x0004
#define KEY_START           0x0008
#define KEY_RIGHT           0x0010
#define KEY_LEFT            0x0020
#define KEY_UP              0x0040
#define KEY_DOWN            0x0080
#define KEY_R               0x0100
#define KEY_L               0x0200

/* ---- BIOS ---------------------------------------------------------------- */
#define BIOS_IRQ_FLAGS      0x03007FF8  /* 16 bits: set by the handler, awaited by VBlankIntrWait */
#define BIOS_IRQ_VECTOR     0x03007FFC  /* 32 bits: address of the interrupt handler */
/* Internal work RAM repeats every 32 KB, so the two BIOS words are also
 * found just below the I/O base; the reader reaches them from REG_BASE. */
#define BIOS_IRQ_FLAGS_FROM_REG_BASE   (-8)
#define BIOS_IRQ_VECTOR_FROM_REG_BASE  (-4)

/* swi comments for ARM state */
#define SWI_CPU_FAST_SET        0x0C0000  /* r0 source, r1 destination, r2 word count (+fill flag) */
#define SWI_LZ77_UNCOMP_WRAM    0x110000  /* r0 stream with header, r1 destination */
#define SWI_VBLANK_INTR_WAIT    0x050000  /* halts until the vertical-blank flag is set */
#define CPU_FAST_SET_FILL       0x01000000 /* repeat the one source word */

/* ---- Screen: mode 4 ------------------------------------------------------ */
#define SCREEN_WIDTH        240
#define SCREEN_HEIGHT       160
#define PAGE_BYTES          (SCREEN_WIDTH * SCREEN_HEIGHT)   /* 38400 */
#define PAGE_WORDS          (PAGE_BYTES / 4)                 /* 9600 */
#define PAGE0               VRAM_BASE
#define PAGE1               (VRAM_BASE + 0xA000)
#define PAGE_DISTANCE       0xA000      /* page 0 xor this is page 1 */

/* ---- The processor ------------------------------------------------------ */
/* An ARM "B to" placed at "from" (both byte addresses): the word distance
 * from the branch's own address + 8, in the low 24 bits. */
#define ARM_BRANCH(from, to) (0xEA000000 | ((((to) - (from) - 8) >> 2) & 0x00FFFFFF))

/* ---- Cartridge header, as the BIOS reads it (offsets in the ROM) ------- */
#define HEADER_ROM_ENTRY    0x0000      /* ARM branch to the program, taken from the cartridge */
#define HEADER_LOGO         0x0004      /* the boot logo, compared by the BIOS */
#define HEADER_LOGO_BYTES   156
#define HEADER_TITLE        0x00A0      /* 12 ASCII bytes */
#define HEADER_GAME_CODE    0x00AC      /* 4 ASCII bytes */
#define HEADER_MAKER_CODE   0x00B0      /* 2 ASCII bytes */
#define HEADER_FIXED_VALUE  0x00B2      /* must be HEADER_FIXED_BYTE */
#define HEADER_FIXED_BYTE   0x96
#define HEADER_UNIT_CODE    0x00B3
#define HEADER_DEVICE_TYPE  0x00B4
#define HEADER_COMPLEMENT   0x00BD      /* checks the bytes from HEADER_TITLE up to it */
#define HEADER_RAM_ENTRY    0x00C0      /* ARM branch taken after a multiboot transfer */
/* clang-format on */

#endif
