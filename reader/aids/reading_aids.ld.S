/* The reading aids, linked to run at READER_EXTENSION_IWRAM, hooks first.
 * Everything is one section, variables included (as zeros), so that the
 * copy start-up makes of the code also gives them their first values. */
#include "reader/reader_layout.h"

ENTRY(AidsHooks)

SECTIONS
{
  . = READER_EXTENSION_IWRAM;
  .text : {
    *(.hooks) *(.text*) *(.rodata*) *(.data*) *(.bss*) *(COMMON)
    . = ALIGN(32);
  }
  /DISCARD/ : { *(.ARM.attributes) *(.comment) *(.note*) *(.ARM.exidx*) }
}

ASSERT(AidsHooks == READER_EXTENSION_IWRAM, "the hooks must come first")
ASSERT(SIZEOF(.text) <= READER_EXTENSION_CODE_LIMIT, "the reading aids do not fit the extension's room")
ASSERT(READER_EXTENSION_IWRAM + READER_EXTENSION_CODE_LIMIT <= READER_EXTENSION_IWRAM_END, "the extension's room runs into the stack")
