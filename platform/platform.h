// The one place that knows which platform the module is built for.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <shlwapi.h>
#else
#include "platform/standin/windows.h"
#endif
