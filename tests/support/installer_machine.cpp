#include "tests/support/installer_machine.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');)
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.push_back("");
    return fields;
}

}  // namespace

std::string WindowsPath(const fs::path& path)
{
    std::string text = path.string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

std::vector<std::vector<std::string>> ReadReports(const fs::path& file)
{
    std::vector<std::vector<std::string>> reports;
    for (const std::string& line : ReadLines(file))
        reports.push_back(SplitFields(line));
    return reports;
}

InstallerMachine::InstallerMachine()
{
    fs::create_directories(InstallerFolder());
    fs::create_directories(RoamingFolder());
    fs::copy_file(QUARVINE_HOST_PATH, InstallerFolder() / "setup");
    m_environment["APPDATA"] = RoamingFolder().string();
    m_environment["QUARVINE_HKLM"] = (Root() / "hklm").string();
    m_environment["QUARVINE_REPORTS"] = (Root() / "reports.txt").string();
    m_environment["QUARVINE_CLOCK"] = "1772877600";
    m_environment["TZ"] = "UTC";
}

void InstallerMachine::PutUploadLibrary(const fs::path& folder) const
{
    fs::create_directories(folder);
    fs::copy_file(UPLOAD_STANDIN_PATH, folder / "MBStatisticsUpload.dll", fs::copy_options::overwrite_existing);
}

void InstallerMachine::PutLibraryWithoutEntry(const fs::path& folder) const
{
    fs::create_directories(folder);
    fs::copy_file(QUARVINE_MODULE_PATH, folder / "MBStatisticsUpload.dll", fs::copy_options::overwrite_existing);
}

void InstallerMachine::SetInstalledVersion(const std::string& bytes) const
{
    fs::path key = Root() / "hklm/Software/Marrowby Network/Vestrel";
    fs::create_directories(key);
    std::ofstream(key / "Version", std::ios::binary) << bytes;
}

InstallerRun InstallerMachine::Run(const std::vector<std::string>& lines) const
{
    std::string script = "Section \"Run\"\n";
    for (const std::string& line : lines)
        script += "  " + line + "\n";
    return RunScript(script + "SectionEnd\n", "Run");
}

InstallerRun InstallerMachine::RunScript(const std::string& text, const std::string& name,
                                         const std::vector<std::string>& options) const
{
    const fs::path script = Root() / "setup.nsi";
    std::ofstream(script, std::ios::binary) << text;

    std::vector<std::string> arguments;
    if (*QUARVINE_EMULATOR)
        arguments.push_back(QUARVINE_EMULATOR);
    arguments.push_back((InstallerFolder() / "setup").string());
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {QUARVINE_MODULE_PATH, script.string(), name});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        std::string entry = *variable;
        if (!m_environment.count(entry.substr(0, entry.find('='))))
            variables.push_back(entry);
    }
    for (const auto& [name, value] : m_environment)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const fs::path out = Root() / "stdout.txt";
    const fs::path err = Root() / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadLines(out), ReadLines(err)};
}

std::vector<std::vector<std::string>> InstallerMachine::Reports() const
{
    return ReadReports(Root() / "reports.txt");
}
