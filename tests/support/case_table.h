// A case table whose every row is a test of its own, so that one row that
// fails on one target never hides what the other rows say there.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// The row's name as a test's name: its letters and digits, '_' for the rest.
template <typename Case>
std::string RowName(const ::testing::TestParamInfo<Case>& row)
{
    std::string name;
    for (const char* c = row.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}
