// The data files each mode of the sweep starts from, made from the picture
// application's own file (tests/userdata/userdata.ini, whose record is of
// the day before the sweep's today), with the version an earlier installer
// left in the registry.
#pragma once

#include <string>

struct StartingFile {
    const char* name;
    const char* installedVersion;  // null: none, as on a computer it was never installed on
    // The file's text made from the fixture's; empty for no file and no data folder.
    std::u16string (*text)(const std::u16string& fixture);
};

// The first is the one from which the calls that take the same road
// whatever the file holds are swept.
extern const StartingFile kStartingFiles[4];
