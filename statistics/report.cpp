#include "common/int_to_text.h"
#include "statistics/debug_line.h"
#include "statistics/statistics_uploader.h"
#include "userdata/user_data_path.h"
#include "userdata/user_data_store.h"

namespace {

const int kDateTextSize = 32;
const WCHAR kVersionKey[] = TEXT("Software\\Marrowby Network\\Vestrel");

// Today's local date as YYYY-MM-DD.
void FormatToday(WCHAR (&date)[kDateTextSize])
{
    for (WCHAR& c : date)
        c = 0;
    SYSTEMTIME today;
    GetLocalTime(&today);
    wsprintfW(date, TEXT("%04d-%02d-%02d"), today.wYear, today.wMonth, today.wDay);
}

// The installed version, or empty. The buffer keeps one character past the
// value's room so a value that fills it whole still ends; a value too long for
// it counts as no version.
void ReadInstalledVersion(WCHAR (&version)[kVersionSize])
{
    for (WCHAR& c : version)
        c = 0;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    DWORD size = MAX_PATH * sizeof(WCHAR);
    if (RegQueryValueExW(key, TEXT("Version"), nullptr, nullptr, reinterpret_cast<LPBYTE>(version), &size) ==
        ERROR_MORE_DATA)
        version[0] = 0;
    RegCloseKey(key);
}

// The first call makes the store, which rolls the daily record over; then
// the user id as the data file holds it now; 0 without a store or a path.
int RollOverAndReadUserId()
{
    if (!GetUserDataStore() || g_userDataPath.IsEmpty())
        return 0;
    return ReadFileUserId();
}

}  // namespace

void StatisticsUploader::Report(int eventKind, LPCWSTR extraText, int eventValue, LPCWSTR eventText)
{
    WCHAR userIdText[kNumberTextSize];
    IntToText(RollOverAndReadUserId(), userIdText);
    WCHAR date[kDateTextSize];
    FormatToday(date);
    if (!currentVersion[0])
        ReadInstalledVersion(currentVersion);

    UploadReport report = {eventKind, fixedCode, currentVersion, date, userIdText, newVersion,
                           eventValue, eventText, extraText};
    LPCWSTR outcome = TEXT("not exist");
    if (uploadEntry)
        outcome = uploadEntry(&report) == 1 ? TEXT("success") : TEXT("failed");
    WriteDebugLine(TEXT("StatisticsUpload  *****   "), outcome, TEXT(""));
}
