/*
 * Sends the whole process's standard error to a temporary file while the object lives, so that
 * Lines can read it back.
 */
#include "tests/support/debug_capture.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

DebugCapture::DebugCapture()
{
    char pattern[] = "/tmp/quarvine-debug-XXXXXX";
    int fd = mkstemp(pattern);
    m_path = pattern;
    // Kept for the destructor, which restores standard error from it.
    m_savedStderr = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

DebugCapture::~DebugCapture()
{
    dup2(m_savedStderr, STDERR_FILENO);
    close(m_savedStderr);
    unlink(m_path.c_str());
}

std::vector<std::string> DebugCapture::Lines()
{
    std::vector<std::string> lines;
    std::ifstream file(m_path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}
