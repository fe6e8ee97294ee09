/*
 * Converts between UTF-16 and UTF-8 one code point at a time, writing U+FFFD for unpaired
 * surrogates and for bytes it cannot decode. ToUtf8 joins surrogate pairs before encoding, and
 * FromUtf8 splits large code points back into pairs. WideCharToMultiByte builds on ToUtf8, handing
 * it the text run by run between nulls.
 */
#include "platform/standin/utf16.h"

namespace {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Twenty bits remain, ten for each surrogate: U+1F600 leaves 0xF600, which gives 0xD83D
        // and 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

const char32_t kReplacement = 0xFFFD;

char16_t UpperAscii(char16_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 'a' + 'A') : c;
}

}  // namespace

std::string ToUtf8(LPCWSTR text)
{
    std::string out;
    for (; text && *text; ++text) {
        char32_t c = *text;
        // Looking at text[1] stays inside the string: at the end it is the terminator, which is no
        // low surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow; -1 marks a continuation byte or 0xF8 and
        // above, which cannot start a sequence.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the text is invalid, and the loop below then reads none
        // of its bytes.
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            AppendUtf16(out, kReplacement);
            // Skips the lead byte alone, so a good character after a broken one survives: E2 41
            // gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += extra + 1;
    }
    return out;
}

bool SameName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

// UTF-8 alone, the code page the tools write; a lone surrogate becomes
// U+FFFD, as on Windows since Vista. A length of -1 takes the terminator too.
extern "C" int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int length, LPSTR bytes, int size,
                                          LPCSTR, LPBOOL)
{
    if (codePage != CP_UTF8 || !text || length < -1 || size < 0)
        return 0;
    const size_t count = length == -1 ? std::char_traits<char16_t>::length(text) + 1 : length;
    std::string out;
    // ToUtf8 stops at a null, so each null within count is added here: "a", null, "b" with length
    // 3 gives three bytes.
    for (size_t i = 0; i < count;) {
        std::u16string piece;
        while (i < count && text[i])
            piece += text[i++];
        out += ToUtf8(piece.c_str());
        if (i < count) {
            out += '\0';
            ++i;
        }
    }
    // A size of 0 asks for the byte count, and bytes is not touched.
    if (size == 0)
        return static_cast<int>(out.size());
    // A result that does not fit is refused whole, with nothing written.
    if (out.size() > static_cast<size_t>(size))
        return 0;
    out.copy(bytes, out.size());
    return static_cast<int>(out.size());
}
