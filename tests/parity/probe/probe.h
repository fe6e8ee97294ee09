// The probe: every row of the side-by-side test, run through whichever
// Windows calls it is built against (the stand-in natively, Windows' own
// under Wine). Each row prints one line: its name, a tab, and what the
// call gave back in a text that reads the same on both.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "tests/support/file_bytes.h"

// A text of the calls under test: char16_t natively, wchar_t on Windows.
typedef std::basic_string<WCHAR> WideText;

// The folder the rows work in, as the calls name it; it is also the current folder.
void SetWorkFolder(const char* windowsPath);
WideText InWork(const char* relative);
WideText Widened(const char* ascii);

// A text in single quotes: printable ASCII as it is, the work folder as
// {work}, any other character as <CR>, <LF>, <NUL> or <uXXXX>.
std::string Quoted(const WCHAR* text);
std::string Quoted(const WCHAR* text, size_t length);
std::string Number(long long value);
std::string Truth(BOOL value);

// Files the rows start from and end with, through the C runtime and a path
// relative to the current folder, so that no call under test is needed.
void PutFile(const char* relative, const std::optional<std::string>& bytes);
// The bytes quoted like a text (<xXX>), or a file with the UTF-16LE mark as
// "utf-16le" and its code units; "no file" when there is none.
std::string FileText(const char* relative);

void Print(const std::string& row, const std::string& result);

void ProfileRows();
void EnvironmentRows();
void FileRows();
void RegistryRows();
void LibraryRows();
void PathAndStringRows();
void MemoryAndClockRows();
