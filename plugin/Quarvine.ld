/* Quarvine.dll's sections, in place of ld's default script. Each section
   fills whole 512-byte blocks of the file, so the DLL has as few as ld
   allows:
   - .text: the code, then the read-only data, which share its blocks and
     stay read-only; the import libraries' jump stubs are left out, as the
     module calls Windows through the import address table;
   - .data, which stays empty, and .bss: the module's data starts as zeros
     and takes no room in the file;
   - .edata and .idata: ld fills in the export and import directories only
     for sections of these names;
   - .rsrc: the version resource; .reloc: the relocations, for ASLR. */
SECTIONS
{
  .text __image_base__ + __section_alignment__ :
  {
    *(EXCLUDE_FILE (*.a:*) .text)
    *(.rdata)
  }
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  .edata BLOCK(__section_alignment__) :
  {
    *(.edata)
  }
  .idata BLOCK(__section_alignment__) :
  {
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    /* The import list ends with an empty entry. */
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(SORT(.rsrc$*)))
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
  /DISCARD/ :
  {
    *(.text)
    *(.drectve)
  }
}
