// Binds the upload library's entry and holds the version texts every report carries.
#pragma once

#include "common/text.h"
#include "statistics/upload_report.h"

class StatisticsUploader {
public:
    StatisticsUploader();

    void Reload(LPCWSTR directory);
    void StoreCurrentVersion(LPCWSTR version) { currentVersion.Assign(version); }
    void StoreNewVersion(LPCWSTR version) { newVersion.Assign(version); }
    void Report(int eventKind, LPCWSTR extraText, int eventValue, LPCWSTR eventText);

private:
    void BindFrom(LPWSTR directory);

    Text newVersion;
    int fixedCode;
    Text currentVersion;
    StatisticsUploadProc uploadEntry;
};

// The process-wide uploader, created at the first call; none while no memory can be had.
StatisticsUploader* GetStatisticsUploader();
