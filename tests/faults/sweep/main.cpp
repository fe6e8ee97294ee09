// fault-sweep: runs the example installer's script on the module, its
// install and its uninstall section each in a load of its own, once
// without a failure from each starting file, then once for each case of
// each mode: a call of the fault plan failing once, or from then on, or
// the process ending at a write of the data file; the picture application
// rolling the user's record over as a write of the data file fails; or a
// read of the file failing once beside a second fault in the same load.
// Or, as "long", runs the sections again and again and tells what the
// process holds.
//
//   fault-sweep sweep MODULE ROOT APP APPDATA TODAY MODE FIRST-CASE [FUNCTION|START|LOAD...]
//   fault-sweep long MODULE ROOT APP APPDATA SESSIONS SECONDS one|fresh
//
// MODE is once, lasting, ended, rival or pairs; TODAY the data file's date
// of today, DAY/MONTH/YEAR. ROOT holds script/ (the example and its include
// file), starts/ (the data file's bytes before the install section, one
// file for each starting file of tests/faults/starting_files.cpp; empty: no
// data folder), and the sandbox's folders: installer/ (this program, beside
// the upload library), app/ (the upload library the install points the
// module at; APP is its Windows path), roaming/ (APPDATA in Windows form)
// and the current folder work/. The functions named, or every one of the
// plan, are failed from the starting files named, or from each, and in
// pairs in the load named, install or uninstall, or in both (in pairs, as the second fault: GetPrivateProfileIntW,
// GlobalAlloc, or WritePrivateProfileStringW for the process ended at a
// write). Each line on standard output is one fact: "calls START F N",
// "case I MODE START F ERROR K" (a pair joins its two with '+'), "fault I:
// WHAT", "exempt I: WHAT" for the pair no call can tell from a missing
// key, "unreached I" for a pair whose second call never came,
// "hung"/"crashed" and the case, "swept N" at the end, then "the end
// watched" before the process ends with the module loaded, and "freed at
// the process's end" for each GlobalFree then.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/faults/starting_files.h"
#include "tests/faults/sweep/checks.h"
#include "tests/faults/sweep/swept_module.h"
#include "tests/support/file_bytes.h"
#include "tools/nsis-host/plugin_module.h"

namespace fs = std::filesystem;

