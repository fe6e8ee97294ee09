// Windows paths on the Linux file system, named as Wine names them: the
// Linux root is drive Z:, so "Z:\tmp\x" is "/tmp/x" and back.
#pragma once

#include <string>

#include "platform/standin/windows.h"
#include "platform/standin/windows_path.h"

// The Linux path that a Windows path names, resolved as Windows resolves it
// before it looks at the disk: '\' and '/' both separate, "." and ".." fold
// into the text, a name loses a final '.', the last one all final dots and
// blanks. The current folder is the process's working folder on Z:, the
// current drive: "\x" is "/x", and a relative path ("x", "Z:x") starts in
// the working folder. False for a path that names no Linux file: empty, on
// another drive, or a UNC path.
bool ToLinuxPath(LPCWSTR path, std::string& linuxPath);

