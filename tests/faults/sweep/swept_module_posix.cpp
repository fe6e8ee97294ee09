// libQuarvine.so loaded with dlopen, whose copy of the stand-in asks this
// program's plan of failing calls; its debugger lines, on standard error,
// go to a file of the sweep's own while a module is loaded.
#include "tests/faults/sweep/swept_module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/standin/testing.h"

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

const char kLinesFile[] = "debug-lines.txt";
char g_case[256];

// Standard error goes to the lines file for good: a sanitizer's report of
// a crash lands there too, where the test that started the sweep reads it.
void CatchLines()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    int file = open(kLinesFile, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    dup2(file, STDERR_FILENO);
    close(file);
}

void CaseTimedOut(int)
{
    const char hung[] = "hung ";
    const char bound[] = ": no end within its bound\n";
    ssize_t written = write(STDOUT_FILENO, hung, sizeof hung - 1);
    written = write(STDOUT_FILENO, g_case, strlen(g_case));
    written = write(STDOUT_FILENO, bound, sizeof bound - 1);
    (void)written;
    _exit(4);
}

}  // namespace

void* LoadSweptModule(const std::string& path)
{
    CatchLines();
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void UnloadSweptModule(void* module)
{
    dlclose(module);
}

void ResetCalls(const std::string& modulePath)
{
    WatchCalls(modulePath.c_str());
}

int CallsCounted(const char* function)
{
    return CountedCalls(function);
}

std::string KeyOfCall(const char* function, int call)
{
    return KeyOfCountedCall(function, call);
}

void FailCall(const char* function, DWORD error, int k, int count)
{
    FailCalls(function, error, k, count);
}

void AlsoFailCall(const char* function, DWORD error, int k, int count)
{
    AlsoFailCalls(function, error, k, count);
}

void WriteAtTheFailure(void (*write)())
{
    WriteBeforeTheFailure(write);
}

// The stand-in's module has no import table: every call it makes is in the plan.
std::vector<std::string> UnplannedImports(void*)
{
    return {};
}

// The stand-in's loader follows the system's: the flags change nothing it could see.
std::vector<std::string> TakeCallFaults()
{
    return {};
}

std::vector<std::string> TakeDebugLines()
{
    std::vector<std::string> lines;
    std::ifstream file(kLinesFile, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    if (ftruncate(STDERR_FILENO, 0) != 0)
        lines.push_back("(the lines file could not be emptied)");
    return lines;
}

bool UnloadLibrary(const std::string& file)
{
    bool loaded = false;
    while (void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        loaded = true;
        dlclose(library);
        dlclose(library);
    }
    return loaded;
}

std::map<std::string, unsigned long long> FilesUnder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, unsigned long long> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] = entry.file_size();
    return files;
}

void SetAppData(const std::string& folder)
{
    setenv("APPDATA", folder.c_str(), 1);
}

// The library's end runs after the program's own destructors: the plan,
// which outlives them, tells each call itself.
void WatchFreesAtProcessEnd()
{
    fflush(stdout);
    TellEachCall("GlobalFree", "freed at the process's end\n");
}

long long PrivateBytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
    return static_cast<long long>(mallinfo2().uordblks);
}

long Handles()
{
    long count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder))
            ++count;
        closedir(folder);
    }
    return count;
}

void StartCase(int seconds, const std::string& name)
{
    snprintf(g_case, sizeof g_case, "%s", name.c_str());
    signal(SIGALRM, CaseTimedOut);
    alarm(static_cast<unsigned>(seconds));
}

void EndCase()
{
    alarm(0);
}
