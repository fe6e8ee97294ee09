; An upload library that needs a DLL of its own: the installer reports with
; the library beside it, then from $INSTDIR; the uninstaller, which runs
; from a temporary copy of itself, reports from $INSTDIR.
Unicode true
RequestExecutionLevel user
Name "OwnDlls"
OutFile "OwnDlls.exe"
InstallDir "$TEMP\OwnDlls"

Section
  Quarvine::Init
  Quarvine::UploadStatistics 1
  Quarvine::RefreshUploadStatistics "$INSTDIR"
  Quarvine::UploadStatistics 2
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
SectionEnd

Section "Uninstall"
  Quarvine::Init
  Quarvine::RefreshUploadStatistics "$INSTDIR"
  Quarvine::UploadStatistics 3
  Delete "$INSTDIR\Uninstall.exe"
SectionEnd
