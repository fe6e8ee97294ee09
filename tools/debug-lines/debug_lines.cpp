// debug-lines: runs a command as a debuggee, with every process it starts,
// and writes each debugger line the processes send to standard error as
// UTF-8, one line each. An exception that no process handles is reported
// too, so a crash cannot pass for silence. The exit code is the command's,
// or 3 after an unhandled exception. The system's own programs that the
// command starts, such as Wine's desktop process, which never exits, are
// let go at once and not waited for.
//
// debug-lines --through-ansi FILE writes each line of the UTF-8 file to
// standard output as a debugger receives it where OutputDebugStringW sends
// it in the ANSI code page, as Wine does. The lines come in a file, not on
// the command line, which Wine would read in the Linux locale's encoding.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

const int kCrashed = 3;
const int kCannotStart = 4;
// What OutputDebugStringW raises first, with the text's length (terminator
// included) and address; a debugger that handles it gets the exact UTF-16,
// and the process then sends no converted copy.
const DWORD kWideDebugString = 0x4001000A;

void WriteUtf8(HANDLE out, const std::wstring& text)
{
    std::string bytes(text.size() * 3 + 1, '\0');
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0],
                                     static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(length > 0 ? length : 0);
    bytes += '\n';
    DWORD written;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring ReadAnsi(const char* bytes)
{
    int length = MultiByteToWideChar(CP_ACP, 0, bytes, -1, nullptr, 0);
    std::wstring text(length > 0 ? length : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, -1, &text[0], length);
    return std::wstring(text.c_str());
}

// The text of one debugger line, as the debuggee wrote it: UTF-16 when it
// says so, otherwise in the ANSI code page. The count includes the terminator.
std::wstring ReadDebugString(HANDLE process, const void* address, SIZE_T units, bool unicode)
{
    const SIZE_T unitSize = unicode ? sizeof(WCHAR) : 1;
    std::vector<char> bytes(units * unitSize + sizeof(WCHAR), 0);
    SIZE_T read = 0;
    ReadProcessMemory(process, address, bytes.data(), units * unitSize, &read);
    if (unicode)
        return std::wstring(reinterpret_cast<const WCHAR*>(bytes.data()));
    return ReadAnsi(bytes.data());
}

// A program started from the Windows folder is the system's own, not the command's.
bool IsSystemProgram(HANDLE process)
{
    WCHAR windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    WCHAR image[MAX_PATH];
    DWORD size = MAX_PATH;
    return length > 0 && length < MAX_PATH - 1 && QueryFullProcessImageNameW(process, 0, image, &size) &&
           size > length && image[length] == L'\\' &&
           CompareStringOrdinal(image, static_cast<int>(length), windows, static_cast<int>(length), TRUE) ==
               CSTR_EQUAL;
}

// The command line after the program's own name, as the user gave it.
LPWSTR CommandTail()
{
    LPWSTR line = GetCommandLineW();
    bool quoted = false;
    for (; *line && (quoted || (*line != ' ' && *line != '\t')); ++line)
        if (*line == '"')
            quoted = !quoted;
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

// The text converted to the ANSI code page, as OutputDebugStringW does
// under Wine, and read back as this debugger reads an ANSI line.
std::wstring ThroughAnsi(const wchar_t* text)
{
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &bytes[0], size, nullptr, nullptr);
    return ReadAnsi(bytes.c_str());
}

bool WriteThroughAnsi(LPCWSTR file)
{
    HANDLE in = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    std::string bytes;
    char chunk[4096];
    DWORD read;
    while (ReadFile(in, chunk, sizeof chunk, &read, nullptr) && read)
        bytes.append(chunk, read);
    CloseHandle(in);
    for (size_t begin = 0; begin < bytes.size();) {
        size_t end = bytes.find('\n', begin);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(begin, end - begin);
        std::wstring wide(line.size() + 1, L'\0');
        MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
        WriteUtf8(GetStdHandle(STD_OUTPUT_HANDLE), ThroughAnsi(wide.c_str()));
        begin = end + 1;
    }
    return true;
}

}  // namespace

int main()
{
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments && count == 3 && lstrcmpW(arguments[1], L"--through-ansi") == 0)
        return WriteThroughAnsi(arguments[2]) ? 0 : kCannotStart;
    std::wstring command = CommandTail();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (command.empty() ||
        !CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, DEBUG_PROCESS, nullptr, nullptr, &startup,
                        &started)) {
        WriteUtf8(out, L"debug-lines: cannot start the command");
        return kCannotStart;
    }

    // A system program that outlives the command is left running as it is.
    DebugSetProcessKillOnExit(FALSE);
    std::vector<std::pair<DWORD, HANDLE>> processes;  // the command's own, until each exits
    auto processOf = [&processes](DWORD id) {
        for (const auto& process : processes)
            if (process.first == id)
                return process.second;
        return HANDLE(nullptr);
    };
    DWORD exitCode = 0;
    bool crashed = false;
    do {
        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, INFINITE))
            break;
        DWORD continueStatus = DBG_CONTINUE;
        const HANDLE process = processOf(event.dwProcessId);
        bool release = false;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            release = event.dwProcessId != started.dwProcessId && IsSystemProgram(event.u.CreateProcessInfo.hProcess);
            if (!release)
                processes.push_back({event.dwProcessId, event.u.CreateProcessInfo.hProcess});
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT:
            if (process)
                WriteUtf8(out, ReadDebugString(process, event.u.DebugString.lpDebugStringData,
                                               event.u.DebugString.nDebugStringLength, event.u.DebugString.fUnicode));
            break;
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
            if (record.ExceptionCode == EXCEPTION_BREAKPOINT && event.u.Exception.dwFirstChance)
                break;
            if (record.ExceptionCode == kWideDebugString && record.NumberParameters >= 2) {
                if (process)
                    WriteUtf8(out, ReadDebugString(process,
                                                   reinterpret_cast<const void*>(record.ExceptionInformation[1]),
                                                   record.ExceptionInformation[0], true));
                break;
            }
            continueStatus = DBG_EXCEPTION_NOT_HANDLED;
            if (process && !event.u.Exception.dwFirstChance) {
                WCHAR text[96];
                wsprintfW(text, L"debug-lines: unhandled exception 0x%08X at 0x%p in process %u",
                          static_cast<unsigned>(record.ExceptionCode), record.ExceptionAddress,
                          static_cast<unsigned>(event.dwProcessId));
                WriteUtf8(out, text);
                crashed = true;
            }
            break;
        }
        case EXIT_PROCESS_DEBUG_EVENT:
            if (event.dwProcessId == started.dwProcessId)
                exitCode = event.u.ExitProcess.dwExitCode;
            for (auto process = processes.begin(); process != processes.end(); ++process)
                if (process->first == event.dwProcessId) {
                    processes.erase(process);
                    break;
                }
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
        if (release)
            DebugActiveProcessStop(event.dwProcessId);
    } while (!processes.empty());
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return crashed ? kCrashed : static_cast<int>(exitCode);
}
