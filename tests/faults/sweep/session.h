// The example installer's own script run on the module: its install
// section in one load of the module, then its uninstall section in a fresh
// one, as the uninstaller's own process loads it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What one load of the module wrote and sent.
struct LoadRecord {
    std::vector<std::string> lines;
    std::vector<std::string> reports;  // as the upload library recorded them
    std::vector<std::string> faults;   // what went wrong in the installer's view
};

struct SessionPaths {
    std::string module;
    std::string script;         // the example installer's script
    std::string includeFolder;  // where its !include is found
    std::string appFolder;      // $INSTDIR and $PLUGINSDIR, where the upload library is bound from, in Windows form
    std::string reports;        // where the upload library records its reports
};

enum Section { kInstall, kUninstall };

// Reads both sections of the script; false, with the reason, when it cannot.
bool ReadSessionScript(const SessionPaths& paths, std::string& error);

// One section in a load of the module of its own, as the installer or the
// uninstaller loads it.
LoadRecord RunSection(const SessionPaths& paths, Section section);

// The install section in a load that stays until the process ends, as an
// installer leaves it; false when the module does not load.
bool RunInstallLeftLoaded(const SessionPaths& paths);

// Both sections again and again in one load that stays, as an installer
// that loops runs them, while goOn(sessions done) says so; what went wrong.
std::vector<std::string> RunSessionsInOneLoad(const SessionPaths& paths, const std::function<bool(int)>& goOn);
