// The script's variables: the registers $0-$9 and $R0-$R9, those declared
// with Var, and those given on the command line. All start empty.
#pragma once

#include <map>
#include <string>

class Variables {
public:
    Variables();

    void Declare(const std::string& name);
    void Set(const std::string& name, const std::string& value);
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }

    // The token as it runs: $\n, $\r, $\t, $\" and the like, $$ for $, and
    // $name of a known variable; any other $ stays as written.
    std::string Expand(const std::string& token) const;

private:
    // The longest known name that starts at text[at], or the empty text.
    std::string NameAt(const std::string& text, size_t at) const;

    std::map<std::string, std::string> m_values;
};
