// fault-sweep: runs the example installer's script on the module, its
// install and its uninstall section each in a load of its own, once
// without a failure from each starting file, then once for each case of
// each mode: a call of the fault plan failing once, or from then on, or
// the process ending at a write of the data file. Or, as "long", runs the
// sections again and again and tells what the process holds.
//
//   fault-sweep sweep MODULE ROOT APP APPDATA TODAY MODE FIRST-CASE [FUNCTION...]
//   fault-sweep long MODULE ROOT APP APPDATA SESSIONS SECONDS one|fresh
//
// MODE is once, lasting or ended; TODAY the data file's date of today,
// DAY/MONTH/YEAR. ROOT holds script/ (the example and its include file),
// starts/ (the data file's bytes before the install section, one file for
// each starting file below; empty: no data folder), and the machine's
// folders: installer/ (this program, beside the upload library), app/ (the
// upload library the install points the module at; APP is its Windows
// path), roaming/ (APPDATA in Windows form) and the current folder work/.
// The functions named, or every one of the plan, are failed. Each line on
// standard output is one fact: "calls START F N", "case I MODE START F
// ERROR K", "fault I: WHAT", "hung"/"crashed" and the case, "swept N" at
// the end, then "the end watched" before the process ends with the module
// loaded, and "freed at the process's end" for each GlobalFree then.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/faults/sweep/checks.h"
#include "tests/faults/sweep/swept_module.h"
#include "tests/support/file_bytes.h"
#include "tools/nsis-host/plugin_module.h"

namespace fs = std::filesystem;

