// Captures the debugger channel, which the stand-in writes to standard error.
#pragma once

#include <string>
#include <vector>

class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // The lines written so far, in order.
    std::vector<std::string> Lines();

private:
    std::string m_path;
    int m_savedStderr;
};
