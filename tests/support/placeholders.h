// Placeholders in expected texts for what a case learns only as it runs, such as
// the path of the installer it starts.
#pragma once

#include <map>
#include <string>
#include <vector>

const char kInstallerPlaceholder[] = "@installer";  // the installer's own path, as its debugger line shows it

typedef std::map<std::string, std::string> Placeholders;

// text with every placeholder in it replaced by its value.
inline std::string Placed(std::string text, const Placeholders& placeholders)
{
    for (const auto& [placeholder, value] : placeholders)
        for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    return text;
}

inline std::vector<std::string> Placed(std::vector<std::string> texts, const Placeholders& placeholders)
{
    for (std::string& text : texts)
        text = Placed(text, placeholders);
    return texts;
}
