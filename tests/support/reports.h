// The reports the stand-in upload library received, as it writes them:
// one line each, its nine fields separated by tabs, read back by name.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

struct SentReport {
    std::string eventKind;
    std::string fixedCode;
    std::string currentVersion;
    std::string reportDate;
    std::string userId;
    std::string newVersion;
    std::string eventValue;
    std::string eventText;
    std::string extraText;

    bool operator==(const SentReport& other) const;
};

void PrintTo(const SentReport& report, std::ostream* out);

// A line without its nine fields comes back whole in eventKind, so that it
// matches no expected report.
std::vector<SentReport> ReadReports(const std::filesystem::path& file);

// A report as the module sends it for user 0 on date.
SentReport Expected(const std::string& eventKind, const std::string& currentVersion, const std::string& newVersion,
                    const std::string& eventValue, const std::string& eventText, const std::string& date = "");
// The reports, each on date.
std::vector<SentReport> Dated(std::vector<SentReport> reports, const std::string& date);
