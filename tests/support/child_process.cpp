/*
 * Starts a program with posix_spawnp and waits for it under a time limit. Run builds the argument
 * and environment arrays, sets up files, folder and process group, then hands the process id to
 * WaitWithin, which polls until the child ends or kills its whole group. Both report failure as
 * -1.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace {

// Longer than any installer run takes, even a first start of Wine's
// services; the route that runs Wine sets its own in QUARVINE_CHILD_SECONDS.
int ChildTimeoutSeconds()
{
    // Unset, zero, negative or non-numeric text all lead to the default of 120 seconds.
    const char* seconds = getenv("QUARVINE_CHILD_SECONDS");
    const int chosen = seconds ? atoi(seconds) : 0;
    return chosen > 0 ? chosen : 120;
}

std::vector<std::string> Environment(const std::map<std::string, std::string>& overrides)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        std::string entry = *variable;
        // Inherited entries whose name is overridden are dropped, so that no name appears twice
        // with two values.
        if (!overrides.count(entry.substr(0, entry.find('='))))
            variables.push_back(entry);
    }
    for (const auto& [name, value] : overrides)
        variables.push_back(name + "=" + value);
    return variables;
}

// The pointers borrow the strings' buffers, so texts must outlive them and stay unchanged. The
// closing null marks the end of the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void OpenOutput(posix_spawn_file_actions_t& actions, int fd, const std::filesystem::path& path)
{
    posix_spawn_file_actions_addopen(&actions, fd, path.empty() ? "/dev/null" : path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// Waits for the child, ending it and whatever it started once the time is up.
int WaitWithin(pid_t pid, const std::vector<std::string>& arguments)
{
    const int seconds = ChildTimeoutSeconds();
    const time_t deadline = time(nullptr) + seconds;
    int status;
    for (;;) {
        // Returns 0 while the child runs. Asking before the deadline check means a child that has
        // just ended still gives its status.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return status;
        if (ended == -1)
            return -1;
        if (time(nullptr) >= deadline)
            break;
        const timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    // The negative id addresses the process group, which works because Run made the child the
    // leader of its own. The wait that follows reaps the child.
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    std::string command;
    for (const std::string& argument : arguments)
        command += " " + argument;
    fprintf(stderr, "timed out after %d s, ended:%s\n", seconds, command.c_str());
    return -1;
}

}  // namespace

int Run(const ChildProcess& child)
{
    // Copied because argv needs writable characters and child is const.
    std::vector<std::string> arguments = child.arguments;
    std::vector<std::string> variables = Environment(child.environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    OpenOutput(actions, 1, child.output);
    OpenOutput(actions, 2, child.errors);
    if (!child.currentFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, child.currentFolder.c_str());
    // A group of its own, so that a child that hangs is ended with all it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Zero means a new group numbered by the child's own id.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid;
    // Stays -1 when the program cannot be started.
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0)
        status = WaitWithin(pid, arguments);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // A child that calls exit(3) gives 3; one ended by a signal gives -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
