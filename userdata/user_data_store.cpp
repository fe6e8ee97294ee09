#include "userdata/user_data_store.h"

#include "common/heap_object.h"
#include "common/int_to_text.h"
#include "userdata/user_data_path.h"

namespace {

const LPCWSTR kUseTime = TEXT("UseTime");
const LPCWSTR kViewPicNums = TEXT("ViewPicNums");
// The date says whether the record is today's; the picture application
// reads it as the C runtime's calendar fields: month 0 to 11, years since 1900.
const LPCWSTR kDateKeys[] = {TEXT("Day"), TEXT("Month"), TEXT("Year")};
const int kDateSize = 3;

UserDataStore* g_userDataStore = nullptr;

}  // namespace

int ReadFileUserId()
{
    return static_cast<int>(GetPrivateProfileIntW(TEXT("LumoraUserData"), TEXT("UserId"), 0, g_userDataPath.Get()));
}

UserDataStore* GetUserDataStore()
{
    EnsureUserDataPath();
    if (!g_userDataStore)
        g_userDataStore = NewHeapObject<UserDataStore>();
    return g_userDataStore;
}

void ReleaseUserData()
{
    g_userDataPath.Clear();
    if (g_userDataStore) {
        g_userDataStore->Release();
        GlobalFree(g_userDataStore);
    }
    g_userDataStore = nullptr;
}

UserDataStore::UserDataStore() : useTime(0), userId(0), viewPicNums(0)
{
    if (g_userDataPath.IsEmpty())
        return;
    SetUser(ReadFileUserId());
    if (ConfirmUser() && !CheckNewDay())
        ReadCounters();
}

void UserDataStore::SetUser(int id)
{
    userId = id;
    WCHAR idText[kNumberTextSize];
    IntToText(id, idText);
    section.Assign(idText);
}

// A read that fails reads as 0, as a missing id does: the user is the one
// two readings in a row agree on, and a 0 never replaces an id read before.
bool UserDataStore::ConfirmUser()
{
    const int fileUserId = ReadFileUserId();
    if (fileUserId != userId) {
        if (!fileUserId || ReadFileUserId() != fileUserId)
            return false;
        SetUser(fileUserId);
    }
    // Without memory for the name, the keys would go to no section at all.
    return !section.IsEmpty();
}

// False when the record is today's. Otherwise it is rolled over, once a
// second reading of the date agrees: a read that fails once reads as 0
// and would take today's record for an old one.
bool UserDataStore::CheckNewDay()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int today[kDateSize] = {now.wDay, now.wMonth - 1, now.wYear - 1900};
    int stored[kDateSize];
    bool newDay = false;
    for (int key = 0; key < kDateSize; ++key) {
        stored[key] = ReadInt(kDateKeys[key]);
        newDay |= stored[key] != today[key];
    }
    if (!newDay)
        return false;
    for (int key = 0; key < kDateSize; ++key)
        if (ReadInt(kDateKeys[key]) != stored[key])
            return true;
    WriteRecord(stored, today);
    return true;
}

// The counters go first and the date last, as a database writes its commit
// after the data: a process ended or a write failed at any point
// leaves a date that is not today's, which the next run rolls over. A
// write that fails ends the roll-over and nothing is put back: the other
// program that holds the file may have written since.
void UserDataStore::WriteRecord(const int (&stored)[3], const int (&today)[3]) const
{
    if (!WriteNumber(kUseTime, 0) || !WriteNumber(kViewPicNums, 0))
        return;
    for (int key = 0; key < kDateSize; ++key)
        if (stored[key] != today[key] && !WriteNumber(kDateKeys[key], today[key]))
            return;
}

int UserDataStore::ReadInt(LPCWSTR key) const
{
    return static_cast<int>(GetPrivateProfileIntW(section.Get(), key, 0, g_userDataPath.Get()));
}

bool UserDataStore::WriteNumber(LPCWSTR key, int value) const
{
    WCHAR text[kNumberTextSize];
    IntToText(value, text);
    return WritePrivateProfileStringW(section.Get(), key, text, g_userDataPath.Get());
}

void UserDataStore::ReadCounters()
{
    useTime = ReadInt(kUseTime);
    viewPicNums = ReadInt(kViewPicNums);
}
