/*
 * Clears the whole buffer first, as wsprintfW writes nothing past its terminator.
 */
#include "common/int_to_text.h"

void IntToText(int value, WCHAR (&buffer)[kNumberTextSize])
{
    for (WCHAR& c : buffer)
        c = 0;
    wsprintfW(buffer, TEXT("%d"), value);
}
