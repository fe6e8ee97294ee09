// The host's conversions between its UTF-8 script and the module's UTF-16 texts.
#pragma once

#include <string>

std::string ToUtf8(const char16_t* text);
std::u16string FromUtf8(const std::string& text);
