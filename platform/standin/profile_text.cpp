#include "platform/standin/profile_text.h"

#include "platform/standin/utf16.h"

namespace {

bool IsBlank(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

char16_t UpperAscii(char16_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 'a' + 'A') : c;
}

// A name asked for, without the blanks around it, as Windows looks it up.
std::u16string TrimmedName(LPCWSTR name)
{
    std::u16string text(name);
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

}  // namespace

ProfileText::ProfileText(std::string bytes)
    : m_bytes(std::move(bytes)),
      m_start(m_bytes.compare(0, 2, "\xFF\xFE") == 0 ? 2 : 0),
      m_unitBytes(m_start ? 2 : 1),
      m_units((m_bytes.size() - m_start) / m_unitBytes)
{
}

bool ProfileText::Read(LPCWSTR section, LPCWSTR key, std::u16string& value) const
{
    Place place = Find(Units(TrimmedName(section).c_str()), Units(TrimmedName(key).c_str()));
    if (!place.keyFound)
        return false;
    Span span = place.value;
    if (span.end - span.begin >= 2 && (At(span.begin) == '"' || At(span.begin) == '\'') &&
        At(span.end - 1) == At(span.begin)) {
        ++span.begin;
        --span.end;
    }
    value.clear();
    for (size_t i = span.begin; i < span.end; ++i)
        value += At(i);
    return true;
}

void ProfileText::Write(LPCWSTR section, LPCWSTR key, LPCWSTR value)
{
    std::u16string sectionUnits = Units(TrimmedName(section).c_str());
    std::u16string keyUnits = Units(TrimmedName(key).c_str());
    Place place = Find(sectionUnits, keyUnits);
    if (place.keyFound) {
        Replace(place.value, Units(value));
        return;
    }
    std::u16string lines = keyUnits + u'=' + Units(value) + LineBreak();
    size_t at = place.sectionFound ? place.sectionEnd : m_units;
    if (!place.sectionFound)
        lines = u'[' + sectionUnits + u']' + LineBreak() + lines;
    // The line before may have no line break of its own: the new lines then start with one.
    if (at > 0 && At(at - 1) != '\n')
        lines = LineBreak() + lines;
    Replace({at, at}, lines);
}

// One pass over the lines. A section header is '[' and the name up to the
// line's last ']'; an entry is a line with '=', the key before the first one.
// Only the first section of a name and the first key of a name count.
ProfileText::Place ProfileText::Find(const std::u16string& section, const std::u16string& key) const
{
    Place place = {false, false, {0, 0}, 0};
    for (size_t begin = 0; begin < m_units;) {
        size_t end = begin;
        while (end < m_units && At(end) != '\n')
            ++end;
        size_t next = end < m_units ? end + 1 : end;
        Span line = Trim({begin, end});
        Span name = {0, 0};
        if (IsHeader(line, name)) {
            if (place.sectionFound)
                break;
            place.sectionFound = Equals(name, section);
            place.sectionEnd = next;
        } else if (place.sectionFound && line.begin < line.end) {
            place.sectionEnd = next;
            size_t equals = line.begin;
            while (equals < line.end && At(equals) != '=')
                ++equals;
            if (equals < line.end && Equals(Trim({line.begin, equals}), key)) {
                place.keyFound = true;
                place.value = Trim({equals + 1, line.end});
                break;
            }
        }
        begin = next;
    }
    return place;
}

bool ProfileText::IsHeader(Span line, Span& name) const
{
    if (line.begin == line.end || At(line.begin) != '[')
        return false;
    for (size_t close = line.end; close > line.begin + 1; --close) {
        if (At(close - 1) == ']') {
            name = Trim({line.begin + 1, close - 1});
            return true;
        }
    }
    return false;
}

char16_t ProfileText::At(size_t unit) const
{
    size_t at = m_start + unit * m_unitBytes;
    char16_t low = static_cast<unsigned char>(m_bytes[at]);
    return m_unitBytes == 1 ? low : static_cast<char16_t>(low | static_cast<unsigned char>(m_bytes[at + 1]) << 8);
}

ProfileText::Span ProfileText::Trim(Span span) const
{
    while (span.begin < span.end && IsBlank(At(span.begin)))
        ++span.begin;
    while (span.end > span.begin && IsBlank(At(span.end - 1)))
        --span.end;
    return span;
}

bool ProfileText::Equals(Span span, const std::u16string& name) const
{
    if (span.end - span.begin != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (UpperAscii(At(span.begin + i)) != UpperAscii(name[i]))
            return false;
    return true;
}

// text in this file's code units.
std::u16string ProfileText::Units(LPCWSTR text) const
{
    if (m_unitBytes == 2)
        return text;
    std::u16string units;
    for (char c : ToUtf8(text))
        units += static_cast<unsigned char>(c);
    return units;
}

// The file's own line break (that of its first line), CRLF for a file without one.
std::u16string ProfileText::LineBreak() const
{
    for (size_t i = 0; i < m_units; ++i)
        if (At(i) == '\n')
            return i > 0 && At(i - 1) == '\r' ? u"\r\n" : u"\n";
    return u"\r\n";
}

void ProfileText::Replace(Span span, const std::u16string& units)
{
    std::string bytes;
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        if (m_unitBytes == 2)
            bytes += static_cast<char>(unit >> 8);
    }
    m_bytes.replace(m_start + span.begin * m_unitBytes, (span.end - span.begin) * m_unitBytes, bytes);
    m_units = m_units - (span.end - span.begin) + units.size();
}
