/*
 * Turns a script file into the tokens of one section or function body. Physical lines are joined
 * into logical ones, and each passes through Reader::Line, which expands defines, splits the
 * result into tokens and then acts on the keyword. Includes and macro insertions feed their lines
 * back through the same method, so they share the defines, macros, open conditions and position in
 * the script. The order in Line matters: macro recording comes first, then conditions, then
 * whatever needs active lines.
 */
#include "tools/nsis-host/script.h"

#include <stdlib.h>
#include <strings.h>

#include <algorithm>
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
        // The carriage return goes first, or it would hide a backslash before it. "a \" followed
        // by "b" gives the single line "a b".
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
        // Without a closing brace, or with an unknown name, only the current character is copied,
        // so a later ${ is still found. With just A defined, as 1, "x${A}${B}" gives "x1${B}". A
        // value put in is not scanned again.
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
        // Quotes count only at the start of a token: a"b c" gives a"b and c". An empty pair still
        // yields an empty token, and an unclosed quote runs to the end of the line.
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

namespace {

struct Macro {
    std::vector<std::string> parameters;
    std::vector<std::string> lines;  // as written: parameters and defines are expanded where inserted
};

// One open !if, !ifdef or !ifndef: whether the lines around it run, and
// whether its own lines run now.
struct Condition {
    bool enclosing;
    bool active;
};

// The preprocessor's view of the script, line by line: defines, conditions,
// includes and macros, as makensis sees them in an x86-unicode installer.
class Reader {
public:
    Reader(const std::vector<std::string>& includeFolders, const std::string& name, Script& script)
        : m_includeFolders(includeFolders), m_name(name), m_script(script)
    {
        m_defines["NSIS_CHAR_SIZE"] = "2";
        m_defines["NSIS_PTR_SIZE"] = "4";
    }

    bool ReadFile(const std::string& path, std::string& error)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path;
            return false;
        }
        std::vector<std::string> lines = ReadLogicalLines(in);
        // With the byte order mark left on, the first keyword would match nothing. Included files
        // pass through here too, so theirs is dropped as well.
        if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0)
            lines[0].erase(0, 3);
        for (const std::string& line : lines)
            if (!Line(line, error))
                return false;
        return true;
    }

    // False, with the reason, where a macro or a condition is left open.
    bool Closed(std::string& error) const
    {
        // Relies on error being empty on entry, since the result is read from it alone.
        if (m_recording)
            error = "!macro without !macroend";
        else if (!m_conditions.empty())
            error = "!if without !endif";
        return error.empty();
    }

    bool Found() const { return m_state != Before; }

