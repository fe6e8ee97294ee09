// Marks in expected texts for what a case learns only as it runs, such as
// the path of the installer it starts.
#pragma once

#include <map>
#include <string>
#include <vector>

const char kInstallerMark[] = "@installer";  // the installer's own path, as its debugger line shows it

typedef std::map<std::string, std::string> Marks;

// text with every mark in it replaced by the mark's value.
inline std::string Placed(std::string text, const Marks& marks)
{
    for (const auto& [mark, value] : marks)
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

inline std::vector<std::string> Placed(std::vector<std::string> texts, const Marks& marks)
{
    for (std::string& text : texts)
        text = Placed(text, marks);
    return texts;
}
