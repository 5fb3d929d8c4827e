/* The reader's code occupies the image from offset 0x00EC on: linked at
 * the cartridge address of that offset, entry first. */
ENTRY(ReaderStart)

SECTIONS
{
  . = 0x080000EC;
  .text : { *(.text) }
  /DISCARD/ : { *(.ARM.attributes) *(.comment) *(.note*) }
}
