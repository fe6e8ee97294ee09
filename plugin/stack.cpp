/*
 * Moves texts and numbers on and off the host's linked list, whose head is reached through
 * g_stackTop. Until Init has stored that reference, pushes do nothing and pops report an empty
 * stack. Entries are made with GlobalAlloc and freed with GlobalFree as they are popped. Numbers
 * travel as text, so PushInt and PopInt go through the string functions.
 */
#include "plugin/stack.h"

#include "common/int_to_text.h"
#include "plugin/host.h"

namespace {

const int kIntTextSize = 128;

bool HasEntry()
{
    return g_stackTop && *g_stackTop;
}

void DropTop()
{
    // The next link must be read before the entry is freed.
    StackEntry* top = *g_stackTop;
    *g_stackTop = top->next;
    GlobalFree(top);
}

unsigned int DigitValue(WCHAR c, unsigned int base)
{
    // The base itself means "no digit" and ends ParseDigits; an '8' read in base 8 ends it too.
    unsigned int digit = base;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    return digit;
}

unsigned int ParseDigits(LPCWSTR text, unsigned int base)
{
    unsigned int value = 0;
    for (unsigned int digit; (digit = DigitValue(*text, base)) < base; ++text)
        value = value * base + digit;
    return value;
}

}  // namespace

extern "C" void __cdecl PushString(LPCWSTR text)
{
    // A size the host could not have meant would overflow the entry's byte count.
    if (!g_stackTop || g_stringSize < 1 ||
        static_cast<SIZE_T>(g_stringSize) > (static_cast<SIZE_T>(-1) - 8) / sizeof(WCHAR))
        return;
    StackEntry* entry = static_cast<StackEntry*>(
        GlobalAlloc(GPTR, offsetof(StackEntry, text) + g_stringSize * sizeof(WCHAR) + 4));
    if (!entry)
        return;
    lstrcpynW(entry->text, text, g_stringSize);
    entry->next = *g_stackTop;
    *g_stackTop = entry;
}

extern "C" int __cdecl PopString(LPWSTR destination)
{
    if (!HasEntry())
        return 1;
    // Nothing bounds this copy, so destination must have room for the whole entry.
    lstrcpyW(destination, (*g_stackTop)->text);
    DropTop();
    return 0;
}

int PopStringN(LPWSTR destination, int bound)
{
    if (!HasEntry())
        return 1;
    if (destination)
        lstrcpynW(destination, (*g_stackTop)->text, bound ? bound : g_stringSize);
    DropTop();
    return 0;
}

extern "C" void __cdecl PushInt(int value)
{
    WCHAR buffer[kNumberTextSize];
    IntToText(value, buffer);
    PushString(buffer);
}

extern "C" int __cdecl PopInt()
{
    WCHAR buffer[kIntTextSize];
    // An empty stack gives 0, the same as an entry holding "0".
    if (PopStringN(buffer, kIntTextSize))
        return 0;
    return ParseIntText(buffer);
}

int ParseIntText(LPCWSTR text)
{
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return static_cast<int>(ParseDigits(text + 2, 16));
    // "010" is octal and gives 8, while "08" falls through to decimal and also gives 8.
    if (text[0] == '0' && text[1] >= '0' && text[1] <= '7')
        return static_cast<int>(ParseDigits(text + 1, 8));
    bool negative = text[0] == '-';
    // Negating as unsigned lets "-2147483648" through without signed overflow.
    unsigned int value = ParseDigits(negative ? text + 1 : text, 10);
    return static_cast<int>(negative ? 0u - value : value);
}
