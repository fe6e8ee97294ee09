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

void WriteUtf8Line(FILE* file, LPCWSTR text)
{
    for (; *text; ++text) {
        unsigned int c = *text;
        if (c >= 0xD800 && c <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        }
        if (c < 0x80) {
            fputc(c, file);
        } else if (c < 0x800) {
            fputc(0xC0 | (c >> 6), file);
            fputc(0x80 | (c & 0x3F), file);
        } else if (c < 0x10000) {
            fputc(0xE0 | (c >> 12), file);
            fputc(0x80 | ((c >> 6) & 0x3F), file);
            fputc(0x80 | (c & 0x3F), file);
        } else {
            fputc(0xF0 | (c >> 18), file);
            fputc(0x80 | ((c >> 12) & 0x3F), file);
            fputc(0x80 | ((c >> 6) & 0x3F), file);
            fputc(0x80 | (c & 0x3F), file);
        }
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
    const char* result = getenv("QUARVINE_UPLOAD_RESULT");
    return result && *result ? atoi(result) : 1;
}
