// The installer's value stack as the host keeps it: entries from GlobalAlloc,
// released with GlobalFree by whichever side pops them.
#pragma once

#include <string>

#include "tools/nsis-host/plugin_contract.h"

class InstallerStack {
public:
    explicit InstallerStack(int stringSize) : m_stringSize(stringSize) {}
    ~InstallerStack();
    InstallerStack(const InstallerStack&) = delete;
    InstallerStack& operator=(const InstallerStack&) = delete;

    // Cuts the text to the string size, terminator included.
    void Push(const std::u16string& text);
    // False when the stack is empty.
    bool Pop(std::u16string& text);

    size_t Depth() const;
    int StringSize() const { return m_stringSize; }
    HostEntry** Head() { return &m_head; }

private:
    int m_stringSize;
    HostEntry* m_head = nullptr;
};
