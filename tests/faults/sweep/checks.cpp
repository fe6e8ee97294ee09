/*
 * Judges what a run with failed calls left behind and returns each departure as a sentence, so an
 * empty list means nothing was found. The debugger lines of a load are held against those of a
 * clean load, and the data file after it against its text before. File texts are first split into
 * sections, and values are then read by key, so blank lines and the spelling of a number do not
 * count as differences. The user's section is named by the id in the text before, and the same
 * name is then looked up in both. No state is kept between calls.
 */
#include "tests/faults/sweep/checks.h"

#include <string.h>

#include <algorithm>

#include "tests/support/file_bytes.h"

namespace {

const char kMarker[] = "***XXXXXXXXXXXXXXXXX****";
const char kOutcome[] = "StatisticsUpload  *****   ";
const size_t kLongestPath = 259;

// The length leaves out the array's closing NUL. Only the start is compared, so a line counts
// whether it goes on with success or failed.
bool IsOutcome(const std::string& line)
{
    return line.compare(0, sizeof kOutcome - 1, kOutcome) == 0;
}

// The lines without the uploader's creation (its marker and the
// executable's path), each outcome as one word; created tells whether they
// were there, and pathFits whether the path fits the module's buffer.
std::vector<std::string> Normalised(const std::vector<std::string>& lines, bool& created, bool& pathFits)
{
    std::vector<std::string> kept;
    created = false;
    pathFits = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only the first marker with a line after it is taken out. A second one stays among the
        // kept lines, so a second creation still shows as a difference, and so does a marker that
        // ends the list with no path.
        if (!created && lines[i] == kMarker && i + 1 < lines.size()) {
            created = true;
            // The increment steps over the path line, so the path itself is never compared between
            // runs, only measured: 259 characters fit, 260 do not.
            pathFits = lines[++i].size() <= kLongestPath;
            continue;
        }
        kept.push_back(IsOutcome(lines[i]) ? std::string(kOutcome) : lines[i]);
    }
    return kept;
}

// Walks the whole once, moving on in part at each match: a, c is found in a, b, c, but c, a is
// not, as c matches last and a is left over. An empty part is always found.
bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
    size_t at = 0;
    for (const std::string& line : whole)
        if (at < part.size() && part[at] == line)
            ++at;
    return at == part.size();
}

}  // namespace

std::vector<std::string> LoadFaults(const LoadRecord& clean, const LoadRecord& failed, int answer, bool lasting)
{
    // Starts from the faults the load recorded itself, so the caller gets both kinds in one list.
    std::vector<std::string> faults = failed.faults;
    bool cleanCreated;
    bool failedCreated;
    bool cleanPathFits;
    bool pathFits;
    const std::vector<std::string> expected = Normalised(clean.lines, cleanCreated, cleanPathFits);
    const std::vector<std::string> seen = Normalised(failed.lines, failedCreated, pathFits);
    // A lasting failure may silence lines, even all of them, but may not add or reorder any. After
    // a single failure the lines must match exactly, outcomes aside.
    if (lasting ? !IsSubsequence(seen, expected) : seen != expected)
        faults.push_back("the debugger lines differ from a run without the failure");
    // Checked first because a clean run without an uploader gives nothing to hold the failed run
    // to.
    if (!cleanCreated)
        faults.push_back("the run without a failure made no uploader");
    else if (!failedCreated && !lasting)
        faults.push_back("no uploader was made");
    if (!cleanPathFits || !pathFits)
        faults.push_back("the executable's path line is longer than the module's buffer holds");
    const std::string said = answer == 1 ? "success" : "failed";
    const std::string unsaid = answer == 1 ? "failed" : "success";
    // Counted on the raw lines, since the normalised ones no longer tell success from failed. Each
    // outcome line must have a report the library received: two lines for one report is a fault,
    // and so is a report without its line.
    const long outcomes = std::count(failed.lines.begin(), failed.lines.end(), kOutcome + said);
    if (outcomes != static_cast<long>(failed.reports.size()))
        faults.push_back(std::to_string(outcomes) + " " + said + " lines for " + std::to_string(failed.reports.size()) +
                         " reports received");
    if (std::count(failed.lines.begin(), failed.lines.end(), kOutcome + unsaid))
        faults.push_back("a " + unsaid + " line, though the upload library answers " + std::to_string(answer));
    return faults;
}

