; An installer and its uninstaller that report to the statistics upload
; library through Quarvine. Unicode NSIS 3; Quarvine.dll in Plugins\x86-unicode,
; Quarvine.nsh in Include.
;
; One file to download: the installer and the uninstaller each carry the
; upload library MBStatisticsUpload.dll, unpack it into their plug-ins folder
; ($PLUGINSDIR), where NSIS unpacks Quarvine.dll itself, and report through
; that copy. The installer also puts a copy into the application's folder;
; the uninstaller, which never loads that one, deletes it at once, and
; $INSTDIR with it.

Unicode true
RequestExecutionLevel admin

; The commands as macros: a call with an argument left out does not compile.
!include "Quarvine.nsh"

!define APP_NAME "Vestrel"
!define APP_VERSION "2.1.0.5"
!define APP_KEY "Software\Marrowby Network\Vestrel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vestrel"

; The upload library the installers carry: the stand-in beside this script,
; for trying the installer out, unless -DUPLOAD_LIBRARY=path names yours.
; Never ship the stand-in.
!ifndef UPLOAD_LIBRARY
  !define UPLOAD_LIBRARY "${__FILEDIR__}\UploadStandIn\MBStatisticsUpload.dll"
!endif

; Event kinds of this script's own, agreed with the upload library's owner;
; Quarvine passes them on. UploadUninstallStartStatistics always sends 3.
!define EVENT_INSTALL_STARTED 1
!define EVENT_INSTALL_FINISHED 2
!define EVENT_UNINSTALL_FINISHED 4
!define UNINSTALL_REASON_USER 1

; Signing, on Linux with osslsigncode: a signed installer that extracts an
; unsigned uninstaller or plug-in can still be refused, so both are signed.
;   makensis -DSIGN_PKCS12=signer.p12 -DSIGN_PASSWORD_FILE=password.txt Example.nsi
; signs the installer as makensis finishes it, and the uninstaller before it
; goes into the installer, which writes it as signed. Without the defines
; nothing is signed. Add -ts and a time-stamp server's URL to the command
; for signatures that stay valid after the certificate expires.
!ifdef SIGN_PKCS12
  !ifndef SIGN_PASSWORD_FILE
    !error "SIGN_PKCS12 needs SIGN_PASSWORD_FILE, the file that holds its password"
  !endif
  !define SIGN_COMMAND 'osslsigncode sign -pkcs12 "${SIGN_PKCS12}" -readpass "${SIGN_PASSWORD_FILE}" -h sha256 -n "${APP_NAME}" -in "%1" -out "%1.signed" && mv -f "%1.signed" "%1"'
  !finalize '${SIGN_COMMAND}' = 0
  !uninstfinalize '${SIGN_COMMAND}' = 0
!endif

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
  ; The plug-ins folder is as safe as Quarvine.dll, which NSIS loads from it.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${UPLOAD_LIBRARY}"
  ${Quarvine.RefreshUploadStatistics} "$PLUGINSDIR"
  ${Quarvine.UploadStatistics} ${EVENT_INSTALL_STARTED}

  SetOutPath "$INSTDIR"
  File "${UPLOAD_LIBRARY}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${APP_KEY}" "Version" "${APP_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'

  ${Quarvine.UploadStatistics} ${EVENT_INSTALL_FINISHED}
SectionEnd

Section "Uninstall"
  ${Quarvine.Init}
  ${Quarvine.SetCurrVersion} "${APP_VERSION}"
  ${Quarvine.SetNewVersion} ""
  ; A library once loaded stays loaded until the uninstaller ends, so the
  ; copy in $INSTDIR is never loaded: this one is, and goes with the
  ; plug-ins folder.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${UPLOAD_LIBRARY}"
  ${Quarvine.RefreshUploadStatistics} "$PLUGINSDIR"
  ; The number goes first, then the text, as the command takes them.
  ${Quarvine.UploadUninstallStartStatistics} ${UNINSTALL_REASON_USER} "manual"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${APP_KEY}"
  ${Quarvine.UploadStatistics} ${EVENT_UNINSTALL_FINISHED}

  ; userdata.ini stays: the picture application owns it.
  Delete "$INSTDIR\MBStatisticsUpload.dll"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
