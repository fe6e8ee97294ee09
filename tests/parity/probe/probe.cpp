/*
 * Turns the results of calls into plain text, prints them as rows, and runs the groups of rows in
 * a fixed order so that two outputs can be compared line by line. The work folder is shared state:
 * main sets it from its argument before any group runs, InWork puts it in front of names, and
 * Quoted takes it out of results again. Test files are reached through the C runtime by relative
 * name, which works only while the work folder is also the current folder.
 */
#include "tests/parity/probe/probe.h"

#include <stdio.h>

namespace {

WideText g_workFolder;

// The sign < is escaped too, so a literal one cannot be taken for the start of an escape. A wide
// 0x2019 becomes <u2019>, high byte first, and a single byte 0x80 becomes <x80>.
std::string Escaped(unsigned c, bool wide)
{
    if (c == '\r')
        return "<CR>";
    if (c == '\n')
        return "<LF>";
    if (c == 0)
        return "<NUL>";
    if (c >= 0x20 && c < 0x7F && c != '<')
        return std::string(1, static_cast<char>(c));
    const std::string low(1, static_cast<char>(c & 0xFF));
    return wide ? "<u" + Hex(std::string(1, static_cast<char>(c >> 8)) + low) + ">" : "<x" + Hex(low) + ">";
}

}  // namespace

void SetWorkFolder(const char* windowsPath)
{
    g_workFolder = Widened(windowsPath);
}

WideText InWork(const char* relative)
{
    // The slashes are turned after the join, so those in the work folder change as well as those
    // in the relative name.
    WideText path = g_workFolder + static_cast<WCHAR>('\\') + Widened(relative);
    for (WCHAR& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Meant for ASCII: a char above 0x7F may be negative, and the cast would then give a different
// unit.
WideText Widened(const char* ascii)
{
    WideText text;
    for (; *ascii; ++ascii)
        text += static_cast<WCHAR>(*ascii);
    return text;
}

std::string Quoted(const WCHAR* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return Quoted(text, length);
}

std::string Quoted(const WCHAR* text, size_t length)
{
    const WideText all(text, length);
    std::string quoted = "'";
    for (size_t i = 0; i < length;) {
        // The test for an empty folder keeps the loop finite: an empty text matches at every
        // place, and i would then never move on.
        if (!g_workFolder.empty() && all.compare(i, g_workFolder.size(), g_workFolder) == 0) {
            quoted += "{work}";
            i += g_workFolder.size();
            continue;
        }
        quoted += Escaped(static_cast<unsigned>(all[i++]), true);
    }
    return quoted + "'";
}

std::string Number(long long value)
{
    return std::to_string(value);
}

std::string Truth(BOOL value)
{
    return value ? "TRUE" : "FALSE";
}

void PutFile(const char* relative, const std::optional<std::string>& bytes)
{
    // The old file goes first, so a row without bytes really starts with no file, even after an
    // earlier run.
    remove(relative);
    if (!bytes)
        return;
    // Binary mode keeps line breaks as given; text mode on Windows would write a second CR before
    // each LF of a CR LF pair.
    FILE* file = fopen(relative, "wb");
    if (!file)
        return;
    fwrite(bytes->data(), 1, bytes->size(), file);
    fclose(file);
}

std::string FileText(const char* relative)
{
    FILE* file = fopen(relative, "rb");
    if (!file)
        return "no file";
    std::string bytes;
    // The result is held as an int so that a byte 0xFF stays apart from EOF.
    for (int c; (c = fgetc(file)) != EOF;)
        bytes += static_cast<char>(c);
    fclose(file);
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        const WideText units = FromUtf16Le<WCHAR>(bytes);
        // With an odd number of bytes the last one is half a unit, so it is added as a single byte
        // after the closing quote instead of being lost.
        std::string odd = bytes.size() % 2 ? Escaped(static_cast<unsigned char>(bytes.back()), false) : "";
        return "utf-16le " + Quoted(units.c_str(), units.size()) + odd;
    }
    std::string quoted = "'";
    for (char c : bytes)
        quoted += Escaped(static_cast<unsigned char>(c), false);
    return quoted + "'";
}

void Print(const std::string& row, const std::string& result)
{
    const std::string line = row + '\t' + result + '\n';
    fputs(line.c_str(), stdout);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: probe WORK-FOLDER (in Windows form; also the current folder)\n", stderr);
        return 2;
    }
    SetWorkFolder(argv[1]);
    ProfileRows();
    EnvironmentRows();
    FileRows();
    RegistryRows();
    LibraryRows();
    PathAndStringRows();
    MemoryAndClockRows();
    return 0;
}
