#include "tests/support/host_stack.h"

#include <stdlib.h>

std::vector<Registration> g_registrations;

namespace {

int WINAPI RecordRegistration(HMODULE module, HostCallback callback)
{
    g_registrations.push_back({module, callback});
    return 1;
}

}  // namespace

HostExtraParameters* RecordingExtraParameters()
{
    static HostExtraParameters extra = {nullptr, nullptr, nullptr, RecordRegistration};
    return &extra;
}

HostStack::~HostStack()
{
    std::u16string ignored;
    while (Pop(ignored)) {
    }
}

void HostStack::Push(const std::u16string& text)
{
    HostEntry* entry = static_cast<HostEntry*>(
        calloc(1, offsetof(HostEntry, text) + m_stringSize * sizeof(char16_t) + 4));
    text.copy(entry->text, m_stringSize - 1);
    entry->next = m_head;
    m_head = entry;
}

bool HostStack::Pop(std::u16string& text)
{
    if (!m_head)
        return false;
    HostEntry* top = m_head;
    text = top->text;
    m_head = top->next;
    free(top);
    return true;
}

std::vector<std::u16string> HostStack::Contents() const
{
    std::vector<std::u16string> texts;
    for (HostEntry* entry = m_head; entry; entry = entry->next)
        texts.push_back(entry->text);
    return texts;
}
