// The number parser behind PopInt, reached through the installer's stack
// as a script reaches it. The first byte sets the host's string size, the
// rest is the UTF-16 text. Any text parses without a fault, to the number
// its cut form gives, and that number survives PushInt and PopInt.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "plugin/host.h"
#include "plugin/stack.h"

namespace {

const int kIntTextSize = 128;
const int kLongestNumberText = 12;  // "-2147483648" and its terminator

void Check(bool holds)
{
    if (!holds)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static StackEntry* head = nullptr;
    g_stackTop = &head;
    g_stringSize = 1 + data[0];
    const size_t length = (size - 1) / sizeof(WCHAR);
    // Exactly the text and its terminator, so a read past the end is caught.
    WCHAR* text = static_cast<WCHAR*>(malloc((length + 1) * sizeof(WCHAR)));
    memcpy(text, data + 1, length * sizeof(WCHAR));
    text[length] = 0;
    size_t textLength = 0;
    while (text[textLength])
        ++textLength;

    PushString(text);
    const int value = PopInt();
    Check(head == nullptr);

    // The stack keeps string size - 1 characters, PopInt reads 127 of them.
    size_t kept = textLength;
    if (kept > static_cast<size_t>(g_stringSize - 1))
        kept = g_stringSize - 1;
    if (kept > kIntTextSize - 1)
        kept = kIntTextSize - 1;
    text[kept] = 0;
    Check(ParseIntText(text) == value);

    if (g_stringSize >= kLongestNumberText) {
        PushInt(value);
        Check(PopInt() == value);
    }
    free(text);
    return 0;
}
