// The promises every case of the sweep checks, against the run without a
// failure: true lines, the other load untouched, the record whole.
#pragma once

#include <string>
#include <vector>

#include "tests/faults/sweep/session.h"

// What the lines of the load in which the call failed break: each line of
// the run without a failure is there, in its order, but that the uploader's
// two lines may come a command later and an outcome may differ; each
// outcome but "not exist" is a report the upload library received and
// answered with answer (1, "success", or another, "failed").
std::vector<std::string> LoadFaults(const LoadRecord& clean, const LoadRecord& failed, int answer);

// Whether the data file after a case, that held before and is rolled when
// rolled over, is as before or rolled over whole: either of the two, or
// with a whole record of today added for the user id 0 that a failed read
// of the id gives, as for a file without the id. A file made where there
// was none is as before while every key it holds reads 0, as a missing one.
bool WholeRecord(const std::u16string& after, const std::u16string& before, const std::u16string& rolled);

// The text of a data file's bytes: UTF-16LE after its byte order mark, as
// the picture application writes it, or the single bytes of the file that
// Windows makes anew.
std::u16string ToText(const std::string& bytes);
