#include "userdata/user_data_store.h"

#include "common/heap_object.h"
#include "common/int_to_text.h"
#include "userdata/user_data_path.h"

namespace {

// The record's keys in the order the file holds them.
const LPCWSTR kRecordKeys[] = {TEXT("Day"), TEXT("Month"), TEXT("Year"), TEXT("UseTime"), TEXT("ViewPicNums")};
const int kDateKeys = 3;
const int kRecordSize = 5;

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

void ReleaseUserDataStore()
{
    if (g_userDataStore) {
        g_userDataStore->Release();
        GlobalFree(g_userDataStore);
    }
    g_userDataStore = nullptr;
}

UserDataStore::UserDataStore() : useTime(0), userId(0), viewPicNums(0), day(0), month(0), year(0)
{
    if (g_userDataPath.IsEmpty())
        return;
    SetUser(ReadFileUserId());
    // Without memory for the name, every key would go to a section "" that
    // is no user's, ahead of the file's first section.
    if (section.IsEmpty())
        return;
    if (!CheckNewDay())
        ReadCounters();
}

void UserDataStore::SetUser(int id)
{
    userId = id;
    WCHAR idText[kNumberTextSize];
    IntToText(id, idText);
    section.Assign(idText);
}

bool UserDataStore::RefreshUserId()
{
    int fileUserId = ReadFileUserId();
    if (fileUserId == userId)
        return false;
    SetUser(fileUserId);
    return true;
}

// A new day writes the date keys that differ and resets both counters.
bool UserDataStore::CheckNewDay()
{
    SYSTEMTIME today;
    GetLocalTime(&today);
    bool userChanged = RefreshUserId();
    if ((day == 0 && month == 0 && year == 0) || userChanged) {
        day = ReadInt(kRecordKeys[0]);
        month = ReadInt(kRecordKeys[1]);
        year = ReadInt(kRecordKeys[2]);
    }
    if (userChanged)
        ReadCounters();
    // The file keeps the C runtime's calendar fields, which the picture
    // application reads: month 0 to 11, years since 1900.
    const int rolled[kRecordSize] = {today.wDay, today.wMonth - 1, today.wYear - 1900, 0, 0};
    if (day == rolled[0] && month == rolled[1] && year == rolled[2])
        return false;
    const int stored[kRecordSize] = {day, month, year, ReadInt(kRecordKeys[3]), ReadInt(kRecordKeys[4])};
    WriteRecord(stored, rolled);
    day = rolled[0];
    month = rolled[1];
    year = rolled[2];
    return true;
}

// Writes the date keys that differ, then both counters. A write that fails
// (the file held by another program, a full disk) puts back the keys already
// written: a record with today's date and the old day's counters would never
// be rolled over again, while the old day whole is rolled over next time.
void UserDataStore::WriteRecord(const int (&stored)[5], const int (&rolled)[5]) const
{
    int key = 0;
    for (; key < kRecordSize; ++key)
        if ((key >= kDateKeys || stored[key] != rolled[key]) && !WriteNumber(kRecordKeys[key], rolled[key]))
            break;
    if (key == kRecordSize)
        return;
    while (key-- > 0)
        if (key >= kDateKeys || stored[key] != rolled[key])
            WriteNumber(kRecordKeys[key], stored[key]);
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
    useTime = ReadInt(kRecordKeys[3]);
    viewPicNums = ReadInt(kRecordKeys[4]);
}
