// What a target is, written once: the native build on the Linux stand-in,
// or the Windows build's Quarvine.dll under Wine (QUARVINE_TARGET=wine).
// A test asks it for the module, the host, the upload library and the
// probe, how a program starts, how the registry is written and what
// "today" is, and never asks which target it is on.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

typedef std::map<std::string, std::string> Environment;

// A Linux path as the module names it on every target (Wine names Linux
// files so, and the stand-in does as Wine does): on drive Z:, '\' for '/'.
std::string WindowsPath(const std::filesystem::path& path);

class Target {
public:
    virtual ~Target() = default;

    // The files of this target's build. The module also serves as a
    // library without the upload entry.
    virtual std::filesystem::path Module() const = 0;
    virtual std::filesystem::path Host() const = 0;
    virtual std::filesystem::path UploadLibrary() const = 0;
    virtual std::filesystem::path Probe() const = 0;
    virtual std::filesystem::path FaultSweep() const = 0;

    // A path as a program of this target takes it on its command line.
    virtual std::string ArgumentPath(const std::filesystem::path& path) const = 0;
    // Sets the child, whose environment NewSandbox gave, to run program with
    // arguments. A program that crashes says so on standard error, where its
    // debugger lines go too.
    virtual void Launch(ChildProcess& child, const std::filesystem::path& program,
                        const std::vector<std::string>& arguments) const = 0;
    // The same for a copy of Host(), which writes the module's debugger lines
    // and a crash to standard error itself.
    virtual void LaunchHost(ChildProcess& child, const std::filesystem::path& host,
                            const std::vector<std::string>& arguments) const = 0;

    // The environment of a new sandbox in the folder root, whose upload
    // library writes its reports to root/reports.txt: its registry starts
    // empty and its clock at Today().
    virtual Environment NewSandbox(const std::filesystem::path& root) const = 0;
    // Sets a value of the sandbox's HKEY_LOCAL_MACHINE, as the module (a
    // 32-bit program) reads it; the bytes go in unchanged.
    virtual void SetHklmValue(const std::filesystem::path& root, const std::string& key, const std::string& name,
                                 const std::string& bytes) const = 0;

    // The date a report made now carries, "YYYY-MM-DD".
    virtual std::string Today() const = 0;
    // Moves the local clock of the module in the host's runs to the given
    // local time, in seconds since 1970.
    virtual void SetLocalTime(Environment& environment, long long localTime) const = 0;
    // Makes folder the root of a drive of its own and the sandbox's programs
    // start there; the link to remove afterwards, or empty where the target
    // has no drive but the one whose root is the Linux root.
    virtual std::filesystem::path MakeOwnDrive(const Environment& environment,
                                               const std::filesystem::path& folder) const = 0;

    // The Wine that answers the Windows calls, or empty for the stand-in.
    virtual std::string WineVersion() const = 0;
};

const Target& ThisTarget();
