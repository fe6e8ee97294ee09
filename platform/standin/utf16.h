// Conversions between the module's UTF-16 texts and what Linux speaks.
#pragma once

#include <string>

#include "platform/standin/windows.h"

std::string ToUtf8(LPCWSTR text);
std::u16string FromUtf8(const std::string& text);

// Names as Windows compares them: ASCII letters without regard to case.
bool SameName(const std::u16string& a, const std::u16string& b);
