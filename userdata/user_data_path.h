// Where userdata.ini lives: %APPDATA%\Vestrel\userdata\userdata.ini.
#pragma once

#include "common/text.h"

// The data file's full path; empty until the folders have been found or made.
extern Text g_userDataPath;

// Computes g_userDataPath while it is empty, making the two folders where
// missing; an APPDATA that is not a full path leaves it empty.
void EnsureUserDataPath();

// text with its %NAME% references expanded, or an unchanged copy of it.
void ExpandEnvironment(LPCWSTR text, Text& expanded);
