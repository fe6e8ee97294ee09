// Text copies and formatting with the counting rules of their Windows namesakes.
#include <stdarg.h>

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

void PutPadded(Output& out, LPCWSTR text, int width, bool leftAlign, WCHAR pad)
{
    int length = lstrlenW(text);
    bool negative = pad == '0' && text[0] == '-';
    if (negative) {
        out.Put('-');
        ++text;
    }
    for (int i = length; !leftAlign && i < width; ++i)
        out.Put(pad);
    for (; *text; ++text)
        out.Put(*text);
    for (int i = length; leftAlign && i < width; ++i)
        out.Put(' ');
}

void FormatUnsigned(WCHAR (&digits)[16], unsigned int value, bool negative)
{
    WCHAR reversed[16];
    int count = 0;
    do {
        reversed[count++] = static_cast<WCHAR>('0' + value % 10);
        value /= 10;
    } while (value);
    int at = 0;
    if (negative)
        digits[at++] = '-';
    while (count)
        digits[at++] = reversed[--count];
    digits[at] = 0;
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
        bool leftAlign = *format == '-';
        if (leftAlign)
            ++format;
        WCHAR pad = *format == '0' ? '0' : ' ';
        int width = 0;
        for (; *format >= '0' && *format <= '9'; ++format)
            width = width * 10 + (*format - '0');
        WCHAR digits[16];
        switch (*format) {
        case 'd':
        case 'i': {
            int value = va_arg(args, int);
            FormatUnsigned(digits, value < 0 ? 0u - static_cast<unsigned int>(value) : value, value < 0);
            PutPadded(out, digits, width, leftAlign, pad);
            break;
        }
        case 'u':
            FormatUnsigned(digits, va_arg(args, unsigned int), false);
            PutPadded(out, digits, width, leftAlign, pad);
            break;
        case 's':
            PutPadded(out, va_arg(args, LPCWSTR), width, leftAlign, ' ');
            break;
        case 0:
            --format;
            break;
        default:
            out.Put(*format);
            break;
        }
    }
    va_end(args);
    buffer[out.length] = 0;
    return out.length;
}

}
