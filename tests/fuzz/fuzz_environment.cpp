// Environment expansion: the stand-in's ExpandEnvironmentStringsW never
// writes past the buffer it is given, always answers the same size and puts
// nothing in a small buffer but the expansion's own characters and
// terminators, and the module's ExpandEnvironment gives exactly that expansion.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "userdata/user_data_path.h"

namespace {

const size_t kLargestBuffer = 600;
const WCHAR kUntouched = 0xFFFE;

void Check(bool holds)
{
    if (!holds)
        abort();
}

// A heap copy of exactly the text and its terminator, so reads past it are caught.
LPWSTR ExactCopy(const std::u16string& text)
{
    LPWSTR copy = static_cast<LPWSTR>(malloc((text.size() + 1) * sizeof(WCHAR)));
    memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    setenv("QVFUZZ", input.ConsumeRandomLengthString(64).c_str(), 1);
    const size_t bufferSize = input.ConsumeIntegralInRange<size_t>(0, kLargestBuffer);
    // The rest is the text, UTF-16LE up to its first zero.
    const std::string rest = input.ConsumeRemainingBytesAsString();
    std::u16string units;
    for (size_t i = 0; i + 1 < rest.size(); i += 2) {
        char16_t unit = static_cast<unsigned char>(rest[i]) | static_cast<unsigned char>(rest[i + 1]) << 8;
        if (unit == 0)
            break;
        units += unit;
    }
    LPWSTR text = ExactCopy(units);

    const DWORD needed = ExpandEnvironmentStringsW(text, nullptr, 0);
    Check(needed >= 1);
    LPWSTR full = static_cast<LPWSTR>(malloc(needed * sizeof(WCHAR)));
    Check(ExpandEnvironmentStringsW(text, full, needed) == needed && full[needed - 1] == 0);
    LPWSTR bounded = static_cast<LPWSTR>(malloc(bufferSize ? bufferSize * sizeof(WCHAR) : 1));
    for (size_t i = 0; i < bufferSize; ++i)
        bounded[i] = kUntouched;
    Check(ExpandEnvironmentStringsW(text, bounded, static_cast<DWORD>(bufferSize)) == needed);
    const size_t fits = bufferSize < needed ? bufferSize : needed;
    for (size_t i = 0; i < fits; ++i)
        Check(bounded[i] == full[i] || bounded[i] == 0 || (bufferSize < needed && bounded[i] == kUntouched));

    Text expanded;
    ExpandEnvironment(text, expanded);
    Check(std::u16string(expanded.Get()) == (units.find(u'%') == std::u16string::npos ? units : full));
    expanded.Clear();

    free(bounded);
    free(full);
    free(text);
    return 0;
}
