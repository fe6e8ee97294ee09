// The promises every case of the sweep checks, against the run without a
// failure: true lines, the other load untouched, the record whole.
#pragma once

#include <string>
#include <vector>

#include "tests/faults/sweep/session.h"

// What the lines of the load in which the call failed break: each line of
// the run without a failure is there, in its order, but that the uploader's
// two lines may come a command later and an outcome may differ; each
// "success" is a report the upload library received.
std::vector<std::string> LoadFaults(const LoadRecord& clean, const LoadRecord& failed);

// The data file as it may be after a case: as before, rolled over whole, or
// rolled over with a whole record of today added for the user id 0 that a
// failed read of the id gives, as for a file without the id.
std::vector<std::u16string> AcceptedDataFiles(const std::u16string& before, const std::u16string& rolled);

// The text of a data file, UTF-16LE as Windows writes it; empty for none.
std::u16string ReadDataFile(const std::string& path);
