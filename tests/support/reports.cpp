/*
 * Reads the tab-separated report file into SentReport values, and builds, compares and prints the
 * ones a test expects. Expected leaves the date empty unless given one, so a list of reports can
 * be written first and stamped by Dated once the day is known.
 */
#include "tests/support/reports.h"

#include <fstream>
#include <sstream>
#include <tuple>

namespace {

// The tuple holds references, so comparing copies no strings, but it must not outlive r.
auto Fields(const SentReport& r)
{
    return std::tie(r.eventKind, r.fixedCode, r.currentVersion, r.reportDate, r.userId, r.newVersion, r.eventValue,
                    r.eventText, r.extraText);
}

}  // namespace

bool SentReport::operator==(const SentReport& other) const
{
    return Fields(*this) == Fields(other);
}

void PrintTo(const SentReport& r, std::ostream* out)
{
    *out << "{kind " << r.eventKind << ", fixed " << r.fixedCode << ", current \"" << r.currentVersion
         << "\", date " << r.reportDate << ", user " << r.userId << ", new \"" << r.newVersion << "\", value "
         << r.eventValue << ", text \"" << r.eventText << "\", extra \"" << r.extraText << "\"}";
}

std::vector<SentReport> ReadReports(const std::filesystem::path& file)
{
    std::vector<SentReport> reports;
    // A file that cannot be opened gives no lines, so the result is empty.
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        // getline yields nothing after a final tab: "a\tb\t" splits into two fields, and the empty
        // third is added here. Without it a report with an empty extraText would count eight.
        if (!line.empty() && line.back() == '\t')
            fields.push_back("");
        if (fields.size() != 9) {
            reports.push_back({line, "", "", "", "", "", "", "", ""});
            continue;
        }
        reports.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7],
                           fields[8]});
    }
    return reports;
}

SentReport Expected(const std::string& eventKind, const std::string& currentVersion, const std::string& newVersion,
                    const std::string& eventValue, const std::string& eventText, const std::string& date)
{
    return {eventKind, "8", currentVersion, date, "0", newVersion, eventValue, eventText, ""};
}

std::vector<SentReport> Dated(std::vector<SentReport> reports, const std::string& date)
{
    // The list was passed by value, so the caller's reports keep their dates.
    for (SentReport& report : reports)
        report.reportDate = date;
    return reports;
}
