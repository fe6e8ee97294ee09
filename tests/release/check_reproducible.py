#!/usr/bin/env python3
"""Checks that the release is reproducible: the source tree as it is now,
cloned into two folders with its uncommitted files copied over, and built
there one after the other, with another umask, locale, time zone and home,
gives the same Quarvine.dll, upload stand-in and release archive, byte for
byte, dated by the commit and naming it. The first build is given
SOURCE_DATE_EPOCH; the second finds it in git.

Usage: check_reproducible.py CMAKE SOURCE_DIR VERSION"""
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

CMAKE, SOURCE, VERSION = sys.argv[1:4]
ARCHIVE = f"Quarvine-{VERSION}.zip"
DLLS = ("Plugins/x86-unicode/Quarvine.dll", "Examples/Quarvine/UploadStandIn/MBStatisticsUpload.dll")
SKIPPED = 77


def git(*args, cwd=SOURCE, env=None):
    return subprocess.run(["git", *args], cwd=cwd, env=env, check=True, capture_output=True, text=True).stdout


def copy_tree(target):
    """A clone at the commit, with the tracked files and the new ones git does
    not ignore as they are now."""
    git("clone", "-q", SOURCE, target)
    for name in filter(None, git("ls-files", "-z", "--cached", "--others", "--exclude-standard").split("\0")):
        source = os.path.join(SOURCE, name)
        if os.path.isfile(source):
            os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
            shutil.copy(source, os.path.join(target, name))


def build(folder, env, umask):
    """Builds and installs the release as scripts/build.sh does; its dist/ folder."""
    for command in (["--preset", "windows"],
                    ["--build", "--preset", "windows", "--target", "Quarvine", "MBStatisticsUpload"],
                    ["--install", "build/windows"]):
        done = subprocess.run([CMAKE, *command], cwd=folder, env=env, capture_output=True, text=True,
                              preexec_fn=lambda: os.umask(umask))
        if done.returncode != 0:
            raise AssertionError(f"cmake {' '.join(command)} in {folder}:\n{done.stdout}{done.stderr}")
    return os.path.join(folder, "dist")


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def pe_time_stamp(path):
    with open(path, "rb") as dll:
        image = dll.read()
    return struct.unpack_from("<I", image, struct.unpack_from("<I", image, 0x3C)[0] + 8)[0]


class Reproducible(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="quarvine-reproducible-")
        cls.epoch = int(git("log", "-1", "--format=%ct"))
        environment = {name: value for name, value in os.environ.items() if name != "SOURCE_DATE_EPOCH"}

        first = os.path.join(cls.work.name, "a")
        copy_tree(first)
        cls.first = build(first, dict(environment, SOURCE_DATE_EPOCH=str(cls.epoch), LC_ALL="C", TZ="UTC"), 0o022)

        second = os.path.join(cls.work.name, "a much longer folder", "for the second build")
        home = os.path.join(cls.work.name, "home")
        os.makedirs(home)
        copy_tree(second)
        later = dict(environment, LC_ALL="C.UTF-8", TZ="<+14>-14", HOME=home, USER="builder", LOGNAME="builder")
        cls.second = build(second, later, 0o077)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_two_builds_give_the_same_bytes(self):
        hashes = [{name: sha256(os.path.join(dist, name)) for name in (*DLLS, ARCHIVE)}
                  for dist in (self.first, self.second)]
        for name, checksum in hashes[0].items():
            print(f"{checksum}  {name}", file=sys.stderr)
        self.assertEqual(hashes[0], hashes[1])

    def test_the_dlls_carry_the_commit_time(self):
        for name in DLLS:
            self.assertEqual(pe_time_stamp(os.path.join(self.first, name)), self.epoch, name)

    def test_buildinfo_names_the_commit(self):
        with zipfile.ZipFile(os.path.join(self.second, ARCHIVE)) as archive:
            info = archive.read("Docs/Quarvine/BUILDINFO.txt").decode("utf-8")
        self.assertIn(f"\nfrom commit {git('rev-parse', 'HEAD').strip()}\n", info)

    def test_the_archive_entries_are_sorted_and_dated_by_the_commit(self):
        year, month, day, hour, minute, second = time.gmtime(self.epoch)[:6]
        with zipfile.ZipFile(os.path.join(self.first, ARCHIVE)) as archive:
            names = archive.namelist()
            self.assertEqual(names, sorted(names))
            for entry in archive.infolist():
                self.assertEqual(entry.date_time, (year, month, day, hour, minute, second - second % 2), entry.filename)


if __name__ == "__main__":
    if subprocess.run(["git", "-C", SOURCE, "rev-parse"], capture_output=True).returncode != 0:
        print("skipped: the source tree is not a git checkout, so its files are not known")
        sys.exit(SKIPPED)
    unittest.main(argv=sys.argv[:1], verbosity=2)
