#include "userdata/user_data_store.h"

#include "common/heap_object.h"
#include "common/int_to_text.h"
#include "userdata/user_data_path.h"

namespace {

// The record's keys in the order the file holds them.
const LPCWSTR kRecordKeys[] = {TEXT("Day"), TEXT("Month"), TEXT("Year"), TEXT("UseTime"), TEXT("ViewPicNums")};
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

void ReleaseUserData()
{
    g_userDataPath.Clear();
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

// A read that fails once reads as 0: another user only when a second read agrees.
bool UserDataStore::RefreshUserId()
{
    int fileUserId = ReadFileUserId();
    if (fileUserId == userId || ReadFileUserId() != fileUserId)
        return false;
    SetUser(fileUserId);
    return true;
}

// A new day writes the date keys that differ and resets both counters.
bool UserDataStore::CheckNewDay()
{
    SYSTEMTIME today;
    GetLocalTime(&today);
    // Construction calls this once, before the date was ever read.
    if (RefreshUserId())
        ReadCounters();
    day = ReadInt(kRecordKeys[0]);
    month = ReadInt(kRecordKeys[1]);
    year = ReadInt(kRecordKeys[2]);
    // The file keeps the C runtime's calendar fields, which the picture
    // application reads: month 0 to 11, years since 1900.
    const int rolled[kRecordSize] = {today.wDay, today.wMonth - 1, today.wYear - 1900, 0, 0};
    if (day == rolled[0] && month == rolled[1] && year == rolled[2])
        return false;
    // A read that fails once (the file held for a moment) reads as 0 and
    // would take today's record for an old one: a second reading must agree.
    int stored[kRecordSize];
    for (int key = 0; key < kRecordSize; ++key)
        stored[key] = ReadInt(kRecordKeys[key]);
    if (stored[0] != day || stored[1] != month || stored[2] != year)
        return false;
    WriteRecord(stored, rolled);
    day = rolled[0];
    month = rolled[1];
    year = rolled[2];
    return true;
}

// The date says whether the record is today's, so it is written after the
// counters that hold a count: a process ended or a write failed at any
// point leaves a date that is not today, which the next run rolls over.
// A counter that reads 0 already holds today's value, or is missing:
// written last, it keeps a new section in the file's order.
void UserDataStore::WriteRecord(const int (&stored)[5], const int (&rolled)[5]) const
{
    // The counters, the date, the counters again: before the date, the keys
    // that change; after it, the counters that read 0.
    static const BYTE kOrder[] = {3, 4, 0, 1, 2, 3, 4};
    const int kDateWritten = 5;
    int step = 0;
    for (; step < kRecordSize + 2; ++step) {
        const int key = kOrder[step];
        const bool changes = stored[key] != rolled[key];
        if ((step < kDateWritten) == changes && !WriteNumber(kRecordKeys[key], rolled[key], false))
            break;
    }
    if (step >= kDateWritten)
        return;
    // A best effort to keep the old day whole, in reverse: it stops at the
    // first write that fails, before any count comes back beside today's
    // date. A key that read 0 may have been missing: it is removed, not made.
    while (step-- > 0) {
        const int key = kOrder[step];
        if (stored[key] != rolled[key] && !WriteNumber(kRecordKeys[key], stored[key], true))
            return;
    }
}

int UserDataStore::ReadInt(LPCWSTR key) const
{
    return static_cast<int>(GetPrivateProfileIntW(section.Get(), key, 0, g_userDataPath.Get()));
}

bool UserDataStore::WriteNumber(LPCWSTR key, int value, bool removeZero) const
{
    WCHAR text[kNumberTextSize];
    IntToText(value, text);
    return WritePrivateProfileStringW(section.Get(), key, removeZero && !value ? nullptr : text,
                                      g_userDataPath.Get());
}

void UserDataStore::ReadCounters()
{
    useTime = ReadInt(kRecordKeys[3]);
    viewPicNums = ReadInt(kRecordKeys[4]);
}