namespace {

// In the order the roll-over writes them: the counters, then the date.
const char16_t* const kRecordKeys[] = {u"UseTime", u"ViewPicNums", u"Day", u"Month", u"Year"};
const int kRecordSize = 5;

struct IniSection {
    std::u16string name;  // "" for the lines before the first header
    std::vector<std::u16string> lines;
};

// The file's sections in order, blank lines left out: Windows drops them
// from any file it writes.
std::vector<IniSection> Sections(const std::u16string& text)
{
    // The nameless first section is there even for an empty text, so callers may read entry 0
    // unchecked.
    std::vector<IniSection> sections(1);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of(u"\r\n", at);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string line = text.substr(at, end - at);
        // Steps past one character only. The \n of a \r\n pair then yields an empty line, which is
        // dropped like a blank one.
        at = end + 1;
        if (line.empty())
            continue;
        // The name runs to the last bracket: [1024] gives 1024. A line that opens a bracket and
        // never closes it is kept as an ordinary line.
        if (line.front() == u'[' && line.find(u']') != std::u16string::npos)
            sections.push_back({line.substr(1, line.rfind(u']') - 1), {}});
        else
            sections.back().lines.push_back(line);
    }
    return sections;
}

// Returns the first section of that name, matching case, or null. The pointer is into the vector
// passed in, which must outlive it.
const IniSection* Find(const std::vector<IniSection>& sections, const std::u16string& name)
{
    for (const IniSection& section : sections)
        if (!section.name.empty() && section.name == name)
            return &section;
    return nullptr;
}

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
    return text;
}

// The line's key, lower case; empty for a line without '='.
std::u16string KeyOf(const std::u16string& line)
{
    const size_t equals = line.find(u'=');
    return equals == std::u16string::npos ? u"" : Lower(line.substr(0, equals));
}

// A value as the profile read gives it: its leading decimal number, 0 when missing.
int ValueOf(const IniSection* section, const char16_t* key)
{
    if (!section)
        return 0;
    for (const std::u16string& line : section->lines)
        if (KeyOf(line) == Lower(key)) {
            // The first line with the key decides; later duplicates are not looked at.
            const std::u16string value = line.substr(line.find(u'=') + 1);
            size_t at = 0;
            const bool negative = !value.empty() && value[0] == u'-';
            // Steps past one sign if there is one. So -12x reads as -12, and a value that starts
            // with a letter as 0.
            at += negative || (!value.empty() && value[0] == u'+');
            long long number = 0;
            for (; at < value.size() && value[at] >= u'0' && value[at] <= u'9'; ++at)
                number = number * 10 + (value[at] - u'0');
            return static_cast<int>(negative ? -number : number);
        }
    return 0;
}

bool IsRecordKey(const std::u16string& line)
{
    for (const char16_t* key : kRecordKeys)
        if (KeyOf(line) == Lower(key))
            return true;
    return false;
}

// A missing section gives an empty list, so one made anew with nothing but record keys compares
// equal to no section at all.
std::vector<std::u16string> OtherLines(const IniSection* section)
{
    std::vector<std::u16string> other;
    if (section)
        for (const std::u16string& line : section->lines)
            if (!IsRecordKey(line))
                other.push_back(line);
    return other;
}

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Missing keys print as 0, as they read: UseTime=0 ViewPicNums=0 Day=7 Month=2 Year=115.
std::string Describe(const IniSection* record)
{
    std::string text;
    for (const char16_t* key : kRecordKeys)
        text += (text.empty() ? "" : " ") + Narrow(key) + "=" + std::to_string(ValueOf(record, key));
    return text;
}

// All three parts must match, so a date only partly written is not yet today's. The parts are
// compared as the file holds them, without conversion.
bool IsToday(const IniSection* record, const FileDate& today)
{
    return ValueOf(record, u"Day") == today.day && ValueOf(record, u"Month") == today.month &&
           ValueOf(record, u"Year") == today.year;
}

// Today's date beside counters that are not today's: neither reset nor
// those of a record that was today's before.
bool MixesDays(const IniSection* after, const IniSection* before, const FileDate& today)
{
    if (!IsToday(after, today))
        return false;
    // With an old record of Day=6 and UseTime=30, today's date beside UseTime=30 is a mix, and
    // beside two zeros it is a roll-over. One counter reset and the other not is a mix too.
    const int counters[2] = {ValueOf(after, u"UseTime"), ValueOf(after, u"ViewPicNums")};
    const bool reset = counters[0] == 0 && counters[1] == 0;
    const bool kept = IsToday(before, today) && counters[0] == ValueOf(before, u"UseTime") &&
                      counters[1] == ValueOf(before, u"ViewPicNums");
    return !reset && !kept;
}

// Goes through the number, so a missing id names section 0.
std::u16string UserSection(const std::vector<IniSection>& sections)
{
    const int userId = ValueOf(Find(sections, u"LumoraUserData"), u"UserId");
    const std::string text = std::to_string(userId);
    return std::u16string(text.begin(), text.end());
}