private:
    bool Active() const { return m_conditions.empty() || m_conditions.back().active; }

    bool Line(const std::string& line, std::string& error)
    {
        // While recording, nothing but !macroend is recognised and the raw line is kept, so a
        // ${NAME} in the body takes the value it has at insertion. The first !macroend closes the
        // recording, even after a !macro line within the body.
        if (m_recording) {
            const Tokens raw = SplitLine(line);
            if (!raw.empty() && SameKeyword(raw[0], "!macroend"))
                m_recording = nullptr;
            else
                m_recording->lines.push_back(line);
            return true;
        }
        Tokens tokens = SplitLine(ExpandDefines(line, m_defines));
        if (tokens.empty())
            return true;
        const std::string& keyword = tokens[0];
        if (SameKeyword(keyword, "!ifdef") || SameKeyword(keyword, "!ifndef") || SameKeyword(keyword, "!if")) {
            bool holds = false;
            // Where lines are skipped the test is not evaluated, so a malformed !if there raises
            // no error; the condition is still pushed so that its !endif finds its partner.
            if (Active() && !Holds(tokens, holds, error))
                return false;
            m_conditions.push_back({Active(), Active() && holds});
            return true;
        }
        if (SameKeyword(keyword, "!else") || SameKeyword(keyword, "!endif")) {
            if (m_conditions.empty()) {
                error = keyword + " without !if";
                return false;
            }
            // !else flips the branch only where the enclosing lines run. Inside a skipped !if,
            // enclosing is false and both branches stay off; elsewhere a false !if goes from
            // inactive to active.
            if (SameKeyword(keyword, "!endif"))
                m_conditions.pop_back();
            else
                m_conditions.back().active = m_conditions.back().enclosing && !m_conditions.back().active;
            return true;
        }
        if (!Active()) {
            // A macro defined where the lines do not run is read and dropped.
            if (SameKeyword(keyword, "!macro")) {
                // Recording the body keeps its lines, such as an !endif, from being acted on as
                // directives.
                m_dropped = Macro();
                m_recording = &m_dropped;
            }
            return true;
        }
        const size_t at = NameIndex(tokens);
        if (SameKeyword(keyword, "!error")) {
            error = "!error: " + TokenAt(tokens, at);
            return false;
        }
        if (SameKeyword(keyword, "!include"))
            return Include(TokenAt(tokens, at), error);
        if (SameKeyword(keyword, "!macro")) {
            // The pointer stays valid while recording because std::map does not move its elements.
            // A second definition of a name replaces the first, and the min keeps a bare !macro
            // from stepping past the end of the tokens.
            m_recording = &m_macros[TokenAt(tokens, 1)];
            *m_recording = Macro{Tokens(tokens.begin() + std::min<size_t>(2, tokens.size()), tokens.end()), {}};
            return true;
        }
        if (SameKeyword(keyword, "!insertmacro"))
            return Insert(tokens, error);
        if (SameKeyword(keyword, "!define")) {
            m_defines[TokenAt(tokens, at)] = TokenAt(tokens, at + 1);
        } else if (SameKeyword(keyword, "Var")) {
            m_script.variables.push_back(TokenAt(tokens, at));
        } else if (m_state == Before && (SameKeyword(keyword, "Section") || SameKeyword(keyword, "Function"))) {
            // Before gives way to Inside only once, so the first section or function of that name
            // is taken and later ones are ignored. Unlike keywords, the name must match in letter
            // case.
            if (TokenAt(tokens, at) == m_name)
                m_state = Inside;
        } else if (m_state == Inside &&
                   (SameKeyword(keyword, "SectionEnd") || SameKeyword(keyword, "FunctionEnd"))) {
            m_state = After;
        } else if (m_state == Inside) {
            m_script.body.push_back(tokens);
        }
        return true;
    }

    // !ifdef NAME, !ifndef NAME, or !if A OP B of two integers.
    bool Holds(const Tokens& tokens, bool& holds, std::string& error) const
    {
        if (!SameKeyword(tokens[0], "!if")) {
            holds = m_defines.count(TokenAt(tokens, 1)) != 0;
            if (SameKeyword(tokens[0], "!ifndef"))
                holds = !holds;
            return true;
        }
        // Base 0 reads 0x10 as 16 and 010 as 8; text that begins with no number, such as an
        // undefined ${NAME}, reads as 0.
        const long a = strtol(TokenAt(tokens, 1).c_str(), nullptr, 0);
        const long b = strtol(TokenAt(tokens, 3).c_str(), nullptr, 0);
        const std::string op = TokenAt(tokens, 2);
        const std::map<std::string, bool> results = {{"==", a == b}, {"!=", a != b}, {"<", a < b},
                                                     {">", a > b},   {"<=", a <= b}, {">=", a >= b}};
        auto result = results.find(op);
        if (tokens.size() != 4 || result == results.end()) {
            error = "!if takes two numbers and one of == != < > <= >=";
            return false;
        }
        holds = result->second;
        return true;
    }

    bool Include(const std::string& file, std::string& error)
    {
        for (const std::string& folder : m_includeFolders) {
            const std::string path = folder + "/" + file;
            // The first folder that holds the file decides: if reading it fails, later folders are
            // not tried.
            if (std::ifstream(path, std::ios::binary))
                return ReadFile(path, error);
        }
        error = "!include: cannot find " + file;
        return false;
    }

    // Each ${parameter} of the body becomes its argument, as makensis does.
    bool Insert(const Tokens& tokens, std::string& error)
    {
        const std::string name = TokenAt(tokens, 1);
        auto macro = m_macros.find(name);
        if (macro == m_macros.end()) {
            error = "!insertmacro: no macro \"" + name + "\"";
            return false;
        }
        const size_t passed = tokens.size() < 2 ? 0 : tokens.size() - 2;
        if (passed != macro->second.parameters.size()) {
            error = "!insertmacro: macro \"" + name + "\" requires " +
                    std::to_string(macro->second.parameters.size()) + " parameter(s), passed " +
                    std::to_string(passed) + "!";
            return false;
        }
        Defines arguments;
        for (size_t i = 0; i < passed; ++i)
            arguments[macro->second.parameters[i]] = tokens[i + 2];
        // A copy, because a line of the body may define this macro again, which would replace the
        // vector while it is being walked.
        const std::vector<std::string> lines = macro->second.lines;
        // Arguments go in first, so a parameter hides a define of the same name; Line then expands
        // the defines that remain.
        for (const std::string& line : lines)
            if (!Line(ExpandDefines(line, arguments), error))
                return false;
        return true;
    }

    const std::vector<std::string>& m_includeFolders;
    const std::string m_name;
    Script& m_script;
    Defines m_defines;
    std::map<std::string, Macro> m_macros;
    Macro m_dropped;
    // The macro being recorded, in m_macros or m_dropped; null while lines are acted on.
    Macro* m_recording = nullptr;
    std::vector<Condition> m_conditions;
    enum { Before, Inside, After } m_state = Before;
};

}  // namespace

bool ReadScript(const std::string& path, const std::vector<std::string>& includeFolders, const std::string& name,
                Script& script, std::string& error)
{
    // A new reader for each call, so no define or macro carries over from an earlier read.
    Reader reader(includeFolders, name, script);
    if (!reader.ReadFile(path, error) || !reader.Closed(error))
        return false;
    if (!reader.Found())
        error = path + " has no section or function \"" + name + "\"";
    return reader.Found();
}
