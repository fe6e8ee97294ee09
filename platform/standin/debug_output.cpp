// The debugger channel: one UTF-8 line on standard error per text.
#include <unistd.h>

#include "platform/standin/utf16.h"

extern "C" void WINAPI OutputDebugStringW(LPCWSTR text)
{
    std::string line = ToUtf8(text) + '\n';
    // One write per line, so lines from several processes never interleave.
    ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    (void)written;
}
