#pragma once

#include "platform/platform.h"

// Room for the decimal text of any 32-bit value, sign and terminator included.
const int kNumberTextSize = 32;

// Writes value in decimal into a zero-filled buffer of kNumberTextSize characters.
void IntToText(int value, WCHAR (&buffer)[kNumberTextSize]);