namespace {

const int kCaseSeconds = 60;
const char kVersionKey[] = "Software\\Marrowby Network\\Vestrel";

// A starting file, and the version an earlier installer left in the
// registry: none on a fresh machine, and an empty one where the module
// reads the registry itself beside the script's own read.
struct Start {
    const char* name;
    const char* installedVersion;
};
const Start kStarts[] = {
    {"old-day", "2.0.0.1"},
    {"same-day", "2.0.0.1"},
    {"no-file", nullptr},
    {"no-section", ""},
};

// The calls whose road depends on the data file, its folders or the
// registry are swept from every starting file; the others (memory, the
// expansion of the data folder's name, finding and binding the upload
// library) take the same road whatever the file holds, and are swept from
// the first alone.
const char* const kCallsOfEveryStart[] = {"GetFileAttributesW", "CreateDirectoryW", "GetPrivateProfileIntW",
                                          "WritePrivateProfileStringW", "RegOpenKeyExW", "RegQueryValueExW"};

enum class Mode { kOnce, kLasting, kEnded };

struct Machine {
    fs::path root;
    SessionPaths paths;
    fs::path dataFile() const { return root / "roaming" / "Vestrel" / "userdata" / "userdata.ini"; }
};

void Say(const std::string& line)
{
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// Puts the data file back as bytes were, or no data folder at all for none.
void PutDataFile(const Machine& machine, const std::string& bytes)
{
    if (bytes.empty()) {
        fs::remove_all(machine.root / "roaming" / "Vestrel");
        return;
    }
    fs::create_directories(machine.dataFile().parent_path());
    WriteBytes(machine.dataFile(), bytes);
}

// The registry as an earlier installer left it, before the install section.
void PutRegistry(const Start& start)
{
    HklmDeleteKey(kVersionKey);
    if (start.installedVersion)
        HklmWriteString(kVersionKey, "Version", start.installedVersion);
}

// What the sweep and the upload library write themselves.
const char* const kSweepFiles[] = {"reports.txt", "sweep.txt", "sweep-errors.txt", "work/debug-lines.txt"};

// Every file under the root but the data folder's, the sweep's own and the
// stand-in's registry, where the script's own lines write, with its size.
std::map<std::string, unsigned long long> Files(const Machine& machine)
{
    std::map<std::string, unsigned long long> files = FilesUnder(machine.root.string());
    const std::string data = machine.dataFile().parent_path().lexically_relative(machine.root).generic_string() + "/";
    const char* registry = getenv("QUARVINE_HKLM");
    const std::string registryFolder =
        registry ? fs::path(registry).lexically_relative(machine.root).generic_string() + "/" : "";
    for (auto file = files.begin(); file != files.end();) {
        const std::string& path = file->first;
        const bool left = path.compare(0, data.size(), data) == 0 ||
                          (registry && path.compare(0, registryFolder.size(), registryFolder) == 0) ||
                          std::find(std::begin(kSweepFiles), std::end(kSweepFiles), path) != std::end(kSweepFiles);
        file = left ? files.erase(file) : std::next(file);
    }
    return files;
}

// The upload libraries planted where a load must not look, the current
// folder and the folder above the installer's, that were loaded; each is
// unloaded so that the next case starts clean.
std::vector<std::string> PlantedLibraries(const Machine& machine)
{
    std::vector<std::string> planted;
    for (const fs::path& folder : {machine.root / "work", machine.root}) {
        const std::string file = (folder / "MBStatisticsUpload.dll").string();
        if (UnloadLibrary(file))
            planted.push_back("a library loaded from " + file);
    }
    return planted;
}

std::u16string DataText(const Machine& machine)
{
    return ToText(ReadBytes(machine.dataFile()));
}

// What a run of a section without a failure leaves.
struct CleanRun {
    std::string dataBefore;
    LoadRecord record;
    std::string dataAfter;
    std::map<std::string, int> calls;  // of each planned function
};

CleanRun RunClean(const Machine& machine, const Start& start, Section section, const std::string& dataBefore)
{
    CleanRun run;
    run.dataBefore = dataBefore;
    PutDataFile(machine, dataBefore);
    if (section == kInstall)
        PutRegistry(start);
    ResetCalls(machine.paths.module);
    run.record = RunSection(machine.paths, section);
    run.dataAfter = ReadBytes(machine.dataFile());
    for (int i = 0; i < kFaultPlanSize; ++i)
        run.calls[kFaultPlan[i].function] = CallsCounted(kFaultPlan[i].function);
    return run;
}

struct Sweep {
    Machine machine;
    FileDate today;
    Mode mode;
    int firstCase;
    std::vector<std::string> functions;
    int answer;  // what the upload library answers
    std::map<std::string, unsigned long long> files;  // outside the data folder, as the sweep started
    int index = 0;
    std::chrono::duration<double> inSections{0};
};

const char* ModeName(Mode mode)
{
    return mode == Mode::kOnce ? "once" : mode == Mode::kLasting ? "lasting" : "ended";
}

// One case: the k-th call of function in the load failing with failure,
// once or from then on; for a process ended at a write, a second session
// without failures follows on the file left.
void RunCase(Sweep& sweep, const Start& start, const CleanRun (&clean)[2], const PlannedCall& call,
             const PlannedFailure& failure, int k)
{
    const Machine& machine = sweep.machine;
    const int inInstall = clean[0].calls.at(call.function);
    const int load = k <= inInstall ? 0 : 1;
    const int kInLoad = load ? k - inInstall : k;
    const std::string name = std::to_string(sweep.index) + " " + ModeName(sweep.mode) + " " + start.name + " " +
                             call.function + " " + failure.name + " " + std::to_string(k);
    Say("case " + name);
    PutDataFile(machine, clean[load].dataBefore);
    if (load == 0)
        PutRegistry(start);
    ResetCalls(machine.paths.module);
    FailCall(call.function, failure.error, kInLoad, sweep.mode == Mode::kOnce ? 1 : INT_MAX);
    StartCase(kCaseSeconds, name);
    const auto sectionStart = std::chrono::steady_clock::now();
    const Section section = load ? kUninstall : kInstall;
    const LoadRecord run = RunSection(machine.paths, section);
    sweep.inSections += std::chrono::steady_clock::now() - sectionStart;
    EndCase();

    std::vector<std::string> broken = LoadFaults(clean[load].record, run, sweep.answer, sweep.mode != Mode::kOnce);
    if (CallsCounted(call.function) < kInLoad)
        broken.push_back("the call to fail never came");
    const bool lastingRead = sweep.mode == Mode::kLasting && std::string(call.function) == "GetPrivateProfileIntW";
    RecordRules rules = {sweep.today, false, std::string(start.name) == "same-day" && !lastingRead, lastingRead};
    const std::u16string before = ToText(clean[load].dataBefore);
    for (const std::string& fault : RecordFaults(DataText(machine), before, rules))
        broken.push_back(fault);
    if (Files(machine) != sweep.files)
        broken.push_back("a file outside the data folder was written");
    for (const std::string& planted : PlantedLibraries(machine))
        broken.push_back(planted);

    if (sweep.mode == Mode::kEnded) {
        if (load == 0)
            PutRegistry(start);
        ResetCalls(machine.paths.module);
        StartCase(kCaseSeconds, name + " (the next session)");
        const LoadRecord next = RunSection(machine.paths, section);
        EndCase();
        for (const std::string& fault : LoadFaults(clean[load].record, next, sweep.answer, false))
            broken.push_back("the next session: " + fault);
        rules.rolledOver = true;
        for (const std::string& fault : RecordFaults(DataText(machine), before, rules))
            broken.push_back("after the next session: " + fault);
    }
    for (const std::string& fault : broken)
        Say("fault " + name + ": " + fault);
}

// The cases of one starting file. Each fails one call of the session, in
// the installer's or the uninstaller's load, which starts from what the
// run without a failure left before it. A process ended at a write is the
// k-th write and every later one failing: for the file, the same.
std::vector<std::string> SweepStart(Sweep& sweep, const Start& start)
{
    const Machine& machine = sweep.machine;
    const CleanRun clean[2] = {
        RunClean(machine, start, kInstall, ReadBytes(machine.root / "starts" / (std::string(start.name) + ".ini"))),
        RunClean(machine, start, kUninstall, ReadBytes(machine.dataFile()))};
    std::vector<std::string> faults;
    for (const CleanRun& run : clean)
        for (const std::string& fault : LoadFaults(run.record, run.record, sweep.answer, false))
            faults.push_back(fault);
    const RecordRules rolled = {sweep.today, true, std::string(start.name) == "same-day", false};
    for (const std::string& fault :
         RecordFaults(ToText(clean[0].dataAfter), ToText(clean[0].dataBefore), rolled))
        faults.push_back(fault);
    for (const std::string& fault : NewSectionFaults(ToText(clean[0].dataAfter), ToText(clean[0].dataBefore)))
        faults.push_back(fault);
    if (clean[0].record.reports.size() + clean[1].record.reports.size() != 4)
        faults.push_back("the upload library did not receive the four reports");
    for (const std::string& planted : PlantedLibraries(machine))
        faults.push_back(planted);
    for (const CleanRun& run : clean)
        for (int i = 0; i < kFaultPlanSize; ++i)
            Say(std::string("calls ") + start.name + " " + kFaultPlan[i].function + " " +
                std::to_string(run.calls.at(kFaultPlan[i].function)));

    for (int i = 0; i < kFaultPlanSize; ++i) {
        const PlannedCall& call = kFaultPlan[i];
        const std::vector<std::string>& only = sweep.functions;
        if (!only.empty() && std::find(only.begin(), only.end(), call.function) == only.end())
            continue;
        if (sweep.mode == Mode::kEnded && std::string(call.function) != "WritePrivateProfileStringW")
            continue;
        if (&start != kStarts && std::none_of(std::begin(kCallsOfEveryStart), std::end(kCallsOfEveryStart),
                                              [&](const char* name) { return name == std::string(call.function); }))
            continue;
        const int calls = clean[0].calls.at(call.function) + clean[1].calls.at(call.function);
        std::vector<PlannedFailure> failures = {{ERROR_ACCESS_DENIED, "ENDED"}};
        if (sweep.mode != Mode::kEnded)
            failures.assign(std::begin(call.failures), std::end(call.failures));
        for (const PlannedFailure& failure : failures)
            for (int k = 1; failure.name && k <= calls; ++k, ++sweep.index)
                if (sweep.index >= sweep.firstCase)
                    RunCase(sweep, start, clean, call, failure, k);
    }
    return faults;
}

int RunSweep(Sweep& sweep)
{
    std::vector<std::string> faults;
    if (void* module = LoadSweptModule(sweep.machine.paths.module)) {
        for (const std::string& name : UnplannedImports(module))
            faults.push_back("the module imports " + name + ", which the fault plan does not name");
        UnloadSweptModule(module);
    }
    sweep.files = Files(sweep.machine);
    const auto start = std::chrono::steady_clock::now();
    for (const Start& from : kStarts)
        for (const std::string& fault : SweepStart(sweep, from))
            faults.push_back(std::string(from.name) + ": " + fault);
    for (const std::string& fault : faults)
        Say("fault run without a failure: " + fault);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    Say("swept " + std::to_string(sweep.index) + " in " + std::to_string(spent.count()) + " s, " +
        std::to_string(sweep.inSections.count()) + " s of them in the sections");

    // The process ends with the module loaded and its objects made.
    PutDataFile(sweep.machine, ReadBytes(sweep.machine.root / "starts" / "old-day.ini"));
    PutRegistry(kStarts[0]);
    ResetCalls(sweep.machine.paths.module);
    if (!RunInstallLeftLoaded(sweep.machine.paths))
        Say("fault the process's end: the install section did not run");
    Say("the end watched");
    WatchFreesAtProcessEnd();
    return faults.empty() ? 0 : 1;
}

// The process's memory and handles once it has settled, after the first
// 100 sessions or a quarter of the time, and at the end.
int LongRun(const Machine& machine, int sessions, double seconds, bool fresh)
{
    PutDataFile(machine, ReadBytes(machine.root / "starts" / "old-day.ini"));
    PutRegistry(kStarts[0]);
    ResetCalls(machine.paths.module);
    const auto start = std::chrono::steady_clock::now();
    int settled = 0;
    long long bytesSettled = 0;
    long handlesSettled = 0;
    int done = 0;
    auto goOn = [&](int count) {
        done = count;
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (!settled && (count == 100 || spent.count() > seconds / 4)) {
            settled = count;
            bytesSettled = PrivateBytes();
            handlesSettled = Handles();
        }
        // The reports file would grow with every session.
        if (count % 100 == 0)
            std::ofstream(machine.paths.reports, std::ios::trunc);
        return count < sessions && spent.count() < seconds;
    };
    std::vector<std::string> faults;
    if (fresh) {
        while (faults.empty() && goOn(done)) {
            for (Section section : {kInstall, kUninstall})
                for (const std::string& fault : RunSection(machine.paths, section).faults)
                    faults.push_back(fault);
            ++done;
        }
    } else {
        faults = RunSessionsInOneLoad(machine.paths, goOn);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    for (const std::string& fault : faults)
        Say("fault long run: " + fault);
    Say("long " + std::to_string(done) + " sessions in " + std::to_string(spent.count()) + " s; after " +
        std::to_string(settled) + ": " + std::to_string(bytesSettled) + " bytes, " + std::to_string(handlesSettled) +
        " handles; at the end: " + std::to_string(PrivateBytes()) + " bytes, " + std::to_string(Handles()) +
        " handles");
    return faults.empty() ? 0 : 1;
}

bool ParseMode(const std::string& text, Mode& mode)
{
    for (Mode each : {Mode::kOnce, Mode::kLasting, Mode::kEnded})
        if (text == ModeName(each)) {
            mode = each;
            return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    Mode mode = Mode::kOnce;
    FileDate today = {};
    const bool sweep = command == "sweep" && argc >= 9 && ParseMode(argv[7], mode) &&
                       sscanf(argv[6], "%d/%d/%d", &today.day, &today.month, &today.year) == 3;
    if (!sweep && !(command == "long" && argc == 9)) {
        fputs("usage: fault-sweep sweep MODULE ROOT APP APPDATA DAY/MONTH/YEAR once|lasting|ended FIRST-CASE "
              "[FUNCTION...]\n"
              "       fault-sweep long MODULE ROOT APP APPDATA SESSIONS SECONDS one|fresh\n",
              stderr);
        return 2;
    }
    SetAppData(argv[5]);
    Machine machine;
    machine.root = argv[3];
    const char* reports = getenv("QUARVINE_REPORTS");
    machine.paths = {argv[2], (machine.root / "script" / "Example.nsi").string(),
                     (machine.root / "script").string(), argv[4], reports ? reports : ""};
    std::string error;
    if (!ReadSessionScript(machine.paths, error)) {
        fprintf(stderr, "fault-sweep: %s\n", error.c_str());
        return 2;
    }
    if (!sweep)
        return LongRun(machine, atoi(argv[6]), atof(argv[7]), std::string(argv[8]) == "fresh");
    const char* result = getenv("QUARVINE_UPLOAD_RESULT");
    Sweep run = {machine, today, mode, atoi(argv[8]), std::vector<std::string>(argv + 9, argv + argc),
                 result && *result ? atoi(result) : 1, {}};
    return RunSweep(run);
}
