// The commands an installer script calls. Each takes its arguments from the
// stack first, so they are consumed even when nothing else can be done.
#include "plugin/host.h"
#include "plugin/stack.h"
#include "statistics/debug_line.h"
#include "statistics/statistics_uploader.h"

namespace {

// Pops at most the buffer's room, so a longer entry is cut rather than overrun
// it. A cut never keeps half a surrogate pair: the upload library and the
// debugger get valid UTF-16.
template <int size>
void PopText(WCHAR (&buffer)[size])
{
    for (WCHAR& c : buffer)
        c = 0;
    PopStringN(buffer, size);
    if (IS_HIGH_SURROGATE(buffer[size - 2]))
        buffer[size - 2] = 0;
}

// The line goes out before the uploader is created, so it is written even
// when there is none.
void SetVersion(LPCWSTR command, void (StatisticsUploader::*store)(LPCWSTR))
{
    WCHAR version[MAX_PATH];
    PopText(version);
    WriteDebugLine(version, command, TEXT(""));
    if (StatisticsUploader* uploader = GetStatisticsUploader())
        (uploader->*store)(version);
}

}  // namespace

PLUGIN_COMMAND(SetCurrVersion)
{
    SetVersion(TEXT("SetCurrVersion"), &StatisticsUploader::StoreCurrentVersion);
}

PLUGIN_COMMAND(SetNewVersion)
{
    SetVersion(TEXT("SetNewVersion"), &StatisticsUploader::StoreNewVersion);
}

PLUGIN_COMMAND(RefreshUploadStatistics)
{
    WCHAR directory[MAX_PATH];
    PopText(directory);
    if (StatisticsUploader* uploader = GetStatisticsUploader())
        uploader->Reload(directory);
}

PLUGIN_COMMAND(UploadStatistics)
{
    int eventKind = PopInt();
    StatisticsUploader* uploader = GetStatisticsUploader();
    if (!uploader)
        return;
    WCHAR kindText[kNumberTextSize];
    IntToText(eventKind, kindText);
    WriteDebugLine(kindText, TEXT("@@UploadStatistics@@"), TEXT(""));
    uploader->Report(eventKind, TEXT(""), 0, TEXT(""));
}

PLUGIN_COMMAND(UploadUninstallStartStatistics)
{
    int eventValue = PopInt();
    WCHAR eventText[kUninstallTextSize];
    PopText(eventText);
    StatisticsUploader* uploader = GetStatisticsUploader();
    if (!uploader)
        return;
    WCHAR valueText[kNumberTextSize];
    IntToText(eventValue, valueText);
    WriteDebugLine(valueText, TEXT("@@UploadUninstallStart@@"), eventText);
    uploader->Report(3, TEXT(""), eventValue, eventText);
}
