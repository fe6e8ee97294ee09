// A host's value stack: a real head pointer, entries from calloc released
// with free, as the installer host does with GlobalAlloc and GlobalFree.
#pragma once

#include <string>
#include <vector>

#include "tools/nsis-host/host.h"

class HostStack {
public:
    explicit HostStack(int stringSize = 1024) : m_stringSize(stringSize) {}
    ~HostStack();

    void Push(const std::u16string& text);
    // Pops the top entry; false when the stack is empty.
    bool Pop(std::u16string& text);
    std::vector<std::u16string> Contents() const;

    int StringSize() const { return m_stringSize; }
    HostEntry** Head() { return &m_head; }

private:
    int m_stringSize;
    HostEntry* m_head = nullptr;
};

// The host's callback registration, recording every call.
struct Registration {
    HMODULE module;
    HostCallback callback;
};
extern std::vector<Registration> g_registrations;
HostExtraParameters* RecordingExtraParameters();
