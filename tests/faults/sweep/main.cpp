// fault-sweep: runs the example installer's whole sequence of commands on
// the module once without a failure, then once for each call the fault
// plan names, each k-th call of it failing in turn with each of its
// failures, checking what each case must keep. Or, as "long", runs the
// sequence again and again and tells what the process holds.
//
//   fault-sweep sweep MODULE ROOT APP APPDATA FIRST-CASE [FUNCTION...]
//   fault-sweep long MODULE ROOT APP APPDATA SESSIONS SECONDS one|fresh
//
// ROOT holds fixture.ini, the data file's bytes before each case (none: no
// data folder before each case), and the machine's folders: installer/
// (this program, beside the upload library), app/ (the upload library the
// install points the module at; APP is its Windows path), roaming/ (APPDATA
// in Windows form) and the current folder work/. The functions named, or
// every one of the plan, are failed. Each line on
// standard output is one fact: "calls F N", "case I F ERROR K", "fault I:
// WHAT", "hung"/"crashed" and the case, "swept N" at the end.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/faults/sweep/checks.h"
#include "tests/faults/sweep/swept_module.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

const int kCaseSeconds = 60;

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

// What the sweep and the upload library write themselves.
const char* const kSweepFiles[] = {"reports.txt", "sweep.txt", "sweep-errors.txt", "work/debug-lines.txt"};

