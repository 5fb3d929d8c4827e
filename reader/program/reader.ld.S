/* The reader's code, placed as the image and the console need it. Run
 * through the C preprocessor with reader/reader_layout.h.
 *
 * .text (reader.S) runs in place: linked at the cartridge address of image
 * offset IMAGE_CODE, entry first. .iwram (reader_iwram.S) runs from internal
 * work RAM: linked at READER_IWRAM_CODE, its bytes stored right behind
 * .text, where start-up copies them from (IwramCodeImage). */
#include "reader/reader_layout.h"

ENTRY(ReaderStart)

SECTIONS
{
  . = IMAGE_CODE_ADDRESS;
  .text : { *(.text) }
  .iwram READER_IWRAM_CODE : AT(LOADADDR(.text) + SIZEOF(.text)) { *(.iwram) }
  /DISCARD/ : { *(.ARM.attributes) *(.comment) *(.note*) }
}

ASSERT(ReaderStart == IMAGE_CODE_ADDRESS, "ReaderStart must be the first instruction of the code")
ASSERT(LOADADDR(.iwram) == IwramCodeImage, "the work RAM part must be stored where start-up copies it from")
ASSERT(ADDR(.iwram) + SIZEOF(.iwram) <= READER_EXTENSION_IWRAM, "the work RAM part runs into the reader extension's")
ASSERT(LOADADDR(.iwram) + SIZEOF(.iwram) <= ROM_BASE + IMAGE_SAVE_TYPE_ID, "the code does not fit into the image")
