#include "tools/nsis-host/script.h"

#include <strings.h>

#include <fstream>
#include <map>

namespace {

typedef std::map<std::string, std::string> Defines;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'' || c == '`';
}

// Physical lines joined where one ends in a backslash, as makensis joins them.
std::vector<std::string> ReadLogicalLines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string pending;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            pending += line;
            continue;
        }
        lines.push_back(pending + line);
        pending.clear();
    }
    if (!pending.empty())
        lines.push_back(pending);
    return lines;
}

// ${NAME} of a define made so far becomes its value; any other stays as written.
std::string ExpandDefines(const std::string& line, const Defines& defines)
{
    std::string out;
    for (size_t i = 0; i < line.size();) {
        size_t close = line.compare(i, 2, "${") == 0 ? line.find('}', i + 2) : std::string::npos;
        auto define = close == std::string::npos ? defines.end() : defines.find(line.substr(i + 2, close - i - 2));
        if (define != defines.end()) {
            out += define->second;
            i = close + 1;
        } else {
            out += line[i++];
        }
    }
    return out;
}

// Where the name stands: after the keyword and its /options.
size_t NameIndex(const Tokens& tokens)
{
    size_t i = 1;
    while (i < tokens.size() && tokens[i].size() > 1 && tokens[i][0] == '/')
        ++i;
    return i;
}

std::string TokenAt(const Tokens& tokens, size_t i)
{
    return i < tokens.size() ? tokens[i] : std::string();
}

}  // namespace

bool SameKeyword(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

Tokens SplitLine(const std::string& line)
{
    Tokens tokens;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size() || line[i] == ';' || line[i] == '#')
            return tokens;
        std::string token;
        if (IsQuote(line[i])) {
            const char quote = line[i++];
            // $\" keeps a quote inside the token; it is expanded when the line runs.
            while (i < line.size() && line[i] != quote) {
                if (line.compare(i, 2, "$\\") == 0 && i + 2 < line.size() && line[i + 2] == quote) {
                    token += line.substr(i, 3);
                    i += 3;
                } else {
                    token += line[i++];
                }
            }
            if (i < line.size())
                ++i;
        } else {
            while (i < line.size() && !IsBlank(line[i]))
                token += line[i++];
        }
        tokens.push_back(token);
    }
}

bool ReadScript(const std::string& path, const std::string& name, Script& script, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<std::string> lines = ReadLogicalLines(in);
    if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0)
        lines[0].erase(0, 3);

    Defines defines;
    enum { Before, Inside, After } state = Before;
    for (const std::string& line : lines) {
        Tokens tokens = SplitLine(ExpandDefines(line, defines));
        if (tokens.empty())
            continue;
        const std::string& keyword = tokens[0];
        const size_t at = NameIndex(tokens);
        if (SameKeyword(keyword, "!define")) {
            defines[TokenAt(tokens, at)] = TokenAt(tokens, at + 1);
        } else if (SameKeyword(keyword, "Var")) {
            script.variables.push_back(TokenAt(tokens, at));
        } else if (state == Before && (SameKeyword(keyword, "Section") || SameKeyword(keyword, "Function"))) {
            if (TokenAt(tokens, at) == name)
                state = Inside;
        } else if (state == Inside && (SameKeyword(keyword, "SectionEnd") || SameKeyword(keyword, "FunctionEnd"))) {
            state = After;
        } else if (state == Inside) {
            script.body.push_back(tokens);
        }
    }
    if (state == Before)
        error = path + " has no section or function \"" + name + "\"";
    return state != Before;
}
