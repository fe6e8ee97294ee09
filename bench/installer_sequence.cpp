// What an installer's reports cost: a full sequence (Init, two versions, one
// binding, 100 reports) on a freshly loaded module, with a userdata.ini that
// holds other users' sections of the size given ahead of this user's. Each
// report reads the file a fixed number of times, so the cost per report
// should grow linearly with the file.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/standin/utf16.h"
#include "platform/standin/windows_path.h"
#include "tools/nsis-host/installer_stack.h"

namespace fs = std::filesystem;

namespace {

const int kReports = 100;
const int kStringSize = 1024;

int WINAPI RegisterCallback(HMODULE, HostCallback)
{
    return 1;
}

// A roaming folder whose userdata.ini is put back before every sequence, so
// that each one rolls the day over as the first report of a run does.
class Machine {
public:
    explicit Machine(size_t otherUsersBytes)
    {
        char pattern[] = "/tmp/quarvine-bench-XXXXXX";
        m_root = mkdtemp(pattern);
        fs::create_directories(m_root / "Vestrel" / "userdata");
        for (int user = 1000; m_userData.size() < otherUsersBytes; ++user)
            m_userData += "[" + std::to_string(user) +
                          "]\r\nDay=12\r\nMonth=5\r\nYear=124\r\nUseTime=3600\r\nViewPicNums=250\r\n";
        m_userData += "[LumoraUserData]\r\nUserId=42\r\n[42]\r\nDay=1\r\nMonth=0\r\nYear=100\r\n";
        setenv("APPDATA", ToUtf8(ToWindowsPath(m_root).c_str()).c_str(), 1);
        setenv("QUARVINE_REPORTS", "/dev/null", 1);
    }
    ~Machine() { fs::remove_all(m_root); }

    void PutBackUserData() const
    {
        std::ofstream(m_root / "Vestrel" / "userdata" / "userdata.ini", std::ios::binary) << m_userData;
    }

private:
    fs::path m_root;
    std::string m_userData;
};

// A fresh copy of the module for every sequence: its process-wide objects
// are made once per load.
class FreshModule {
public:
    FreshModule()
    {
        char pattern[] = "/tmp/quarvine-bench-module-XXXXXX";
        close(mkstemp(pattern));
        m_copy = pattern;
    }
    ~FreshModule()
    {
        Unload();
        unlink(m_copy.c_str());
    }

    void Load()
    {
        Unload();
        fs::copy_file(QUARVINE_MODULE_PATH, m_copy, fs::copy_options::overwrite_existing);
        m_handle = dlopen(m_copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    }

    bool Loaded() const { return m_handle != nullptr; }

    void Call(const char* name, InstallerStack& stack, std::initializer_list<std::u16string> arguments)
    {
        for (auto argument = arguments.end(); argument != arguments.begin();)
            stack.Push(*--argument);
        HostCommand command = reinterpret_cast<HostCommand>(dlsym(m_handle, name));
        command(nullptr, stack.StringSize(), nullptr, stack.Head(), &m_extra);
    }

private:
    void Unload()
    {
        if (m_handle)
            dlclose(m_handle);
        m_handle = nullptr;
    }

    std::string m_copy;
    void* m_handle = nullptr;
    HostExtraParameters m_extra = {nullptr, nullptr, nullptr, RegisterCallback};
};

// The module's debugger lines, one per step, would drown the results.
class QuietDebugger {
public:
    QuietDebugger() : m_saved(dup(STDERR_FILENO))
    {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietDebugger()
    {
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }

private:
    int m_saved;
};

void InstallerSequence(benchmark::State& state)
{
    Machine machine(state.range(0));
    FreshModule module;
    const std::u16string uploadDirectory = ToWindowsPath(UPLOAD_STANDIN_DIR);
    QuietDebugger quiet;
    for (auto _ : state) {
        state.PauseTiming();
        machine.PutBackUserData();
        module.Load();
        if (!module.Loaded()) {
            state.SkipWithError("cannot load the module");
            break;
        }
        InstallerStack stack(kStringSize);
        state.ResumeTiming();

        module.Call("Init", stack, {});
        module.Call("SetCurrVersion", stack, {u"2.0.0.9"});
        module.Call("SetNewVersion", stack, {u"2.1.0.5"});
        module.Call("RefreshUploadStatistics", stack, {uploadDirectory});
        for (int report = 0; report < kReports; ++report)
            module.Call("UploadStatistics", stack, {u"1"});
    }
    state.counters["per_report"] =
        benchmark::Counter(kReports, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(InstallerSequence)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
