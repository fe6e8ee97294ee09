#include "common/text.h"

namespace {
const int kMaxLength = 0x3FFFFFFF;
}

void Text::Assign(LPCWSTR text)
{
    m_length = 0;
    Append(text);
}

// Joins into a fresh block before the old one is released, so a text taken
// from this very object stays readable while it is copied.
void Text::Append(LPCWSTR text)
{
    int added = lstrlenW(text);
    LPWSTR joined = nullptr;
    if (added <= kMaxLength - m_length)
        joined = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(m_length) + added + 1) * sizeof(WCHAR)));
    if (!joined) {
        Clear();
        return;
    }
    if (m_buffer)
        lstrcpynW(joined, m_buffer, m_length + 1);
    lstrcpyW(joined + m_length, text);
    int length = m_length + added;
    Clear();
    m_buffer = joined;
    m_length = length;
}

void Text::Clear()
{
    if (m_buffer)
        GlobalFree(m_buffer);
    m_buffer = nullptr;
    m_length = 0;
}
