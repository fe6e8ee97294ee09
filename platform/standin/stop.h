// A stop with a message, where Windows would corrupt its heap or where the
// module asks for what the stand-in does not carry: a silent wrong answer
// there could hide a change in the module.
#pragma once

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

[[noreturn]] inline void Stop(const char* message)
{
    ssize_t written = write(STDERR_FILENO, message, strlen(message));
    (void)written;
    abort();
}
