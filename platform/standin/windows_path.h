// A Linux path as Windows programs name it under Wine, and so the stand-in:
// the Linux root is drive Z:, so "/tmp/x" is "Z:\tmp\x".
#pragma once

#include <string>

// An absolute Linux path in Windows form.
std::u16string ToWindowsPath(const std::string& linuxPath);
