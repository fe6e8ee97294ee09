; Reports from .onInit and un.onInit. The installer copies the upload
; library into $INSTDIR, and the uninstaller, which runs from a temporary
; copy of itself, points the plug-in there.
Unicode true
RequestExecutionLevel user
Name "OnInit"
OutFile "OnInit.exe"
InstallDir "$TEMP\OnInit"

Function .onInit
  Quarvine::Init
  Quarvine::SetNewVersion "3.0"
  Quarvine::UploadStatistics 11
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  CopyFiles /SILENT "$EXEDIR\MBStatisticsUpload.dll" "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  Quarvine::UploadStatistics 12
SectionEnd

Function un.onInit
  Quarvine::Init
  Quarvine::RefreshUploadStatistics "$INSTDIR"
  Quarvine::UploadUninstallStartStatistics 2 "from un.onInit"
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
