/*
 * Decides from at most three leading characters, stopping at the terminator of a shorter path.
 */
#include "common/full_path.h"

bool IsFullPath(LPCWSTR path)
{
    WCHAR letter = path[0];
    bool drive = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (drive && path[1] == ':' && path[2] == '\\')
        return true;
    return path[0] == '\\' && path[1] == '\\' && path[2] != 0 && path[2] != '\\';
}
