; One call of a Quarvine.nsh macro, given as CALL, in an installer for the
; target TARGET. The script starts as an ANSI one, as it does by default in
; other builds of NSIS, and sets its target after the !include, as a script
; may. The file is included twice, as by a script whose own include files
; include it too.
Unicode false
!include "Quarvine.nsh"
!include "Quarvine.nsh"
Target ${TARGET}
RequestExecutionLevel user
OutFile "Call.exe"

Section
  ${CALL}
SectionEnd
