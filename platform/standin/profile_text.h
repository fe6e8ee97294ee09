// A profile (ini) file's text as the Windows profile calls see it: lines of
// sections and keys, the blanks around names and values dropped, blank
// lines passed over. A write that changes a value writes the whole text
// anew in that form, every line ending in CRLF, as Windows writes it; a
// write that changes nothing leaves the bytes as they were.
// A file that begins with a byte order mark is UTF-16LE, UTF-16BE or UTF-8;
// any other is taken byte by byte, its names compared with the UTF-8 of the
// names asked for.
#pragma once

#include <string>
#include <vector>

#include "platform/standin/windows.h"

class ProfileText {
public:
    explicit ProfileText(std::string bytes);

    // The value of key in section, one pair of quotes around it dropped, as
    // UTF-16 code units (single bytes in a byte or UTF-8 file); false when the
    // section or the key is missing. The section "" holds the keys before
    // the first section.
    bool Read(LPCWSTR section, LPCWSTR key, std::u16string& value) const;

    // Sets the value, without the blanks before it: a missing key goes at
    // the end of its section, a missing section at the end of the file.
    void Write(LPCWSTR section, LPCWSTR key, LPCWSTR value);
    // Removes the key; its section stays, if empty.
    void Remove(LPCWSTR section, LPCWSTR key);

    const std::string& Bytes() const { return m_bytes; }

private:
    struct Entry {
        std::u16string name;
        std::u16string value;
        bool hasValue;  // a line without '=' is a name alone
    };
    // The first section holds the lines before any header. A section named
    // "" is written without its header, as Windows writes it.
    struct Section {
        std::u16string name;
        std::vector<Entry> entries;
    };

    static const size_t kNone = static_cast<size_t>(-1);

    void Parse();
    size_t FindSection(const std::u16string& name) const;
    size_t FindEntry(const Section& section, const std::u16string& name) const;
    std::u16string Units(LPCWSTR text) const;
    void Serialize();

    enum Encoding { kBytes, kUtf8, kUtf16Le, kUtf16Be };

    std::string m_bytes;
    Encoding m_encoding;
    std::vector<Section> m_sections;
};
