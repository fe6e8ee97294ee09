; An installer and its uninstaller that report to the statistics upload
; library through Quarvine. Unicode NSIS 3; Quarvine.dll in Plugins\x86-unicode,
; Quarvine.nsh in Include.
;
; The upload library MBStatisticsUpload.dll ships beside this installer,
; where Quarvine looks for it first; the installer copies it into the
; application's folder, where the uninstaller points Quarvine at it.

Unicode true
RequestExecutionLevel admin

; The commands as macros: a call with an argument left out does not compile.
!include "Quarvine.nsh"

!define APP_NAME "Vestrel"
!define APP_VERSION "2.1.0.5"
!define APP_KEY "Software\Marrowby Network\Vestrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestrel"

; Event codes are agreed with the upload library; Quarvine passes them on.
!define EVENT_INSTALL_STARTED 1
!define EVENT_INSTALL_FINISHED 2
!define EVENT_UNINSTALL_FINISHED 4
!define UNINSTALL_REASON_USER 1

Name "${APP_NAME} ${APP_VERSION}"
OutFile "${APP_NAME}Setup.exe"
InstallDir "$PROGRAMFILES\${APP_NAME}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  ; Init binds Quarvine to this installer and keeps it loaded.
  ${Quarvine.Init}

  ; An empty current version makes Quarvine read the installed one itself.
  ReadRegStr $0 HKLM "${APP_KEY}" "Version"
  ${Quarvine.SetCurrVersion} "$0"
  ${Quarvine.SetNewVersion} "${APP_VERSION}"
  ${Quarvine.UploadStatistics} ${EVENT_INSTALL_STARTED}

  SetOutPath "$INSTDIR"
  CopyFiles /SILENT "$EXEDIR\MBStatisticsUpload.dll" "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${APP_KEY}" "Version" "${APP_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'

  ; From now on report through the copy that stays with the application.
  ${Quarvine.RefreshUploadStatistics} "$INSTDIR"
  ${Quarvine.UploadStatistics} ${EVENT_INSTALL_FINISHED}
SectionEnd

Section "Uninstall"
  ${Quarvine.Init}
  ${Quarvine.SetCurrVersion} "${APP_VERSION}"
  ${Quarvine.SetNewVersion} ""
  ; The uninstaller runs from a temporary copy, away from the upload library.
  ${Quarvine.RefreshUploadStatistics} "$INSTDIR"
  ; The number goes first, then the text, as the command takes them.
  ${Quarvine.UploadUninstallStartStatistics} ${UNINSTALL_REASON_USER} "manual"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${APP_KEY}"
  ${Quarvine.UploadStatistics} ${EVENT_UNINSTALL_FINISHED}

  ; The upload library stays loaded until the uninstaller ends.
  Delete /REBOOTOK "$INSTDIR\MBStatisticsUpload.dll"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"
SectionEnd
