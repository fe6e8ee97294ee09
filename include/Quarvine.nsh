; Quarvine.nsh: the Quarvine plug-in's commands as macros.
;
;   Unicode true
;   !include "Quarvine.nsh"
;   ...
;   ${Quarvine.Init}
;   ${Quarvine.SetNewVersion} "2.1.0.5"
;   ${Quarvine.UploadUninstallStartStatistics} 1 'said "no"'
;
; Each macro takes exactly its command's arguments, in the same order, and
; calls the command with them; nothing else. A direct Quarvine:: call with an
; argument left out silently takes whatever the script pushed earlier; a
; macro with one left out does not compile. A text passes whole with double
; and single quotes in it; a backquote in it is written $\`.

!ifndef QUARVINE_NSH
!define QUARVINE_NSH

; Inserted by every macro rather than once here: "Unicode true" and "Target"
; may come after the !include, but never after the first command.
!macro _Quarvine.RequireX86Unicode
  !if ${NSIS_CHAR_SIZE} < 2
    !error "Quarvine.nsh: Quarvine needs a Unicode installer: put 'Unicode true' at the top of the script"
  !endif
  !if ${NSIS_PTR_SIZE} > 4
    !error "Quarvine.nsh: Quarvine is a 32-bit plug-in: build the installer for x86-unicode, not for amd64"
  !endif
!macroend

; Binds the plug-in to the installer; first, in the installer and the uninstaller.
!define Quarvine.Init "!insertmacro Quarvine.Init"
!macro Quarvine.Init
  !insertmacro _Quarvine.RequireX86Unicode
  Quarvine::Init
!macroend

; The installed version, sent with every later report ("" reads the registry).
!define Quarvine.SetCurrVersion "!insertmacro Quarvine.SetCurrVersion"
!macro Quarvine.SetCurrVersion Version
  !insertmacro _Quarvine.RequireX86Unicode
  Push `${Version}`
  Quarvine::SetCurrVersion
!macroend

; The version being installed, sent with every later report.
!define Quarvine.SetNewVersion "!insertmacro Quarvine.SetNewVersion"
!macro Quarvine.SetNewVersion Version
  !insertmacro _Quarvine.RequireX86Unicode
  Push `${Version}`
  Quarvine::SetNewVersion
!macroend

; Binds MBStatisticsUpload.dll in this folder: reports go through it from now on.
!define Quarvine.RefreshUploadStatistics "!insertmacro Quarvine.RefreshUploadStatistics"
!macro Quarvine.RefreshUploadStatistics Folder
  !insertmacro _Quarvine.RequireX86Unicode
  Push `${Folder}`
  Quarvine::RefreshUploadStatistics
!macroend

; Reports a plain event of the kind given.
!define Quarvine.UploadStatistics "!insertmacro Quarvine.UploadStatistics"
!macro Quarvine.UploadStatistics EventKind
  !insertmacro _Quarvine.RequireX86Unicode
  Push "${EventKind}"
  Quarvine::UploadStatistics
!macroend

; Reports the start of an uninstallation with a number and a text. The text
; is pushed first, so that the number ends on top, where the command takes it.
!define Quarvine.UploadUninstallStartStatistics "!insertmacro Quarvine.UploadUninstallStartStatistics"
!macro Quarvine.UploadUninstallStartStatistics Number Text
  !insertmacro _Quarvine.RequireX86Unicode
  Push `${Text}`
  Push "${Number}"
  Quarvine::UploadUninstallStartStatistics
!macroend

!endif
