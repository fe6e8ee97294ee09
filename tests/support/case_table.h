// A case table whose every row is a test of its own, so that one row that
// fails on one target never hides what the other rows say there.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// A row's description as a test's name: its letters and digits, '_' for the rest.
inline std::string TestName(const char* description)
{
    std::string name;
    for (const char* c = description; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

template <typename Case>
std::string RowName(const ::testing::TestParamInfo<Case>& row)
{
    return TestName(row.param.name);
}
