/*
 * mkdtemp makes the folder under /tmp and writes its unique name into the array, so the pattern
 * must be writable; the destructor drops errors instead of throwing.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

TempDir::TempDir()
{
    char pattern[] = "/tmp/quarvine-test-XXXXXX";
    m_path = mkdtemp(pattern);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
