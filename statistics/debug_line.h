// One line on the debugger channel, joined from parts.
#pragma once

#include "common/int_to_text.h"
#include "platform/platform.h"

// The longest text a line carries: the uninstall event's.
const int kUninstallTextSize = 1024;

// Joins the parts on the stack, so the line is written even without memory.
void WriteDebugLine(LPCWSTR first, LPCWSTR second, LPCWSTR third);
