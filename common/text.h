// A growable UTF-16 text. It never throws: when memory runs out the text
// becomes empty, which every caller already treats as "unknown". It has no
// destructor: the module's texts live as long as the process, and the DLL
// has no C runtime to run the destructors of globals; Clear() gives the
// memory back.
#pragma once

#include "platform/platform.h"

class Text {
public:
    constexpr Text() : m_buffer(nullptr), m_length(0) {}
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    LPCWSTR Get() const { return m_buffer ? m_buffer : TEXT(""); }
    int Length() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }

    void Assign(LPCWSTR text);
    void Append(LPCWSTR text);
    void Clear();

private:
    LPWSTR m_buffer;
    int m_length;
};
