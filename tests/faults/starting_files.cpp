#include "tests/faults/starting_files.h"

namespace {

std::u16string OldDay(const std::u16string& fixture)
{
    return fixture;
}

std::u16string SameDay(const std::u16string& fixture)
{
    const std::u16string record = u"[1024]\r\nDay=6\r\n";
    std::u16string text = fixture;
    return text.replace(text.find(record), record.size(), u"[1024]\r\nDay=7\r\n");
}

std::u16string NoFile(const std::u16string&)
{
    return u"";
}

std::u16string NoSection(const std::u16string& fixture)
{
    return fixture.substr(0, fixture.find(u"[1024]"));
}

}  // namespace

// An empty version where the module reads the registry itself beside the
// script's own read.
const StartingFile kStartingFiles[4] = {
    {"old-day", "2.0.0.1", OldDay},
    {"same-day", "2.0.0.1", SameDay},
    {"no-file", nullptr, NoFile},
    {"no-section", "", NoSection},
};
