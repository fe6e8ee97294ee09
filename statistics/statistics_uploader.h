// Binds the upload library's entry and holds the version texts every report carries.
#pragma once

#include "platform/platform.h"
#include "statistics/upload_report.h"

// A version as every report carries it: a command's text fits the 260
// characters it is popped into, and the installed one the registry value's
// 260 with a terminator beyond.
const int kVersionSize = MAX_PATH + 1;

class StatisticsUploader {
public:
    StatisticsUploader();

    void Reload(LPCWSTR directory);
    // The versions live in the object itself: once it exists, storing one
    // cannot fail, and no report goes out with a version the script set lost.
    void StoreCurrentVersion(LPCWSTR version) { lstrcpynW(currentVersion, version, kVersionSize); }
    void StoreNewVersion(LPCWSTR version) { lstrcpynW(newVersion, version, kVersionSize); }
    // In report.cpp, with the report's other parts.
    void Report(int eventKind, LPCWSTR extraText, int eventValue, LPCWSTR eventText);

private:
    void BindFrom(LPWSTR directory);

    WCHAR newVersion[kVersionSize];
    int fixedCode;
    WCHAR currentVersion[kVersionSize];
    StatisticsUploadProc uploadEntry;
};

// The process-wide uploader, created at the first call; none while no memory can be had.
StatisticsUploader* GetStatisticsUploader();
