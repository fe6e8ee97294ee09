// A stand-in for MBStatisticsUpload.dll that shows what the plug-in sends.
// Each report becomes one line of nine tab-separated fields: appended as
// UTF-8 to the file named by QUARVINE_REPORTS, or written to the debugger
// channel when that is unset. QUARVINE_UPLOAD_RESULT sets the result (1).
#include <stdio.h>
#include <stdlib.h>

#include <initializer_list>

#include "common/int_to_text.h"
#include "common/text.h"
#include "statistics/upload_report.h"

namespace {

void AppendField(Text& line, LPCWSTR field)
{
    WCHAR one[2] = {0, 0};
    for (; *field; ++field) {
        switch (*field) {
        case '\\': line.Append(TEXT("\\\\")); break;
        case '\t': line.Append(TEXT("\\t")); break;
        case '\r': line.Append(TEXT("\\r")); break;
        case '\n': line.Append(TEXT("\\n")); break;
        default:
            one[0] = *field;
            line.Append(one);
        }
    }
}

void AppendNumber(Text& line, int value)
{
    WCHAR text[kNumberTextSize];
    IntToText(value, text);
    line.Append(text);
}

void FormatReport(const UploadReport& report, Text& line)
{
    AppendNumber(line, report.eventKind);
    line.Append(TEXT("\t"));
    AppendNumber(line, report.fixedCode);
    for (LPCWSTR text : {report.currentVersion, report.reportDate, report.userId, report.newVersion}) {
        line.Append(TEXT("\t"));
        AppendField(line, text);
    }
    line.Append(TEXT("\t"));
    AppendNumber(line, report.eventValue);
    for (LPCWSTR text : {report.eventText, report.extraText}) {
        line.Append(TEXT("\t"));
        AppendField(line, text);
    }
}

// One line of UTF-8, through the platform's own conversion.
void WriteUtf8Line(FILE* file, LPCWSTR text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    char* bytes = size > 0 ? static_cast<char*>(GlobalAlloc(GMEM_FIXED, size)) : nullptr;
    if (bytes) {
        if (WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, size, nullptr, nullptr) == size)
            fputs(bytes, file);
        GlobalFree(bytes);
    }
    fputc('\n', file);
}

}  // namespace

extern "C" int WINAPI StatisticsUpload(UploadReport* report)
{
    Text line;
    FormatReport(*report, line);
    const char* reports = getenv("QUARVINE_REPORTS");
    FILE* file = reports && *reports ? fopen(reports, "ab") : nullptr;
    if (file) {
        WriteUtf8Line(file, line.Get());
        fclose(file);
    } else {
        OutputDebugStringW(line.Get());
    }
    line.Clear();
    const char* result = getenv("QUARVINE_UPLOAD_RESULT");
    return result && *result ? atoi(result) : 1;
}
