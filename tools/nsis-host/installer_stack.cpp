#include "tools/nsis-host/installer_stack.h"

#include <stdlib.h>

#include "platform/platform.h"

InstallerStack::~InstallerStack()
{
    std::u16string ignored;
    while (Pop(ignored)) {
    }
}

void InstallerStack::Push(const std::u16string& text)
{
    // Exactly the entry's size, so a module that writes past it is caught;
    // from the installer's own allocator, since the module releases what it pops.
    HostEntry* entry =
        static_cast<HostEntry*>(GlobalAlloc(GPTR, offsetof(HostEntry, text) + m_stringSize * sizeof(char16_t)));
    if (!entry)
        abort();
    text.copy(entry->text, m_stringSize - 1);
    entry->next = m_head;
    m_head = entry;
}

bool InstallerStack::Pop(std::u16string& text)
{
    if (!m_head)
        return false;
    HostEntry* top = m_head;
    text = top->text;
    m_head = top->next;
    GlobalFree(top);
    return true;
}

size_t InstallerStack::Depth() const
{
    size_t depth = 0;
    for (const HostEntry* entry = m_head; entry; entry = entry->next)
        ++depth;
    return depth;
}
