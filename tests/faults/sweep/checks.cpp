#include "tests/faults/sweep/checks.h"

#include <algorithm>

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

std::vector<std::string> LoadFaults(const LoadRecord& clean, const LoadRecord& failed, int answer)
{
    std::vector<std::string> faults = failed.faults;
    bool cleanCreated;
    bool failedCreated;
    if (Normalised(clean.lines, cleanCreated) != Normalised(failed.lines, failedCreated))
        faults.push_back("the debugger lines differ from a run without the failure");
    if (!failedCreated)
        faults.push_back("no uploader was made");
    const std::string said = answer == 1 ? "success" : "failed";
    const std::string unsaid = answer == 1 ? "failed" : "success";
    const long outcomes = std::count(failed.lines.begin(), failed.lines.end(), kOutcome + said);
    if (outcomes != static_cast<long>(failed.reports.size()))
        faults.push_back(std::to_string(outcomes) + " " + said + " lines for " + std::to_string(failed.reports.size()) +
                         " reports received");
    if (std::count(failed.lines.begin(), failed.lines.end(), kOutcome + unsaid))
        faults.push_back("a " + unsaid + " line, though the upload library answers " + std::to_string(answer));
    return faults;
}

namespace {

// The lines of today's record in the rolled file's section of the user
// before names, from its date keys on.
std::u16string TodaysRecord(const std::u16string& before, const std::u16string& rolled)
{
    const size_t userId = before.find(u"UserId=");
    const size_t idEnd = before.find(u"\r\n", userId);
    if (userId == std::u16string::npos || idEnd == std::u16string::npos)
        return u"";
    const std::u16string header = u"[" + before.substr(userId + 7, idEnd - userId - 7) + u"]\r\n";
    const size_t record = rolled.find(header);
    if (record == std::u16string::npos)
        return u"";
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
    return today;
}

// Every line a section's name or a key of the value 0.
bool EveryKeyReadsZero(const std::u16string& text)
{
    for (size_t line = 0; line < text.size();) {
        size_t end = text.find(u"\r\n", line);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string one = text.substr(line, end - line);
        const bool header = !one.empty() && one.front() == u'[' && one.back() == u']';
        const size_t equals = one.find(u'=');
        if (!header && !(equals != std::u16string::npos && one.substr(equals + 1) == u"0"))
            return false;
        line = end + 2;
    }
    return true;
}

}  // namespace

bool WholeRecord(const std::u16string& after, const std::u16string& before, const std::u16string& rolled)
{
    if (after == before || after == rolled || (before.empty() && EveryKeyReadsZero(after)))
        return true;
    const std::u16string today = TodaysRecord(before, rolled);
    return !today.empty() && (after == before + u"[0]\r\n" + today || after == rolled + u"[0]\r\n" + today);
}

std::u16string ToText(const std::string& bytes)
{
    std::u16string text;
    if (bytes.compare(0, 2, "\xFF\xFE") != 0) {
        for (char c : bytes)
            text += static_cast<char16_t>(static_cast<unsigned char>(c));
        return text;
    }
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}