namespace {

const int kCaseSeconds = 60;
const char kVersionKey[] = "Software\\Marrowby Network\\Vestrel";

// The calls whose road depends on the data file, its folders or the
// registry are swept from every starting file; the others (memory, the
// expansion of the data folder's name, finding and binding the upload
// library) take the same road whatever the file holds, and are swept from
// the first alone.
const char* const kCallsOfEveryStart[] = {"GetFileAttributesW", "CreateDirectoryW", "GetPrivateProfileIntW",
                                          "WritePrivateProfileStringW", "RegOpenKeyExW", "RegQueryValueExW"};

enum class Mode { kOnce, kLasting, kEnded, kRival, kPairs };

struct Sandbox {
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
void PutDataFile(const Sandbox& sandbox, const std::string& bytes)
{
    if (bytes.empty()) {
        fs::remove_all(sandbox.root / "roaming" / "Vestrel");
        return;
    }
    fs::create_directories(sandbox.dataFile().parent_path());
    WriteBytes(sandbox.dataFile(), bytes);
}

// The registry as an earlier installer left it, before the install section.
void PutRegistry(const StartingFile& start)
{
    HklmDeleteKey(kVersionKey);
    if (start.installedVersion)
        HklmWriteString(kVersionKey, "Version", start.installedVersion);
}

// What the sweep and the upload library write themselves.
const char* const kSweepFiles[] = {"reports.txt", "sweep.txt", "sweep-errors.txt", "work/debug-lines.txt"};

// Every file under the root but the data folder's, the sweep's own and the
// stand-in's registry, where the script's own lines write, with its size.
std::map<std::string, unsigned long long> Files(const Sandbox& sandbox)
{
    std::map<std::string, unsigned long long> files = FilesUnder(sandbox.root.string());
    const std::string data = sandbox.dataFile().parent_path().lexically_relative(sandbox.root).generic_string() + "/";
    const char* registry = getenv("QUARVINE_HKLM");
    const std::string registryFolder =
        registry ? fs::path(registry).lexically_relative(sandbox.root).generic_string() + "/" : "";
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
std::vector<std::string> PlantedLibraries(const Sandbox& sandbox)
{
    std::vector<std::string> planted;
    for (const fs::path& folder : {sandbox.root / "work", sandbox.root}) {
        const std::string file = (folder / "MBStatisticsUpload.dll").string();
        if (UnloadLibrary(file))
            planted.push_back("a library loaded from " + file);
    }
    return planted;
}

std::u16string DataText(const Sandbox& sandbox)
{
    return ToText(ReadBytes(sandbox.dataFile()));
}

// What a run of a section without a failure leaves.
struct CleanRun {
    std::string dataBefore;
    LoadRecord record;
    std::string dataAfter;
    std::map<std::string, int> calls;  // of each planned function
};

CleanRun RunClean(const Sandbox& sandbox, const StartingFile& start, Section section, const std::string& dataBefore)
{
    CleanRun run;
    run.dataBefore = dataBefore;
    PutDataFile(sandbox, dataBefore);
    if (section == kInstall)
        PutRegistry(start);
    ResetCalls(sandbox.paths.module);
    run.record = RunSection(sandbox.paths, section);
    run.dataAfter = ReadBytes(sandbox.dataFile());
    for (int i = 0; i < kFaultPlanSize; ++i)
        run.calls[kFaultPlan[i].function] = CallsCounted(kFaultPlan[i].function);
    return run;
}

struct Sweep {
    Sandbox sandbox;
    FileDate today;
    Mode mode;
    int firstCase;
    std::vector<std::string> functions;
    std::vector<std::string> starts;
    std::vector<std::string> loads;  // "install", "uninstall"
    int answer;  // what the upload library answers
    std::map<std::string, unsigned long long> files;  // outside the data folder, as the sweep started
    int index = 0;
    std::chrono::duration<double> inSections{0};
};

const char* const kModeNames[] = {"once", "lasting", "ended", "rival", "pairs"};

const char* ModeName(Mode mode)
{
    return kModeNames[static_cast<int>(mode)];
}

// One fault of a case: the k-th call of function in its load failing as
// failure says, once or from then on.
struct Fault {
    const char* function;
    PlannedFailure failure;
    int k;
    int count;
};

struct Case {
    int load;
    Fault faults[2];  // the second's function null for none
    bool rival;       // the picture application rolls the record over at the first
    bool ended;       // the process ends at the last fault's write: a next session follows
};

// The picture application, which shares the data file, rolling its user's
// record over to today through the real profile call, as it does at its
// own first use of the day.
struct Rival {
    std::u16string file;
    FileDate today;
};
Rival g_rival;

LPCWSTR Wide(const std::u16string& text)
{
    return reinterpret_cast<LPCWSTR>(text.c_str());
}

// ASCII text as UTF-16.
std::u16string Utf16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

void RivalRollsOver()
{
    const LPCWSTR file = Wide(g_rival.file);
    const int user = static_cast<int>(GetPrivateProfileIntW(Wide(u"LumoraUserData"), Wide(u"UserId"), 0, file));
    const std::u16string section = Utf16(std::to_string(user));
    for (const RecordValue& key : RivalRecord(g_rival.today))
        WritePrivateProfileStringW(Wide(section), Wide(Utf16(key.key)), Wide(Utf16(std::to_string(key.value))),
                                   file);
}

// Both faults are the first two readings of one key: nothing the read
// returns tells them from a key that is missing.
bool ReadsOfAMissingKey(const Case& run)
{
    const Fault (&faults)[2] = run.faults;
    const std::string read = "GetPrivateProfileIntW";
    if (!faults[1].function || faults[0].function != read || faults[1].function != read)
        return false;
    const std::string key = KeyOfCall(read.c_str(), faults[0].k);
    int readings = 0;
    for (int call = 1; call <= faults[1].k; ++call)
        readings += KeyOfCall(read.c_str(), call) == key;
    return !key.empty() && readings == 2 && KeyOfCall(read.c_str(), faults[1].k) == key;
}

// One case, in the installer's or the uninstaller's load, which starts from
// what the run without a failure left before it; for a process ended at a
// write, a second session without failures follows on the file left.
void RunCase(Sweep& sweep, const StartingFile& start, const CleanRun (&clean)[2], const Case& run)
{
    const Sandbox& sandbox = sweep.sandbox;
    const int load = run.load;
    std::string functions, failures, ks;
    for (const Fault& fault : run.faults) {
        if (!fault.function)
            continue;
        const char* join = functions.empty() ? "" : "+";
        functions += join + std::string(fault.function);
        failures += join + std::string(fault.failure.name);
        ks += join + std::to_string(fault.k + (load ? clean[0].calls.at(fault.function) : 0));
    }
    const std::string name = std::to_string(sweep.index) + " " + ModeName(sweep.mode) + " " + start.name + " " +
                             functions + " " + failures + " " + ks;
    Say("case " + name);
    PutDataFile(sandbox, clean[load].dataBefore);
    if (load == 0)
        PutRegistry(start);
    ResetCalls(sandbox.paths.module);
    for (int i = 0; i < 2; ++i)
        if (const Fault& fault = run.faults[i]; fault.function)
            (i ? AlsoFailCall : FailCall)(fault.function, fault.failure.error, fault.k, fault.count);
    if (run.rival)
        WriteAtTheFailure(RivalRollsOver);
    StartCase(kCaseSeconds, name);
    const auto sectionStart = std::chrono::steady_clock::now();
    const Section section = load ? kUninstall : kInstall;
    const LoadRecord failed = RunSection(sandbox.paths, section);
    sweep.inSections += std::chrono::steady_clock::now() - sectionStart;
    EndCase();

    const bool lasting = run.faults[0].count > 1 || run.faults[1].count > 1;
    std::vector<std::string> broken = LoadFaults(clean[load].record, failed, sweep.answer, lasting);
    bool reached = true;
    for (const Fault& fault : run.faults)
        reached = reached && (!fault.function || CallsCounted(fault.function) >= fault.k);
    const bool pair = run.faults[1].function != nullptr;
    if (!reached && !pair)
        broken.push_back("the call to fail never came");
    const bool exempt = pair && ReadsOfAMissingKey(run);
    const std::u16string before = ToText(clean[load].dataBefore);
    const bool lastingRead =
        sweep.mode == Mode::kLasting && std::string(run.faults[0].function) == "GetPrivateProfileIntW";
    const bool sameDay = IsTodaysRecord(before, sweep.today);
    RecordRules rules = {sweep.today, false, std::string(start.name) == "same-day" && !lastingRead, lastingRead,
                         pair && sameDay};
    const std::u16string after = DataText(sandbox);
    const std::vector<std::string> recordFaults =
        run.rival ? RivalFaults(after, before, sweep.today) : RecordFaults(after, before, rules);
    broken.insert(broken.end(), recordFaults.begin(), recordFaults.end());
    if (Files(sandbox) != sweep.files)
        broken.push_back("a file outside the data folder was written");
    for (const std::string& planted : PlantedLibraries(sandbox))
        broken.push_back(planted);

    if (run.ended) {
        if (load == 0)
            PutRegistry(start);
        ResetCalls(sandbox.paths.module);
        StartCase(kCaseSeconds, name + " (the next session)");
        const LoadRecord next = RunSection(sandbox.paths, section);
        EndCase();
        for (const std::string& fault : LoadFaults(clean[load].record, next, sweep.answer, false))
            broken.push_back("the next session: " + fault);
        rules.rolledOver = true;
        rules.unchanged = false;
        for (const std::string& fault : RecordFaults(DataText(sandbox), before, rules))
            broken.push_back("after the next session: " + fault);
    }
    if (!reached)
        Say("unreached " + name);
    for (const std::string& fault : broken)
        Say((exempt ? "exempt " : "fault ") + name + ": " + fault);
}

bool Named(const Sweep& sweep, const char* function)
{
    const std::vector<std::string>& only = sweep.functions;
    return only.empty() || std::find(only.begin(), only.end(), function) != only.end();
}

bool StartNamed(const Sweep& sweep, const char* start)
{
    const std::vector<std::string>& only = sweep.starts;
    return only.empty() || std::find(only.begin(), only.end(), start) != only.end();
}

// The cases of one mode but pairs from a starting file: each fails one
// call of the session; a process ended at a write is the k-th write and
// every later one failing, which for the file is the same.
void SweepSingleFaults(Sweep& sweep, const StartingFile& start, const CleanRun (&clean)[2])
{
    for (int i = 0; i < kFaultPlanSize; ++i) {
        const PlannedCall& call = kFaultPlan[i];
        const bool writes = std::string(call.function) == "WritePrivateProfileStringW";
        if (!Named(sweep, call.function) || ((sweep.mode == Mode::kEnded || sweep.mode == Mode::kRival) && !writes))
            continue;
        if (&start != kStartingFiles &&
            std::none_of(std::begin(kCallsOfEveryStart), std::end(kCallsOfEveryStart),
                         [&](const char* name) { return name == std::string(call.function); }))
            continue;
        std::vector<PlannedFailure> failures = {{ERROR_ACCESS_DENIED, "ENDED"}};
        if (sweep.mode == Mode::kRival)
            failures = {{ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"}};
        else if (sweep.mode != Mode::kEnded)
            failures.assign(std::begin(call.failures), std::end(call.failures));
        const int count = sweep.mode == Mode::kOnce || sweep.mode == Mode::kRival ? 1 : INT_MAX;
        const int inInstall = clean[0].calls.at(call.function);
        const int calls = inInstall + clean[1].calls.at(call.function);
        for (const PlannedFailure& failure : failures)
            for (int k = 1; failure.name && k <= calls; ++k, ++sweep.index)
                if (sweep.index >= sweep.firstCase) {
                    const int load = k <= inInstall ? 0 : 1;
                    const Case run = {load,
                                      {{call.function, failure, load ? k - inInstall : k, count}, {}},
                                      sweep.mode == Mode::kRival,
                                      sweep.mode == Mode::kEnded};
                    RunCase(sweep, start, clean, run);
                }
    }
}

const char* const kLoadNames[] = {"install", "uninstall"};

// A read failing once at i beside a second fault at j in the same load:
// another read failing once, GlobalAlloc failing once, or the process
// ended at the j-th write. A failed read can make a load read once more
// than without it.
void SweepPairs(Sweep& sweep, const StartingFile& start, const CleanRun (&clean)[2])
{
    const PlannedFailure& readFails = FindPlannedCall("GetPrivateProfileIntW")->failures[0];
    const Fault seconds[] = {
        {"GetPrivateProfileIntW", readFails, 0, 1},
        {"GlobalAlloc", FindPlannedCall("GlobalAlloc")->failures[0], 0, 1},
        {"WritePrivateProfileStringW", {ERROR_ACCESS_DENIED, "ENDED"}, 0, INT_MAX},
    };
    for (int load = 0; load < 2; ++load) {
        const std::vector<std::string>& only = sweep.loads;
        if (!only.empty() && std::find(only.begin(), only.end(), kLoadNames[load]) == only.end())
            continue;
        const int reads = clean[load].calls.at("GetPrivateProfileIntW") + 1;
        for (const Fault& second : seconds) {
            if (!Named(sweep, second.function))
                continue;
            const bool twoReads = second.function == std::string("GetPrivateProfileIntW");
            const int calls = twoReads ? reads : clean[load].calls.at(second.function);
            for (int i = 1; i <= reads; ++i)
                for (int j = twoReads ? i + 1 : 1; j <= calls; ++j, ++sweep.index)
                    if (sweep.index >= sweep.firstCase) {
                        Case run = {load, {{"GetPrivateProfileIntW", readFails, i, 1}, second}, false,
                                    second.count > 1};
                        run.faults[1].k = j;
                        RunCase(sweep, start, clean, run);
                    }
        }
    }
}

// The cases of one starting file, after the run without a failure from it.
std::vector<std::string> SweepStart(Sweep& sweep, const StartingFile& start)
{
    const Sandbox& sandbox = sweep.sandbox;
    const CleanRun clean[2] = {
        RunClean(sandbox, start, kInstall, ReadBytes(sandbox.root / "starts" / (std::string(start.name) + ".ini"))),
        RunClean(sandbox, start, kUninstall, ReadBytes(sandbox.dataFile()))};
    std::vector<std::string> faults;
    for (const CleanRun& run : clean)
        for (const std::string& fault : LoadFaults(run.record, run.record, sweep.answer, false))
            faults.push_back(fault);
    const RecordRules rolled = {sweep.today, true, std::string(start.name) == "same-day", false, false};
    for (const std::string& fault :
         RecordFaults(ToText(clean[0].dataAfter), ToText(clean[0].dataBefore), rolled))
        faults.push_back(fault);
    for (const std::string& fault : NewSectionFaults(ToText(clean[0].dataAfter), ToText(clean[0].dataBefore)))
        faults.push_back(fault);
    if (clean[0].record.reports.size() + clean[1].record.reports.size() != 4)
        faults.push_back("the upload library did not receive the four reports");
    for (const std::string& planted : PlantedLibraries(sandbox))
        faults.push_back(planted);
    for (const CleanRun& run : clean)
        for (int i = 0; i < kFaultPlanSize; ++i)
            Say(std::string("calls ") + start.name + " " + kFaultPlan[i].function + " " +
                std::to_string(run.calls.at(kFaultPlan[i].function)));
    if (sweep.mode == Mode::kPairs)
        SweepPairs(sweep, start, clean);
    else
        SweepSingleFaults(sweep, start, clean);
    return faults;
}

int RunSweep(Sweep& sweep)
{
    std::vector<std::string> faults;
    if (void* module = LoadSweptModule(sweep.sandbox.paths.module)) {
        for (const std::string& name : UnplannedImports(module))
            faults.push_back("the module imports " + name + ", which the fault plan does not name");
        UnloadSweptModule(module);
    }
    sweep.files = Files(sweep.sandbox);
    const auto start = std::chrono::steady_clock::now();
    for (const StartingFile& from : kStartingFiles) {
        if (!StartNamed(sweep, from.name))
            continue;
        for (const std::string& fault : SweepStart(sweep, from))
            faults.push_back(std::string(from.name) + ": " + fault);
    }
    for (const std::string& fault : faults)
        Say("fault run without a failure: " + fault);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    Say("swept " + std::to_string(sweep.index) + " in " + std::to_string(spent.count()) + " s, " +
        std::to_string(sweep.inSections.count()) + " s of them in the sections");

    // The process ends with the module loaded and its objects made.
    PutDataFile(sweep.sandbox, ReadBytes(sweep.sandbox.root / "starts" / "old-day.ini"));
    PutRegistry(kStartingFiles[0]);
    ResetCalls(sweep.sandbox.paths.module);
    if (!RunInstallLeftLoaded(sweep.sandbox.paths))
        Say("fault the process's end: the install section did not run");
    Say("the end watched");
    WatchFreesAtProcessEnd();
    return faults.empty() ? 0 : 1;
}

// The process's memory and handles once it has settled, after the first
// 100 sessions or a quarter of the time, and at the end.
int LongRun(const Sandbox& sandbox, int sessions, double seconds, bool fresh)
{
    PutDataFile(sandbox, ReadBytes(sandbox.root / "starts" / "old-day.ini"));
    PutRegistry(kStartingFiles[0]);
    ResetCalls(sandbox.paths.module);
    const auto start = std::chrono::steady_clock::now();
    int settled = 0;
    long long bytesSettled = 0;
    long handlesSettled = 0;
    int done = 0;
    auto goOn = [&](int count) {
        done = count;
        // The log of calls, kept for the cases a sweep plans, would grow with
        // every session: no session here plans one.
        ResetCalls(sandbox.paths.module);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (!settled && (count == 100 || spent.count() > seconds / 4)) {
            settled = count;
            bytesSettled = PrivateBytes();
            handlesSettled = Handles();
        }
        // The reports file would grow with every session.
        if (count % 100 == 0)
            std::ofstream(sandbox.paths.reports, std::ios::trunc);
        return count < sessions && spent.count() < seconds;
    };
    std::vector<std::string> faults;
    if (fresh) {
        while (faults.empty() && goOn(done)) {
            for (Section section : {kInstall, kUninstall})
                for (const std::string& fault : RunSection(sandbox.paths, section).faults)
                    faults.push_back(fault);
            ++done;
        }
    } else {
        faults = RunSessionsInOneLoad(sandbox.paths, goOn);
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
    for (Mode each : {Mode::kOnce, Mode::kLasting, Mode::kEnded, Mode::kRival, Mode::kPairs})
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
        fputs("usage: fault-sweep sweep MODULE ROOT APP APPDATA DAY/MONTH/YEAR once|lasting|ended|rival|pairs "
              "FIRST-CASE [FUNCTION|START|LOAD...]\n"
              "       fault-sweep long MODULE ROOT APP APPDATA SESSIONS SECONDS one|fresh\n",
              stderr);
        return 2;
    }
    SetAppData(argv[5]);
    Sandbox sandbox;
    sandbox.root = argv[3];
    const char* reports = getenv("QUARVINE_REPORTS");
    sandbox.paths = {argv[2], (sandbox.root / "script" / "Example.nsi").string(),
                     (sandbox.root / "script").string(), argv[4], reports ? reports : ""};
    std::string error;
    if (!ReadSessionScript(sandbox.paths, error)) {
        fprintf(stderr, "fault-sweep: %s\n", error.c_str());
        return 2;
    }
    if (!sweep)
        return LongRun(sandbox, atoi(argv[6]), atof(argv[7]), std::string(argv[8]) == "fresh");
    g_rival = {Utf16(std::string(argv[5]) + "\\Vestrel\\userdata\\userdata.ini"), today};
    const char* result = getenv("QUARVINE_UPLOAD_RESULT");
    Sweep run = {sandbox, today, mode, atoi(argv[8]), {}, {}, {}, result && *result ? atoi(result) : 1, {}};
    for (int i = 9; i < argc; ++i) {
        const std::string word = argv[i];
        const bool start = std::any_of(std::begin(kStartingFiles), std::end(kStartingFiles),
                                       [&](const StartingFile& file) { return file.name == word; });
        const bool load = std::find(std::begin(kLoadNames), std::end(kLoadNames), word) != std::end(kLoadNames);
        (start ? run.starts : load ? run.loads : run.functions).push_back(word);
    }
    return RunSweep(run);
}
