// A profile (ini) file's text as the Windows profile calls see it. The bytes
// stay as they were read and lines are found in place, so a write changes
// only the one value (or adds one line, or one section at the end).
// A file that begins with the UTF-16LE byte order mark is UTF-16LE; any other
// is taken byte by byte, its names compared with the UTF-8 of the names asked for.
#pragma once

#include <string>

#include "platform/standin/windows.h"

class ProfileText {
public:
    explicit ProfileText(std::string bytes);

    // The value of key in section, blanks and one pair of quotes around it
    // dropped, as UTF-16 code units (single bytes in a byte file); false
    // when the section or the key is missing.
    bool Read(LPCWSTR section, LPCWSTR key, std::u16string& value) const;

    // Sets the value: a missing key goes at the end of its section, a
    // missing section at the end of the file.
    void Write(LPCWSTR section, LPCWSTR key, LPCWSTR value);

    const std::string& Bytes() const { return m_bytes; }

private:
    struct Span {
        size_t begin;
        size_t end;
    };
    struct Place {
        bool sectionFound;
        bool keyFound;
        Span value;         // the key's value, without the blanks around it
        size_t sectionEnd;  // after the section's last line that is not blank
    };

    Place Find(const std::u16string& section, const std::u16string& key) const;
    bool IsHeader(Span line, Span& name) const;
    char16_t At(size_t unit) const;
    Span Trim(Span span) const;
    bool Equals(Span span, const std::u16string& name) const;
    std::u16string Units(LPCWSTR text) const;
    std::u16string LineBreak() const;
    void Replace(Span span, const std::u16string& units);

    std::string m_bytes;
    size_t m_start;      // bytes before the first code unit: the byte order mark
    size_t m_unitBytes;  // 2 for UTF-16LE, 1 otherwise
    size_t m_units;      // whole code units; an odd last byte of UTF-16 is kept as it is
};
