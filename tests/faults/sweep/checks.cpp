#include "tests/faults/sweep/checks.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

const char kMarker[] = "***XXXXXXXXXXXXXXXXX****";
const char kOutcome[] = "StatisticsUpload  *****   ";

bool IsOutcome(const std::string& line)
{
    return line.compare(0, sizeof kOutcome - 1, kOutcome) == 0;
}

// The lines without the uploader's creation (its marker and the
// executable's path), each outcome as one word; the creation's place is
// left out; created tells whether they were there.
std::vector<std::string> Normalised(const std::vector<std::string>& lines, bool& created)
{
    std::vector<std::string> kept;
    created = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!created && lines[i] == kMarker && i + 1 < lines.size()) {
            created = true;
            ++i;
            continue;
        }
        kept.push_back(IsOutcome(lines[i]) ? std::string(kOutcome) : lines[i]);
    }
    return kept;
}

}  // namespace

std::vector<std::string> LoadFaults(const LoadRecord& clean, const LoadRecord& failed)
{
    std::vector<std::string> faults = failed.faults;
    bool cleanCreated;
    bool failedCreated;
    if (Normalised(clean.lines, cleanCreated) != Normalised(failed.lines, failedCreated))
        faults.push_back("the debugger lines differ from a run without the failure");
    if (!failedCreated)
        faults.push_back("no uploader was made");
    const long successes = std::count(failed.lines.begin(), failed.lines.end(), std::string(kOutcome) + "success");
    if (successes != static_cast<long>(failed.reports.size()))
        faults.push_back(std::to_string(successes) + " success lines for " + std::to_string(failed.reports.size()) +
                         " reports received");
    if (std::count(failed.lines.begin(), failed.lines.end(), std::string(kOutcome) + "failed"))
        faults.push_back("a failed line, though the upload library answers success");
    return faults;
}

std::vector<std::u16string> AcceptedDataFiles(const std::u16string& before, const std::u16string& rolled)
{
    std::vector<std::u16string> accepted = {before, rolled};
    // The user's record in the rolled file, from its date keys on.
    const size_t userId = before.find(u"UserId=");
    const size_t idEnd = before.find(u"\r\n", userId);
    if (userId == std::u16string::npos || idEnd == std::u16string::npos)
        return accepted;
    const std::u16string header = u"[" + before.substr(userId + 7, idEnd - userId - 7) + u"]\r\n";
    const size_t record = rolled.find(header);
    if (record == std::u16string::npos)
        return accepted;
    std::u16string today;
    for (size_t line = record + header.size(); line < rolled.size() && rolled[line] != u'[';) {
        const size_t end = rolled.find(u"\r\n", line);
        const std::u16string text = rolled.substr(line, end == std::u16string::npos ? end : end + 2 - line);
        for (const char16_t* key : {u"Day=", u"Month=", u"Year=", u"UseTime=", u"ViewPicNums="})
            if (text.compare(0, std::char_traits<char16_t>::length(key), key) == 0)
                today += text;
        if (end == std::u16string::npos)
            break;
        line = end + 2;
    }
    accepted.push_back(rolled + u"[0]\r\n" + today);
    return accepted;
}

std::u16string ReadDataFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}
