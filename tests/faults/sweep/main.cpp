// fault-sweep: runs the example installer's whole sequence of commands on
// the module once without a failure, then once for each call the fault
// plan names, each k-th call of it failing in turn with each of its
// failures, checking what each case must keep. Or, as "long", runs the
// sequence again and again and tells what the process holds.
//
//   fault-sweep sweep MODULE ROOT APP APPDATA FIRST-CASE
//   fault-sweep long MODULE ROOT APP APPDATA SESSIONS SECONDS one|fresh
//
// ROOT holds fixture.ini, the data file's bytes before each case (none: no
// data folder before each case), and the machine's folders: installer/
// (this program, beside the upload library), app/ (the upload library the
// install points the module at; APP is its Windows path), roaming/ (APPDATA
// in Windows form) and the current folder work/. Each line on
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

void RestoreDataFile(const Machine& machine)
{
    const fs::path fixture = machine.root / "fixture.ini";
    if (fs::exists(fixture))
        fs::copy_file(fixture, machine.dataFile(), fs::copy_options::overwrite_existing);
    else
        fs::remove_all(machine.root / "roaming" / "Vestrel");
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

// Libraries loaded from under the root but from the installer's folder or
// the one the script named, each unloaded so the next case starts clean.
std::vector<std::string> PlantedLibraries(const Machine& machine)
{
    std::vector<std::string> planted;
    const std::string root = machine.root.string();
    for (const std::string& file : LoadedLibraries()) {
        const fs::path folder = fs::path(file).parent_path();
        if (file.compare(0, root.size(), root) != 0 || fs::equivalent(folder, machine.root / "installer") ||
            fs::equivalent(folder, machine.root / "app"))
            continue;
        planted.push_back("a library loaded from " + file);
        UnloadLibrary(file);
    }
    return planted;
}

int Sweep(const Machine& machine, int firstCase)
{
    RestoreDataFile(machine);
    const std::u16string before = ReadDataFile(machine.dataFile().string());
    ResetCalls(machine.paths.module);
    LoadRecord clean[2];
    int unused;
    RunSession(machine.paths, clean, "", unused);
    std::vector<std::string> faults = clean[0].faults;
    faults.insert(faults.end(), clean[1].faults.begin(), clean[1].faults.end());
    const std::u16string rolled = ReadDataFile(machine.dataFile().string());
    if (rolled == before)
        faults.push_back("the record was not rolled over");
    if (clean[0].reports.size() + clean[1].reports.size() != 4)
        faults.push_back("the upload library did not receive the four reports");
    for (const std::string& planted : PlantedLibraries(machine))
        faults.push_back(planted);
    if (void* module = LoadSweptModule(machine.paths.module)) {
        for (const std::string& name : UnplannedImports(module))
            faults.push_back("the module imports " + name + ", which the fault plan does not name");
        UnloadSweptModule(module);
    }
    for (const std::string& fault : faults)
        Say("fault run without a failure: " + fault);
    if (!faults.empty())
        return 1;
    std::map<std::string, int> calls;
    for (int i = 0; i < kFaultPlanSize; ++i) {
        calls[kFaultPlan[i].function] = CallsCounted(kFaultPlan[i].function);
        Say(std::string("calls ") + kFaultPlan[i].function + " " + std::to_string(calls[kFaultPlan[i].function]));
    }
    const std::vector<std::u16string> accepted = AcceptedDataFiles(before, rolled);

    int index = 0;
    for (int i = 0; i < kFaultPlanSize; ++i) {
        const PlannedCall& call = kFaultPlan[i];
        for (const PlannedFailure& failure : call.failures) {
            for (int k = 1; failure.name && k <= calls[call.function]; ++k, ++index) {
                if (index < firstCase)
                    continue;
                const std::string name =
                    std::to_string(index) + " " + call.function + " " + failure.name + " " + std::to_string(k);
                Say("case " + name);
                RestoreDataFile(machine);
                const std::map<std::string, uintmax_t> filesBefore = Files(machine);
                ResetCalls(machine.paths.module);
                FailCall(call.function, failure.error, k);
                StartCase(kCaseSeconds, name);
                LoadRecord run[2];
                int callsAtUninstall = 0;
                RunSession(machine.paths, run, call.function, callsAtUninstall);
                EndCase();

                std::vector<std::string> broken;
                if (CallsCounted(call.function) < k)
                    broken.push_back("the call to fail never came");
                const int failedLoad = k <= callsAtUninstall ? 0 : 1;
                for (const std::string& fault : LoadFaults(clean[failedLoad], run[failedLoad]))
                    broken.push_back(fault);
                const int other = 1 - failedLoad;
                if (run[other].lines != clean[other].lines || run[other].reports != clean[other].reports ||
                    !run[other].faults.empty())
                    broken.push_back(std::string(other ? "the uninstall" : "the install") +
                                     " differs from a run without the failure");
                const std::u16string after = ReadDataFile(machine.dataFile().string());
                if (std::find(accepted.begin(), accepted.end(), after) == accepted.end())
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
    Say("swept " + std::to_string(index));
    return 0;
}

// The process's memory and handles after the first 100 sessions and at the end.
int LongRun(const Machine& machine, int sessions, double seconds, bool fresh)
{
    RestoreDataFile(machine);
    const auto start = std::chrono::steady_clock::now();
    long long bytesAt100 = 0;
    long handlesAt100 = 0;
    int done = 0;
    auto goOn = [&](int count) {
        done = count;
        if (count == 100) {
            bytesAt100 = PrivateBytes();
            handlesAt100 = Handles();
        }
        // The reports file would grow with every session.
        if (count % 100 == 0)
            std::ofstream(machine.paths.reports, std::ios::trunc);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return count < sessions && spent.count() < seconds;
    };
    std::vector<std::string> faults;
    if (fresh) {
        ResetCalls(machine.paths.module);
        while (faults.empty() && goOn(done)) {
            LoadRecord loads[2];
            int unused;
            RunSession(machine.paths, loads, "", unused);
            faults = loads[0].faults;
            faults.insert(faults.end(), loads[1].faults.begin(), loads[1].faults.end());
            ++done;
        }
    } else {
        faults = RunSessionsInOneLoad(machine.paths, goOn);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    for (const std::string& fault : faults)
        Say("fault long run: " + fault);
    Say("long " + std::to_string(done) + " sessions in " + std::to_string(spent.count()) + " s; after 100: " +
        std::to_string(bytesAt100) + " bytes, " + std::to_string(handlesAt100) +
        " handles; at the end: " + std::to_string(PrivateBytes()) + " bytes, " + std::to_string(Handles()) +
        " handles");
    return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "sweep" && argc == 7) || (mode == "long" && argc == 9))) {
        fputs("usage: fault-sweep sweep MODULE ROOT APP APPDATA FIRST-CASE\n"
              "       fault-sweep long MODULE ROOT APP APPDATA SESSIONS SECONDS one|fresh\n",
              stderr);
        return 2;
    }
    SetAppData(argv[5]);
    Machine machine;
    machine.root = argv[3];
    const char* reports = getenv("QUARVINE_REPORTS");
    machine.paths = {argv[2], argv[4], reports ? reports : ""};
    if (mode == "sweep")
        return Sweep(machine, atoi(argv[6]));
    return LongRun(machine, atoi(argv[6]), atof(argv[7]), std::string(argv[8]) == "fresh");
}
