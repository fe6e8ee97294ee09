// What the sweep does differently on Windows and on the stand-in: how the
// module is loaded fresh with its calls counted and failed as planned, where
// its debugger lines come from, which libraries the process holds, what the
// process uses, and how a case that does not end is ended.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/faults/plan.h"
#include "tools/nsis-host/plugin_contract.h"

// Loads the module from path, its failable calls counted and its debugger
// lines caught; null when it cannot be loaded.
void* LoadSweptModule(const std::string& path);
// Unloads it and tells the installer's callbacks nothing: the caller has.
void UnloadSweptModule(void* module);

// Counts the module's failable calls from 0, none failing.
void ResetCalls(const std::string& modulePath);
int CallsCounted(const char* function);
// The key the call-th call of function (from 1) named; "" for none.
std::string KeyOfCall(const char* function, int call);
// Counting on, the k-th call of function from now on, and the count - 1
// after it, fail with error; any earlier plan is dropped.
void FailCall(const char* function, DWORD error, int k, int count);
// A second fault beside the one FailCall planned, counted the same way.
void AlsoFailCall(const char* function, DWORD error, int k, int count);
// The first call that FailCall planned runs write before it fails, as the
// program that holds the file writes at that moment.
void WriteAtTheFailure(void (*write)());
// The module's imports that the plan does not name, where they can be read.
std::vector<std::string> UnplannedImports(void* module);

// What the platform's side saw the module do wrong since the last call.
std::vector<std::string> TakeCallFaults();

// The module's lines since the last call, as UTF-8.
std::vector<std::string> TakeDebugLines();

// Unloads the library loaded from file, however often it was loaded;
// false when it was not loaded.
bool UnloadLibrary(const std::string& file);

// Every file under folder, by its path relative to it with '/' between
// names, with its size; read as cheaply as the platform allows.
std::map<std::string, unsigned long long> FilesUnder(const std::string& folder);

// Wine gives a Windows process an APPDATA of its own: the sweep sets its sandbox's.
void SetAppData(const std::string& folder);

// From now on, a GlobalFree of the module writes a line on standard output,
// "freed at the process's end", until the process has ended.
void WatchFreesAtProcessEnd();

// The process's private memory in bytes, and the handles it holds.
long long PrivateBytes();
long Handles();

// Ends the process, naming the case, when it has not called EndCase within
// seconds; a crash ends it naming the crash.
void StartCase(int seconds, const std::string& name);
void EndCase();
