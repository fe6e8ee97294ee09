/*
 * Runs the host program in a process of its own and collects what it prints. The constructor
 * prepares the folders and copies the executable in, and Run then writes the script, builds
 * arguments and environment, waits for the process and reads its two redirected streams back as
 * lines. Reports reads the file that QUARVINE_REPORTS names to the process. Runs of one object
 * share one temporary root, so what a run leaves under hklm or in reports.txt is there for the
 * next, while the script and both output files are overwritten.
 */
#include "tests/host/host_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives no lines, like an empty one.
std::vector<std::string> ReadLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

HostRunner::HostRunner()
{
    fs::create_directories(Installer().parent_path());
    fs::create_directories(m_root.Path() / "roaming");
    fs::copy_file(QUARVINE_HOST_PATH, Installer());
}

std::string HostRunner::InstallerPath() const
{
    std::string path = Installer().string();
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void HostRunner::PutUploadLibrary(const fs::path& folder) const
{
    fs::create_directories(folder);
    fs::copy_file(UPLOAD_STANDIN_PATH, folder / "MBStatisticsUpload.dll");
}

HostRun HostRunner::Run(const std::string& script, const std::string& name,
                        const std::vector<std::string>& options) const
{
    const fs::path scriptPath = m_root.Path() / "script.nsi";
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before the process starts.
    std::ofstream(scriptPath, std::ios::binary) << script;

    std::vector<std::string> arguments;
    if (*QUARVINE_EMULATOR)
        arguments.push_back(QUARVINE_EMULATOR);
    arguments.push_back(Installer().string());
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {QUARVINE_MODULE_PATH, scriptPath.string(), name});

    const std::vector<std::string> machine = {
        "APPDATA=" + (m_root.Path() / "roaming").string(),
        "QUARVINE_HKLM=" + (m_root.Path() / "hklm").string(),
        "QUARVINE_REPORTS=" + (m_root.Path() / "reports.txt").string(),
        "QUARVINE_CLOCK=1772877600",
        "TZ=UTC",
    };
    // An inherited variable is dropped when its name, compared up to and including the '=', is one
    // of the machine's. "TZ=UTC" compares three characters, so an inherited "TZ=CET" goes and
    // "TZDIR=/x" stays.
    std::vector<std::string> variables = machine;
    for (char** variable = environ; *variable; ++variable) {
        std::string entry = *variable;
        bool replaced = false;
        for (const std::string& own : machine)
            replaced |= entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
        if (!replaced)
            variables.push_back(entry);
    }

    // These pointers lead into the strings of arguments and variables, so neither vector may
    // change before the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const fs::path out = m_root.Path() / "stdout.txt";
    const fs::path err = m_root.Path() / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    // Stays -1 when the spawn fails, which WIFEXITED does not take for an exit, so the caller gets
    // exit status -1, as after a signal.
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadLines(out), ReadLines(err)};
}

std::vector<std::vector<std::string>> HostRunner::Reports() const
{
    std::vector<std::vector<std::string>> reports;
    for (const std::string& line : ReadLines(m_root.Path() / "reports.txt")) {
        std::vector<std::string> fields;
        // The added tab keeps an empty last field, which getline would otherwise drop.
        std::stringstream stream(line + '\t');
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        reports.push_back(fields);
    }
    return reports;
}
