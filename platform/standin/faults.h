// Where a stand-in function asks whether this call of it fails (testing.h
// sets the plan).
#pragma once

#include "platform/standin/windows.h"

// The error this call of function fails with, already the last error; 0
// when it goes through. A call that names a key says which.
DWORD CallFails(const char* function, LPCWSTR key = nullptr);
// Counts a call of a function that cannot fail, where a test asks how often it came.
void CountCall(const char* function);
