#!/usr/bin/env python3
"""Finishes the release in ROOT, the installed package folders: writes the
commit and the toolchain it was built with to Docs/Quarvine/BUILDINFO.txt and
the checksums of every other file of the package to Docs/Quarvine/SHA256SUMS,
packs the folders into Quarvine-<version>.zip and writes SHA256SUMS beside
it, for every file of the package and the archive, in the form `sha256sum -c`
reads. The same commit gives the same bytes: the entries are sorted, dated
SOURCE_DATE_EPOCH and carry fixed permissions, whatever the folder, clock,
umask or locale of the build.

With --signed, once scripts/sign.sh has signed Quarvine.dll in ROOT: says so
in BUILDINFO.txt, with the certificate, and packs the release again, with
the version and date BUILDINFO.txt holds.

Usage: release_archive.py ROOT VERSION SOURCE_DATE_EPOCH COMMIT TOOL_FILE...
       release_archive.py --signed ROOT SUBJECT SHA256_FINGERPRINT [TIME_STAMP_URL]"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile
import zlib

FOLDERS = ("Include", "Plugins", "Docs", "Examples")
BUILD_INFO = "Docs/Quarvine/BUILDINFO.txt"
PACKAGE_SUMS = "Docs/Quarvine/SHA256SUMS"
UNSIGNED = "Quarvine.dll is not signed.\n"
ZIP_EARLIEST = 315532800  # 1980-01-01, the first date a zip entry can hold
UNIX = 3
MSDOS_DIRECTORY = 0x10
C_LOCALE = dict(os.environ, LC_ALL="C")


def package_versions(names):
    listed = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\n", *names],
                            check=True, capture_output=True, text=True, env=C_LOCALE)
    return sorted(listed.stdout.splitlines())


def owning_packages(files):
    """The Debian packages that hold the files, with their versions, sorted."""
    paths = sorted({os.path.realpath(shutil.which(f) or f) for f in files})
    found = subprocess.run(["dpkg-query", "-S", *paths], capture_output=True, text=True, env=C_LOCALE)
    owned = {}
    for line in found.stdout.splitlines():
        if line.startswith("diversion "):
            continue
        names, _, path = line.partition(": ")
        owned.setdefault(path, names.split(", ")[0])
    missing = [path for path in paths if path not in owned]
    if missing:
        sys.exit(f"no Debian package holds {', '.join(missing)}")
    return package_versions(sorted(set(owned.values())))


def build_info(version, epoch, commit, tool_files):
    with open("/etc/debian_version", encoding="ascii") as debian:
        release = debian.read().strip()
    date = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(epoch))
    return "".join([
        f"Quarvine {version}, dated {date} (SOURCE_DATE_EPOCH={epoch}), built\n",
        f"from commit {commit or 'unknown (not built from a git checkout)'}\n",
        f"on Debian {release} with these packages (dpkg-query):\n\n",
        *(f"{package}\n" for package in owning_packages(tool_files)),
        f"\nThe archive was written by Python {sys.version.split()[0]} with zlib {zlib.ZLIB_RUNTIME_VERSION}.\n",
        "\n", UNSIGNED,
    ])


def signature_note(subject, fingerprint, time_stamp_url):
    """What BUILDINFO says of a signed DLL, in place of UNSIGNED."""
    note = ("Quarvine.dll is signed (Authenticode, SHA-256, signing time SOURCE_DATE_EPOCH)\n"
            f"by {package_versions(['osslsigncode'])[0]}, with the certificate\n"
            f"subject: {subject}\n"
            f"SHA-256 fingerprint: {fingerprint}\n")
    if time_stamp_url:
        note += f"It carries a time stamp from {time_stamp_url}, which differs with each signing.\n"
    return note


def entries(root):
    """Every folder (ending in /) and file under the package folders, sorted."""
    names = []
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            relative = os.path.relpath(folder, root).replace(os.sep, "/")
            names.append(relative + "/")
            names.extend(f"{relative}/{name}" for name in files)
    return sorted(names)


def pack(root, archive, epoch):
    date = time.gmtime(max(epoch, ZIP_EARLIEST))[:6]
    with zipfile.ZipFile(archive, "w") as packed:
        for name in entries(root):
            entry = zipfile.ZipInfo(name, date)
            entry.create_system = UNIX
            if name.endswith("/"):
                entry.external_attr = 0o40755 << 16 | MSDOS_DIRECTORY
                packed.writestr(entry, b"")
                continue
            executable = os.stat(os.path.join(root, name)).st_mode & 0o100
            entry.external_attr = (0o100755 if executable else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(root, name), "rb") as source:
                packed.writestr(entry, source.read(), compresslevel=9)


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def write_build_info(root, text):
    with open(os.path.join(root, BUILD_INFO), "w", encoding="utf-8", newline="\n") as info:
        info.write(text)


def write_sums(root, path, names):
    with open(os.path.join(root, path), "w", encoding="ascii", newline="\n") as sums:
        sums.writelines(f"{sha256(os.path.join(root, name))}  {name}\n" for name in names)


def pack_with_sums(root, version, epoch):
    """The package's own checksums go into the archive; those beside it add that file and the archive."""
    archive = f"Quarvine-{version}.zip"
    files = [name for name in entries(root) if not name.endswith("/") and name != PACKAGE_SUMS]
    write_sums(root, PACKAGE_SUMS, files)
    pack(root, os.path.join(root, archive), epoch)
    write_sums(root, "SHA256SUMS", sorted([*files, PACKAGE_SUMS]) + [archive])


def main(root, version, epoch, commit, *tool_files):
    write_build_info(root, build_info(version, int(epoch), commit, tool_files))
    pack_with_sums(root, version, int(epoch))


def signed(root, subject, fingerprint, time_stamp_url=""):
    with open(os.path.join(root, BUILD_INFO), encoding="utf-8") as info:
        text = info.read()
    found = re.match(r"Quarvine (\S+), dated .* \(SOURCE_DATE_EPOCH=(\d+)\)", text)
    # Signed before, and signed again: the note about the last signature goes.
    body, _, _ = text.rpartition("\nQuarvine.dll is ")
    if not found or not body:
        sys.exit(f"{BUILD_INFO} in {root} is not one the release's install wrote")
    write_build_info(root, body + "\n" + signature_note(subject, fingerprint, time_stamp_url))
    pack_with_sums(root, found[1], int(found[2]))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--signed"]:
        signed(*sys.argv[2:])
    else:
        main(*sys.argv[1:])
