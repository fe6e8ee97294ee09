/*
 * Parses a profile's bytes into sections of entries, answers lookups from them and turns them back
 * into bytes after a change. The constructor settles the encoding before Parse, which needs it to
 * skip the mark and pair up bytes. Names asked for pass through Units and Trimmed, so they meet
 * the parsed names in the same form. Write and Remove change m_sections and then call Serialize,
 * which rebuilds m_bytes; where they return early, m_bytes stays as it was given.
 */
#include "platform/standin/profile_text.h"

#include <string.h>

#include "platform/standin/utf16.h"

namespace {

// The byte order marks the profile calls know, by encoding.
const char* const kByteOrderMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};

bool IsBlank(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0x1A;
}

std::u16string TrimmedStart(const std::u16string& text)
{
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    return text.substr(first);
}

std::u16string Trimmed(const std::u16string& text)
{
    std::u16string trimmed = TrimmedStart(text);
    size_t last = trimmed.size();
    while (last > 0 && IsBlank(trimmed[last - 1]))
        --last;
    return trimmed.substr(0, last);
}


}  // namespace

ProfileText::ProfileText(std::string bytes) : m_bytes(std::move(bytes)), m_encoding(kBytes)
{
    // The three marks differ in their first byte, so at most one matches; a file shorter than a
    // mark does not match it.
    for (Encoding encoding : {kUtf8, kUtf16Le, kUtf16Be})
        if (m_bytes.compare(0, strlen(kByteOrderMarks[encoding]), kByteOrderMarks[encoding]) == 0)
            m_encoding = encoding;
    Parse();
}

bool ProfileText::Read(LPCWSTR section, LPCWSTR key, std::u16string& value) const
{
    const size_t found = FindSection(Trimmed(Units(section)));
    const size_t entry = found == kNone ? kNone : FindEntry(m_sections[found], Trimmed(Units(key)));
    if (entry == kNone)
        return false;
    value = m_sections[found].entries[entry].value;
    // Only the returned copy loses its quotes; the entry keeps them for Serialize. The size check
    // leaves a lone quote as it is.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return true;
}

void ProfileText::Remove(LPCWSTR section, LPCWSTR key)
{
    const size_t found = FindSection(Trimmed(Units(section)));
    if (found == kNone)
        return;
    std::vector<Entry>& entries = m_sections[found].entries;
    const size_t entry = FindEntry(m_sections[found], Trimmed(Units(key)));
    if (entry == kNone)
        return;
    // Only the first entry of the name goes; a later duplicate is what Read finds next.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(entry));
    Serialize();
}

void ProfileText::Write(LPCWSTR section, LPCWSTR key, LPCWSTR value)
{
    const std::u16string sectionName = Trimmed(Units(section));
    const std::u16string keyName = Trimmed(Units(key));
    const std::u16string units = TrimmedStart(Units(value));
    size_t found = FindSection(sectionName);
    if (found == kNone) {
        found = m_sections.size();
        m_sections.push_back({sectionName, {}});
    }
    // Taken after the push_back above, which may move the sections and would leave an earlier
    // reference dangling.
    std::vector<Entry>& entries = m_sections[found].entries;
    const size_t entry = FindEntry(m_sections[found], keyName);
    // Quotes count here: writing a over "a" is a change. hasValue matters for a line without '=',
    // whose value is empty too, so writing an empty value still adds the '='.
    if (entry != kNone && entries[entry].hasValue && entries[entry].value == units)
        return;
    // The name keeps the spelling it has in the file.
    if (entry != kNone)
        entries[entry] = {entries[entry].name, units, true};
    else
        entries.push_back({keyName, units, true});
    Serialize();
}

// Lines end at CR or LF. A line that starts with '[' and holds a ']' is a
// section header, its name up to the last ']'; any other line is an entry,
// its name before the first '='. In UTF-16 an odd last byte is a unit of its own.
void ProfileText::Parse()
{
    const bool wide = m_encoding == kUtf16Le || m_encoding == kUtf16Be;
    std::u16string units;
    for (size_t at = strlen(kByteOrderMarks[m_encoding]); at < m_bytes.size(); at += wide ? 2 : 1) {
        // Unsigned, so that a byte such as 0xE9 becomes the unit 0x00E9 and not 0xFFE9.
        const unsigned char first = m_bytes[at];
        if (!wide || at + 1 == m_bytes.size()) {
            units += first;
            continue;
        }
        const unsigned char second = m_bytes[at + 1];
        units += static_cast<char16_t>(m_encoding == kUtf16Le ? first | second << 8 : first << 8 | second);
    }
    // Must exist before the loop: entries go to m_sections.back(), and FindSection may return 0.
    m_sections.push_back({u"", {}});
    for (size_t begin = 0; begin < units.size();) {
        size_t end = units.find_first_of(u"\r\n", begin);
        if (end == std::u16string::npos)
            end = units.size();
        const std::u16string line = Trimmed(units.substr(begin, end - begin));
        // Steps over one line end only; the empty line this yields between CR and LF is dropped
        // below.
        begin = end + 1;
        size_t close = line.rfind(']');
        if (!line.empty() && line[0] == '[' && close != std::u16string::npos && close > 0) {
            // Text after the last ']' is not kept, so the next Serialize loses it.
            m_sections.push_back({Trimmed(line.substr(1, close - 1)), {}});
        } else if (!line.empty()) {
            // "a = b = c" gives the name "a" and the value "b = c". A line without '=' is kept
            // whole, so it survives a rewrite.
            size_t equals = line.find('=');
            if (equals == std::u16string::npos)
                m_sections.back().entries.push_back({line, u"", false});
            else
                m_sections.back().entries.push_back(
                    {Trimmed(line.substr(0, equals)), TrimmedStart(line.substr(equals + 1)), true});
        }
    }
}

// The first section of the name. The section named "" is a "[]" header
// where the file has one, else the lines before the first header.
size_t ProfileText::FindSection(const std::u16string& name) const
{
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (SameName(m_sections[i].name, name))
            return i;
    return name.empty() ? 0 : kNone;
}

// The first entry of the name.
size_t ProfileText::FindEntry(const Section& section, const std::u16string& name) const
{
    for (size_t i = 0; i < section.entries.size(); ++i)
        if (SameName(section.entries[i].name, name))
            return i;
    return kNone;
}

// text in this file's code units.
std::u16string ProfileText::Units(LPCWSTR text) const
{
    if (m_encoding == kUtf16Le || m_encoding == kUtf16Be)
        return text;
    std::u16string units;
    // One unit per UTF-8 byte, as Parse makes them: U+00E9 becomes 0x00C3, 0x00A9.
    for (char c : ToUtf8(text))
        units += static_cast<unsigned char>(c);
    return units;
}

void ProfileText::Serialize()
{
    std::u16string text;
    for (const Section& section : m_sections) {
        if (&section != &m_sections.front())
            text += u'[' + section.name + u"]\r\n";
        for (const Entry& entry : section.entries)
            text += entry.name + (entry.hasValue ? u'=' + entry.value : u"") + u"\r\n";
    }
    m_bytes = kByteOrderMarks[m_encoding];
    for (char16_t unit : text) {
        if (m_encoding == kUtf16Be)
            m_bytes += static_cast<char>(unit >> 8);
        // The high byte goes before the low one in UTF-16BE and after it in UTF-16LE. In other
        // files units made by Parse or Units fit in one byte, so the mask loses nothing.
        m_bytes += static_cast<char>(unit & 0xFF);
        if (m_encoding == kUtf16Le)
            m_bytes += static_cast<char>(unit >> 8);
    }
}