// Every section but the user's and the one left out as before, the lines
// ahead of the first section included; the user's keys that are not the
// record's as before.
void OthersFaults(const std::vector<IniSection>& was, const std::vector<IniSection>& is, const std::u16string& user,
                  const std::u16string& leftOut, std::vector<std::string>& faults)
{
    auto others = [&](const std::vector<IniSection>& sections) {
        std::vector<std::pair<std::u16string, std::vector<std::u16string>>> kept;
        // Starts at 1 because the nameless lines are compared on their own below. The lists keep
        // file order, so sections that changed places count as changed.
        for (size_t i = 1; i < sections.size(); ++i)
            if (sections[i].name != user && sections[i].name != leftOut)
                kept.push_back({sections[i].name, sections[i].lines});
        return kept;
    };
    if (was[0].lines != is[0].lines)
        faults.push_back("keys were written outside any section");
    if (others(was) != others(is))
        faults.push_back("a section other than the user's record changed");
    if (OtherLines(Find(was, user)) != OtherLines(Find(is, user)))
        faults.push_back("a key of the user's section that is not the record's changed");
}

}  // namespace

bool IsTodaysRecord(const std::u16string& text, const FileDate& today)
{
    const std::vector<IniSection> sections = Sections(text);
    return IsToday(Find(sections, UserSection(sections)), today);
}

// UseTime is 1 so that a later reset to 0 by the module can be told from this record.
std::vector<RecordValue> RivalRecord(const FileDate& today)
{
    return {{"Day", today.day}, {"Month", today.month}, {"Year", today.year}, {"UseTime", 1}, {"ViewPicNums", 0}};
}

std::vector<std::string> RivalFaults(const std::u16string& after, const std::u16string& before,
                                     const FileDate& today)
{
    std::vector<std::string> faults;
    const std::vector<IniSection> was = Sections(before);
    const std::vector<IniSection> is = Sections(after);
    const std::u16string user = UserSection(was);
    OthersFaults(was, is, user, user, faults);
    const IniSection* record = Find(is, user);
    for (const RecordValue& written : RivalRecord(today)) {
        const std::u16string key(written.key, written.key + strlen(written.key));
        if (ValueOf(record, key.c_str()) != written.value) {
            // One fault is enough, as the description shows all five values.
            faults.push_back("the picture application's record was written over: " + Describe(record));
            break;
        }
    }
    return faults;
}

std::vector<std::string> RecordFaults(const std::u16string& after, const std::u16string& before,
                                      const RecordRules& rules)
{
    std::vector<std::string> faults;
    // The one check on the raw text: here even a dropped blank line counts.
    if (rules.unchanged && after != before)
        faults.push_back("the file changed on its record's own day");
    const std::vector<IniSection> was = Sections(before);
    const std::vector<IniSection> is = Sections(after);
    // Taken from the text before, so an id lost from the file shows as a changed section instead
    // of moving the checks to another user.
    const std::u16string user = UserSection(was);
    // A read of the id that fails from then on may put a record of user 0 beside.
    const bool other = rules.otherUserAllowed && user != u"0" && !Find(was, u"0") && Find(is, u"0");
    OthersFaults(was, is, user, other ? u"0" : user, faults);
    const IniSection* recordBefore = Find(was, user);
    const IniSection* record = Find(is, user);
    if (MixesDays(record, recordBefore, rules.today))
        faults.push_back("today's date beside counters that are not today's: " + Describe(record));
    // User 0 had no section before, so today's date is accepted there only beside counters at 0.
    if (other && MixesDays(Find(is, u"0"), nullptr, rules.today))
        faults.push_back("user 0's record mixes days: " + Describe(Find(is, u"0")));
    if (rules.rolledOver && !IsToday(record, rules.today))
        faults.push_back("the record was not rolled over to today: " + Describe(record));
    if (rules.countersKept && (ValueOf(record, u"UseTime") != ValueOf(recordBefore, u"UseTime") ||
                               ValueOf(record, u"ViewPicNums") != ValueOf(recordBefore, u"ViewPicNums")))
        faults.push_back("the day's counters changed: " + Describe(record));
    return faults;
}

std::vector<std::string> NewSectionFaults(const std::u16string& after, const std::u16string& before)
{
    const std::vector<IniSection> was = Sections(before);
    const std::vector<IniSection> is = Sections(after);
    const std::u16string user = UserSection(was);
    const IniSection* record = Find(is, user);
    // Only a section this run created is judged, since in an older one the keys already have their
    // places.
    if (Find(was, user) || !record)
        return {};
    std::vector<std::u16string> keys;
    for (const std::u16string& line : record->lines)
        keys.push_back(KeyOf(line));
    // Only the keys present are expected, so a roll-over cut short passes: UseTime, Day is in
    // order, Day, UseTime is not. A foreign or repeated key also fails the comparison.
    std::vector<std::u16string> expected;
    for (const char16_t* key : kRecordKeys)
        if (std::find(keys.begin(), keys.end(), Lower(key)) != keys.end())
            expected.push_back(Lower(key));
    if (keys != expected)
        return {"the new section's keys are not in the order UseTime, ViewPicNums, Day, Month, Year"};
    return {};
}

std::u16string ToText(const std::string& bytes)
{
    if (bytes.compare(0, 2, "\xFF\xFE") == 0)
        return FromUtf16Le(bytes);
    std::u16string text;
    for (char c : bytes)
        text += static_cast<char16_t>(static_cast<unsigned char>(c));
    return text;
}
