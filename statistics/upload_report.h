// The contract with MBStatisticsUpload.dll: one stdcall entry taking the
// address of a report. The record and its texts are valid only during the call.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

struct UploadReport {
    int eventKind;
    int fixedCode;
    LPCWSTR currentVersion;
    LPCWSTR reportDate;
    LPCWSTR userId;
    LPCWSTR newVersion;
    int eventValue;
    LPCWSTR eventText;
    LPCWSTR extraText;
};

#if defined(_WIN32) || defined(__i386__)
static_assert(sizeof(UploadReport) == 36, "the upload library reads a 36-byte report");
static_assert(offsetof(UploadReport, fixedCode) == 4 && offsetof(UploadReport, currentVersion) == 8 &&
                  offsetof(UploadReport, reportDate) == 12 && offsetof(UploadReport, userId) == 16 &&
                  offsetof(UploadReport, newVersion) == 20 && offsetof(UploadReport, eventValue) == 24 &&
                  offsetof(UploadReport, eventText) == 28 && offsetof(UploadReport, extraText) == 32,
              "the upload library reads each field at its offset");
#endif

typedef int(WINAPI* StatisticsUploadProc)(UploadReport* report);

const WCHAR kUploadLibraryName[] = TEXT("MBStatisticsUpload.dll");
const char kUploadEntryName[] = "StatisticsUpload";
