// The stand-in's profile reader and writer on any file content: reads never
// fault, a written number reads back as written, also from the written
// bytes where they keep the encoding, and the write leaves every other key as it read before, unless a
// header "[]" lost in the writing hands its keys to the section before it.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string.h>

#include "common/int_to_text.h"
#include "platform/standin/profile_text.h"

namespace {

// The names the module uses, with a case variant and one with blanks around.
const LPCWSTR kSections[] = {TEXT("LumoraUserData"), TEXT("0"), TEXT("-1"), TEXT("115"), TEXT("lumorauserdata"),
                             TEXT(" 0 ")};
const LPCWSTR kKeys[] = {TEXT("UserId"), TEXT("Day"), TEXT("Month"), TEXT("Year"), TEXT("UseTime"),
                         TEXT("ViewPicNums"), TEXT("DAY"), TEXT(" Year ")};

void Check(bool holds)
{
    if (!holds)
        abort();
}

// Names as the profile calls match them: blanks around dropped, ASCII letter case ignored.
std::u16string Matched(LPCWSTR name)
{
    std::u16string matched;
    for (; *name; ++name)
        if (*name != ' ')
            matched += *name >= 'a' && *name <= 'z' ? static_cast<char16_t>(*name - 'a' + 'A') : *name;
    return matched;
}

// The byte order mark the bytes begin with, "" for none. A first line that
// begins like one once its blanks are gone makes the written file read in
// another encoding, as on Windows.
std::string ByteOrderMark(const std::string& bytes)
{
    for (const char* mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if (bytes.compare(0, strlen(mark), mark) == 0)
            return mark;
    return "";
}

// Whether some line, in any encoding, is a header whose name is blank.
bool HasNamelessHeader(const std::string& bytes)
{
    std::string ascii;
    for (char c : bytes)
        if (c != 0)
            ascii += c;
    for (size_t open = ascii.find('['); open != std::string::npos; open = ascii.find('[', open + 1)) {
        size_t close = open + 1;
        while (close < ascii.size() && strchr(" \t\v\f\x1A", ascii[close]))
            ++close;
        if (close < ascii.size() && ascii[close] == ']')
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    LPCWSTR section = input.PickValueInArray(kSections);
    LPCWSTR key = input.PickValueInArray(kKeys);
    LPCWSTR otherSection = input.PickValueInArray(kSections);
    LPCWSTR otherKey = input.PickValueInArray(kKeys);
    WCHAR value[kNumberTextSize];
    IntToText(input.ConsumeIntegral<int>(), value);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    ProfileText text(bytes);

    std::u16string otherBefore;
    bool otherFound = text.Read(otherSection, otherKey, otherBefore);
    text.Write(section, key, value);

    std::u16string readBack;
    Check(text.Read(section, key, readBack) && readBack == value);
    std::u16string reread;
    Check(ByteOrderMark(text.Bytes()) != ByteOrderMark(bytes) ||
          (ProfileText(text.Bytes()).Read(section, key, reread) && reread == value));
    if ((Matched(section) != Matched(otherSection) || Matched(key) != Matched(otherKey)) && !HasNamelessHeader(bytes)) {
        std::u16string otherAfter;
        Check(text.Read(otherSection, otherKey, otherAfter) == otherFound && otherAfter == otherBefore);
    }
    // Writing the same value again changes nothing.
    const std::string written = text.Bytes();
    text.Write(section, key, value);
    Check(text.Bytes() == written);
    return 0;
}
