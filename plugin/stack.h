// The installer's value stack, reached through the references of the latest Init.
#pragma once

#include "platform/platform.h"

extern "C" {
void __cdecl PushString(LPCWSTR text);
int __cdecl PopString(LPWSTR destination);
void __cdecl PushInt(int value);
int __cdecl PopInt();
}

// Pops into a destination of bound characters (0: the host's string size);
// a null destination discards the entry.
int PopStringN(LPWSTR destination, int bound);

// Decimal with an optional '-', 0x hexadecimal or 0 octal; wraps modulo 2^32.
int ParseIntText(LPCWSTR text);
