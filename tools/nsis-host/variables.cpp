/*
 * Holds the script's variables by name and replaces references to them when a token is expanded.
 * Expansion scans the token once from the left, so text that a value brings in is not expanded
 * again.
 */
#include "tools/nsis-host/variables.h"

Variables::Variables()
{
    for (char digit = '0'; digit <= '9'; ++digit) {
        Declare(std::string(1, digit));
        Declare(std::string("R") + digit);
    }
}

void Variables::Declare(const std::string& name)
{
    // A variable that already exists keeps its value, since emplace does not overwrite.
    m_values.emplace(name, std::string());
}

void Variables::Set(const std::string& name, const std::string& value)
{
    m_values[name] = value;
}

std::string Variables::NameAt(const std::string& text, size_t at) const
{
    std::string longest;
    // The longest match wins: with OUT and OUTDIR declared, "$OUTDIR" finds OUTDIR. An empty
    // result means no name fits.
    for (const auto& variable : m_values)
        if (variable.first.size() > longest.size() && text.compare(at, variable.first.size(), variable.first) == 0)
            longest = variable.first;
    return longest;
}

std::string Variables::Expand(const std::string& token) const
{
    static const std::map<char, char> escapes = {
        {'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'"', '"'}, {'\'', '\''}, {'`', '`'}};
    std::string out;
    for (size_t i = 0; i < token.size();) {
        if (token[i] != '$' || i + 1 == token.size()) {
            out += token[i++];
        } else if (token[i + 1] == '$') {
            // Both signs are consumed together, so "$$R1" gives the text "$R1" and not the
            // variable's value.
            out += '$';
            i += 2;
        } else if (token[i + 1] == '\\' && i + 2 < token.size() && escapes.count(token[i + 2])) {
            out += escapes.at(token[i + 2]);
            i += 3;
        } else if (std::string name = NameAt(token, i + 1); !name.empty()) {
            out += m_values.at(name);
            i += 1 + name.size();
        } else {
            out += token[i++];
        }
    }
    return out;
}
