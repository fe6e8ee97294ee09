; Reports that take the installed version from the registry, with an entry
; of the script's own left below the plug-in's arguments: the plug-in takes
; its two and the entry is still there after the call. The text reaches the
; upload library as written, outside ASCII too (UTF-8 with its mark).
Unicode true
RequestExecutionLevel user
Name "Versions"
OutFile "Versions.exe"

Section
  Quarvine::Init
  Push "below"
  Quarvine::UploadUninstallStartStatistics 7 "kept apart ✓"
  Pop $0
  StrCmp $0 "below" +2
    SetErrorLevel 9
  Quarvine::UploadStatistics 1
SectionEnd
