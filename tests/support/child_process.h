// A real child process, as an installer is started: its own environment,
// current folder and output files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ChildProcess {
    std::vector<std::string> arguments;               // the program first
    std::map<std::string, std::string> environment;  // set over the test's own
    std::filesystem::path currentFolder;              // the test's own when empty
    std::filesystem::path output;                     // standard output; discarded when empty
    std::filesystem::path errors;                     // standard error; discarded when empty
};

// Runs the child to its end: its exit code, or -1 when it did not exit or
// had to be ended after two minutes, or the QUARVINE_CHILD_SECONDS that the
// route running Wine sets (standard error then names what was ended).
int Run(const ChildProcess& child);
