// What Windows answers for each row the probe prints: the answer Microsoft's
// documentation gives (or, where it says nothing, the answer of Wine, whose
// conformance tests run on Windows), and Wine's own answer on the rows where
// Wine departs from the documentation, as Debian 12's Wine 8.0 gives it.
#pragma once

#include <vector>

struct Answer {
    const char* row;
    const char* windows;
    const char* wine;  // null where Wine gives the Windows answer
};

extern const std::vector<Answer> kProfileAnswers;
extern const std::vector<Answer> kEnvironmentAnswers;
extern const std::vector<Answer> kFileAnswers;
extern const std::vector<Answer> kRegistryAnswers;
extern const std::vector<Answer> kLibraryAnswers;
extern const std::vector<Answer> kPathAndStringAnswers;
extern const std::vector<Answer> kMemoryAndClockAnswers;
