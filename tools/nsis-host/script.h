// What the stand-in host reads of an installer script: its defines, its
// declared variables, and the lines of one section or function body, with
// the files it includes and the macros it inserts, as makensis reads them.
#pragma once

#include <string>
#include <vector>

// One script line split into tokens, quotes removed, defines expanded;
// variables are expanded only when the line runs.
typedef std::vector<std::string> Tokens;

struct Script {
    std::vector<std::string> variables;  // declared with Var
    std::vector<Tokens> body;            // the chosen section or function, in order
};

// Reads the script at path and takes the body of the section or function
// called name. An !include is looked for in each of includeFolders, in
// order. False, with the reason in error, when it cannot, or at an !error.
bool ReadScript(const std::string& path, const std::vector<std::string>& includeFolders, const std::string& name,
                Script& script, std::string& error);

// Splits one line as makensis does: blanks separate tokens, "", '' or ``
// quote one, and ; or # at the start of a token begins a comment.
Tokens SplitLine(const std::string& line);

// NSIS keywords ignore letter case.
bool SameKeyword(const std::string& a, const char* b);
