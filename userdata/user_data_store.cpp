#include "userdata/user_data_store.h"

#include "common/heap_object.h"
#include "common/int_to_text.h"
#include "userdata/user_data_path.h"

namespace {

const WCHAR kUserSection[] = TEXT("LumoraUserData");
const WCHAR kUserIdKey[] = TEXT("UserId");
const WCHAR kZero[] = TEXT("0");

UserDataStore* g_userDataStore = nullptr;

}  // namespace

UserDataStore* GetUserDataStore()
{
    EnsureUserDataPath();
    if (!g_userDataStore)
        g_userDataStore = NewHeapObject<UserDataStore>();
    return g_userDataStore;
}

UserDataStore::UserDataStore() : useTime(0), userId(0), viewPicNums(0), day(0), month(0), year(0)
{
    if (g_userDataPath.IsEmpty())
        return;
    userId = static_cast<int>(GetPrivateProfileIntW(kUserSection, kUserIdKey, 0, g_userDataPath.Get()));
    WCHAR idText[kNumberTextSize];
    IntToText(userId, idText);
    section.Assign(idText);
    // Without memory for the name, every key would go to a section "" that
    // is no user's, ahead of the file's first section.
    if (section.IsEmpty())
        return;
    if (CheckNewDay()) {
        WriteText(TEXT("UseTime"), kZero);
        WriteText(TEXT("ViewPicNums"), kZero);
    } else {
        ReadCounters();
    }
}

bool UserDataStore::RefreshUserId()
{
    int fileUserId = static_cast<int>(GetPrivateProfileIntW(kUserSection, kUserIdKey, 0, g_userDataPath.Get()));
    if (fileUserId == userId)
        return false;
    userId = fileUserId;
    WCHAR idText[kNumberTextSize];
    IntToText(userId, idText);
    section.Assign(idText);
    return true;
}

bool UserDataStore::CheckNewDay()
{
    SYSTEMTIME today;
    GetLocalTime(&today);
    bool userChanged = RefreshUserId();
    if ((day == 0 && month == 0 && year == 0) || userChanged) {
        day = ReadInt(TEXT("Day"));
        month = ReadInt(TEXT("Month"));
        year = ReadInt(TEXT("Year"));
    }
    // The file keeps the C runtime's calendar fields, which the picture
    // application reads: month 0 to 11, years since 1900.
    bool written = false;
    written |= UpdateDateKey(day, today.wDay, TEXT("Day"));
    written |= UpdateDateKey(month, today.wMonth - 1, TEXT("Month"));
    written |= UpdateDateKey(year, today.wYear - 1900, TEXT("Year"));
    if (userChanged)
        ReadCounters();
    return written;
}

bool UserDataStore::UpdateDateKey(int& field, int today, LPCWSTR key)
{
    if (field == today)
        return false;
    field = today;
    WCHAR text[kNumberTextSize];
    IntToText(today, text);
    WriteText(key, text);
    return true;
}

int UserDataStore::ReadInt(LPCWSTR key) const
{
    return static_cast<int>(GetPrivateProfileIntW(section.Get(), key, 0, g_userDataPath.Get()));
}

void UserDataStore::WriteText(LPCWSTR key, LPCWSTR value) const
{
    WritePrivateProfileStringW(section.Get(), key, value, g_userDataPath.Get());
}

void UserDataStore::ReadCounters()
{
    useTime = ReadInt(TEXT("UseTime"));
    viewPicNums = ReadInt(TEXT("ViewPicNums"));
}
