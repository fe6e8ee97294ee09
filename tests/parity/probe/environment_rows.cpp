// ExpandEnvironmentStringsW with PARITY_WORD=word set by the harness. The
// destination starts as the alphabet, so a row shows what was written into
// it and whether it was ended.
#include "tests/parity/probe/probe.h"

namespace {

// Both the usual size passed to the call and the base of the buffer's length. No row may give a
// larger size, or the call would be told of room that is not there.
const DWORD kRoom = 32;

struct Expansion {
    const char* row;
    const WCHAR* source;
    DWORD size;  // 0: no destination at all
};

}  // namespace

void EnvironmentRows()
{
    // The sizes surround two lengths. "word tail" needs 9 characters and its end, so 10 fits and 9
    // is one short; "word" alone needs 5, so 4 is too small even for the value. In the row with
    // two names, a scan resuming at the closing % would find %PARITY_WORD%, while one resuming
    // after it would not.
    const Expansion expansions[] = {
        {"a defined name", TEXT("%PARITY_WORD%"), kRoom},
        {"a name in another letter case", TEXT("%parity_word%"), kRoom},
        {"an undefined name", TEXT("%PARITY_UNDEFINED%"), kRoom},
        {"an undefined name whose closing % could open a defined one", TEXT("%PARITY_UNDEFINED%PARITY_WORD%"),
         kRoom},
        {"a lone % at the end", TEXT("100%"), kRoom},
        {"a lone %", TEXT("%"), kRoom},
        {"%%", TEXT("%%"), kRoom},
        {"an empty text", TEXT(""), kRoom},
        {"no destination", TEXT("%PARITY_WORD% tail"), 0},
        {"a size that fits exactly", TEXT("%PARITY_WORD% tail"), 10},
        {"a size one short", TEXT("%PARITY_WORD% tail"), 9},
        {"a size that fits the value and its end", TEXT("%PARITY_WORD% tail"), 5},
        {"a size that does not fit the value", TEXT("%PARITY_WORD% tail"), 4},
        {"a size too small for an undefined name", TEXT("%PARITY_UNDEFINED%"), 5},
    };
    for (const Expansion& expansion : expansions) {
        // One element longer than any size passed and zeroed, so Quoted finds an end even if the
        // call fills all 32 and writes none.
        WCHAR buffer[kRoom + 1] = {};
        // Unended output runs on into the letters: "word" without its end reads "wordefgh" and so
        // on to "z".
        for (DWORD i = 0; i < 26; ++i)
            buffer[i] = static_cast<WCHAR>('a' + i);
        const DWORD needed =
            ExpandEnvironmentStringsW(expansion.source, expansion.size ? buffer : nullptr, expansion.size);
        std::string result = "returns " + Number(needed);
        if (expansion.size)
            result += ", " + Quoted(buffer);
        Print(std::string("ExpandEnvironmentStringsW: ") + expansion.row, result);
    }
}
