/*
 * Joins three parts in one fixed buffer; each copy is bounded by the room left, so a long line is
 * cut.
 */
#include "statistics/debug_line.h"

#include <initializer_list>

namespace {
const int kLineSize = kNumberTextSize + kUninstallTextSize + 32;
}

void WriteDebugLine(LPCWSTR first, LPCWSTR second, LPCWSTR third)
{
    WCHAR line[kLineSize];
    int length = 0;
    for (LPCWSTR part : {first, second, third}) {
        lstrcpynW(line + length, part, kLineSize - length);
        length += lstrlenW(line + length);
    }
    OutputDebugStringW(line);
}
