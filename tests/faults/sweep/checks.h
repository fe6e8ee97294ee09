// The promises every case of the sweep checks, against the run without a
// failure: true lines, the record whole.
#pragma once

#include <string>
#include <vector>

#include "tests/faults/sweep/session.h"

// What the lines of the load in which the call failed break: each line of
// the run without a failure is there, in its order, but that the uploader's
// two lines may come a command later and an outcome may differ; where a call
// fails from then on, lines may be missing, but none is added. Each outcome
// but "not exist" is a report the upload library received and answered with
// answer (1, "success", or another, "failed").
std::vector<std::string> LoadFaults(const LoadRecord& clean, const LoadRecord& failed, int answer, bool lasting);

// The record's date as the data file keeps it: day 1 to 31, month 0 to 11,
// years since 1900.
struct FileDate {
    int day;
    int month;
    int year;
};

struct RecordRules {
    FileDate today;
    bool rolledOver;        // the record must be today's
    bool countersKept;      // the day's counters must be as before
    bool otherUserAllowed;  // a read that fails from then on may take the user for 0
    bool unchanged;         // the file must be as before
};

// What the data file after a case, that held before, breaks: it holds the
// old day whole, today's record whole, or a record whose date is not
// today, which the next run rolls over; never today's date beside counters
// that are not today's. Every other section, and every other key of the
// user's, is as it was.
std::vector<std::string> RecordFaults(const std::u16string& after, const std::u16string& before,
                                      const RecordRules& rules);

// Whether the user's record in the data file is today's.
bool IsTodaysRecord(const std::u16string& text, const FileDate& today);

struct RecordValue {
    const char* key;
    int value;
};

// The record the picture application writes at its first use of the day,
// in the order it writes it.
std::vector<RecordValue> RivalRecord(const FileDate& today);

// What the data file after the picture application rolled the user's
// record over at one of the module's writes, which then failed, breaks:
// the record stands as it wrote it, every other section and key as before.
std::vector<std::string> RivalFaults(const std::u16string& after, const std::u16string& before,
                                     const FileDate& today);

// Where the roll-over made the user's section, its keys in the file's order.
std::vector<std::string> NewSectionFaults(const std::u16string& after, const std::u16string& before);

// The text of a data file's bytes: UTF-16LE after its byte order mark, as
// the picture application writes it, or the single bytes of the file that
// Windows makes anew.
std::u16string ToText(const std::string& bytes);
