; Leaves a program of the system's own running that never exits, as Wine's
; desktop process does, and reports after starting it.
Unicode true
RequestExecutionLevel user
Name "Lingers"
OutFile "Lingers.exe"

Section
  Exec '"$WINDIR\linger.exe"'
  Quarvine::Init
  Quarvine::UploadStatistics 1
SectionEnd
