#pragma once

#include "platform/platform.h"

// A drive letter and a backslash, or a network path (\\server\share and the
// \\?\ forms): the folder named does not depend on the current folder, the
// current drive or the library search.
bool IsFullPath(LPCWSTR path);