// Every file under the root but the data folder's and the sweep's own, with its size.
std::map<std::string, uintmax_t> Files(const Machine& machine)
{
    std::map<std::string, uintmax_t> files;
    const fs::path data = machine.dataFile().parent_path();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(machine.root)) {
        const std::string relative = entry.path().lexically_relative(machine.root).generic_string();
        if (!entry.is_regular_file() || entry.path().parent_path() == data ||
            std::find(std::begin(kSweepFiles), std::end(kSweepFiles), relative) != std::end(kSweepFiles))
            continue;
        files[relative] = entry.file_size();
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

// What a run of section without a failure leaves.
struct CleanRun {
    std::string dataBefore;
    LoadRecord record;
    std::string dataAfter;
    std::map<std::string, int> calls;  // of each planned function
};

CleanRun RunClean(const Machine& machine, Section section, const std::string& dataBefore)
{
    CleanRun run;
    run.dataBefore = dataBefore;
    PutDataFile(machine, dataBefore);
    ResetCalls(machine.paths.module);
    run.record = RunSection(machine.paths, section);
    run.dataAfter = ReadBytes(machine.dataFile());
    for (int i = 0; i < kFaultPlanSize; ++i)
        run.calls[kFaultPlan[i].function] = CallsCounted(kFaultPlan[i].function);
    return run;
}

// Each case fails one call of the session, in the installer's or the
// uninstaller's load, which starts from what the run without a failure
// left before it.
int Sweep(const Machine& machine, int firstCase, const std::vector<std::string>& functions)
{
    // What the upload library answers, as it reads it.
    const char* result = getenv("QUARVINE_UPLOAD_RESULT");
    const int answer = result && *result ? atoi(result) : 1;
    const CleanRun clean[2] = {RunClean(machine, kInstall, ReadBytes(machine.root / "fixture.ini")),
                               RunClean(machine, kUninstall, ReadBytes(machine.dataFile()))};
    std::vector<std::string> faults;
    for (const CleanRun& run : clean)
        for (const std::string& fault : LoadFaults(run.record, run.record, answer))
            faults.push_back(fault);
    if (clean[0].dataAfter == clean[0].dataBefore)
        faults.push_back("the record was not rolled over");
    if (clean[0].record.reports.size() + clean[1].record.reports.size() != 4)
        faults.push_back("the upload library did not receive the four reports");
    for (const std::string& planted : PlantedLibraries(machine))
        faults.push_back(planted);
    if (void* module = LoadSweptModule(machine.paths.module)) {
        for (const std::string& name : UnplannedImports(module))
            faults.push_back("the module imports " + name + ", which the fault plan does not name");
        UnloadSweptModule(module);
    }
    // The cases go on all the same, each saying what it breaks.
    for (const std::string& fault : faults)
        Say("fault run without a failure: " + fault);
    for (int load = 0; load < 2; ++load) {
        for (int i = 0; i < kFaultPlanSize; ++i)
            Say(std::string("calls ") + kFaultPlan[i].function + " " +
                std::to_string(clean[load].calls.at(kFaultPlan[i].function)) + (load ? " uninstall" : " install"));
    }

    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> inSections{0};
    int index = 0;
    for (int i = 0; i < kFaultPlanSize; ++i) {
        const PlannedCall& call = kFaultPlan[i];
        if (!functions.empty() && std::find(functions.begin(), functions.end(), call.function) == functions.end())
            continue;
        const int inInstall = clean[0].calls.at(call.function);
        for (const PlannedFailure& failure : call.failures) {
            for (int k = 1; failure.name && k <= inInstall + clean[1].calls.at(call.function); ++k, ++index) {
                if (index < firstCase)
                    continue;
                const std::string name =
                    std::to_string(index) + " " + call.function + " " + failure.name + " " + std::to_string(k);
                Say("case " + name);
                const int load = k <= inInstall ? 0 : 1;
                PutDataFile(machine, clean[load].dataBefore);
                const std::map<std::string, uintmax_t> filesBefore = Files(machine);
                ResetCalls(machine.paths.module);
                FailCall(call.function, failure.error, load ? k - inInstall : k);
                StartCase(kCaseSeconds, name);
                const auto sectionStart = std::chrono::steady_clock::now();
                const LoadRecord run = RunSection(machine.paths, load ? kUninstall : kInstall);
                inSections += std::chrono::steady_clock::now() - sectionStart;
                EndCase();

                std::vector<std::string> broken = LoadFaults(clean[load].record, run, answer);
                if (CallsCounted(call.function) < (load ? k - inInstall : k))
                    broken.push_back("the call to fail never came");
                if (!WholeRecord(ToText(ReadBytes(machine.dataFile())), ToText(clean[load].dataBefore),
                                 ToText(clean[load].dataAfter)))
                    broken.push_back("userdata.ini is neither as before nor rolled over whole");
                if (Files(machine) != filesBefore)
                    broken.push_back("a file outside the data folder was written");
                for (const std::string& planted : PlantedLibraries(machine))
                    broken.push_back(planted);
                for (const std::string& fault : broken)
                    Say("fault " + name + ": " + fault);
            }
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    Say("swept " + std::to_string(index) + " in " + std::to_string(spent.count()) + " s, " +
        std::to_string(inSections.count()) + " s of them in the sections");
    return faults.empty() ? 0 : 1;
}

// The process's memory and handles once it has settled, after the first
// 100 sessions or a quarter of the time, and at the end.
int LongRun(const Machine& machine, int sessions, double seconds, bool fresh)
{
    PutDataFile(machine, ReadBytes(machine.root / "fixture.ini"));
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

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "sweep" && argc >= 7) || (mode == "long" && argc == 9))) {
        fputs("usage: fault-sweep sweep MODULE ROOT APP APPDATA FIRST-CASE [FUNCTION...]\n"
              "       fault-sweep long MODULE ROOT APP APPDATA SESSIONS SECONDS one|fresh\n",
              stderr);
        return 2;
    }
    SetAppData(argv[5]);
    // An upgrade: the first report reads the version installed before.
    SetInstalledVersion(u"2.0.0.1");
    Machine machine;
    machine.root = argv[3];
    const char* reports = getenv("QUARVINE_REPORTS");
    machine.paths = {argv[2], argv[4], reports ? reports : ""};
    if (mode == "sweep")
        return Sweep(machine, atoi(argv[6]), std::vector<std::string>(argv + 7, argv + argc));
    return LongRun(machine, atoi(argv[6]), atof(argv[7]), std::string(argv[8]) == "fresh");
}
