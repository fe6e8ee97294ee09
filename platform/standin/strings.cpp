// Text copies and formatting with the counting rules of their Windows namesakes.
#include <stdarg.h>

#include "platform/standin/stop.h"
#include "platform/standin/windows.h"

namespace {

// wsprintfW never writes more than this many characters, terminator included.
const int kFormatLimit = 1024;

struct Output {
    LPWSTR buffer;
    int length;

    void Put(WCHAR c)
    {
        if (length < kFormatLimit - 1)
            buffer[length++] = c;
    }
};

// value in decimal, '-' before a negative one, at least width characters
// with zeros after the sign.
void PutNumber(Output& out, int value, int width)
{
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : value;
    WCHAR reversed[16];
    int count = 0;
    do {
        reversed[count++] = static_cast<WCHAR>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) {
        out.Put('-');
        --width;
    }
    for (int i = count; i < width; ++i)
        out.Put('0');
    while (count)
        out.Put(reversed[--count]);
}

}  // namespace

extern "C" {

int WINAPI lstrlenW(LPCWSTR text)
{
    int length = 0;
    while (text && text[length])
        ++length;
    return length;
}

LPWSTR WINAPI lstrcpyW(LPWSTR destination, LPCWSTR source)
{
    LPWSTR at = destination;
    while ((*at++ = *source++) != 0) {
    }
    return destination;
}

LPWSTR WINAPI lstrcpynW(LPWSTR destination, LPCWSTR source, int maxLength)
{
    LPWSTR at = destination;
    unsigned int count = static_cast<unsigned int>(maxLength);
    while (count > 1 && *source) {
        --count;
        *at++ = *source++;
    }
    if (count)
        *at = 0;
    return destination;
}

// "%d", and "%0Nd" with a width N: the directives the module writes.
int __cdecl wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    Output out = {buffer, 0};
    for (; *format; ++format) {
        if (*format != '%') {
            out.Put(*format);
            continue;
        }
        ++format;
        const bool zeros = *format == '0';
        int width = 0;
        for (; *format >= '0' && *format <= '9'; ++format)
            width = width * 10 + (*format - '0');
        if (*format != 'd' || (width && !zeros))
            Stop("wsprintfW: the module does not ask for this: a directive other than %d and %0Nd\n");
        PutNumber(out, va_arg(args, int), width);
    }
    va_end(args);
    buffer[out.length] = 0;
    return out.length;
}

}
