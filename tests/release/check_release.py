#!/usr/bin/env python3
"""Checks the release as an installer author receives it: the install leaves
Quarvine-<version>.zip holding exactly the package folders, its licence, its
changes and checksums of its own files among them, with SHA256SUMS beside it
naming every file and the archive, and the example compiles from a fresh
unpacked copy against the plug-in and the include file inside it.

Usage: check_release.py CMAKE BUILD_DIR VERSION MAKENSIS SOURCE_DIR"""
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

CMAKE, BUILD_DIR, VERSION, MAKENSIS, SOURCE = sys.argv[1:6]
ARCHIVE = f"Quarvine-{VERSION}.zip"
PACKAGE = {
    "Plugins/x86-unicode/Quarvine.dll",
    "Docs/Quarvine/Readme.md",
    "Docs/Quarvine/BUILDINFO.txt",
    "Docs/Quarvine/LICENSE",
    "Docs/Quarvine/CHANGELOG.md",
    "Docs/Quarvine/SHA256SUMS",
    "Examples/Quarvine/Example.nsi",
    "Include/Quarvine.nsh",
    "Examples/Quarvine/UploadStandIn/MBStatisticsUpload.dll",
}
PACKAGE_SUMS = "Docs/Quarvine/SHA256SUMS"


def sums(folder, names):
    lines = ""
    for name in names:
        with open(os.path.join(folder, name), "rb") as checked:
            lines += f"{hashlib.sha256(checked.read()).hexdigest()}  {name}\n"
    return lines


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="quarvine-release-")
        cls.dist = os.path.join(cls.work.name, "dist")
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", cls.dist], check=True, capture_output=True)
        cls.archive = os.path.join(cls.dist, ARCHIVE)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_the_archive_and_the_checksums_sit_beside_the_package(self):
        self.assertEqual(sorted(os.listdir(self.dist)), sorted(["Docs", "Examples", "Include", "Plugins", ARCHIVE, "SHA256SUMS"]))
        with open(os.path.join(self.dist, "SHA256SUMS"), encoding="ascii") as written:
            self.assertEqual(written.read(), sums(self.dist, [*sorted(PACKAGE), ARCHIVE]))
        with open(os.path.join(self.dist, PACKAGE_SUMS), encoding="ascii") as written:
            self.assertEqual(written.read(), sums(self.dist, sorted(PACKAGE - {PACKAGE_SUMS})))
        verified = subprocess.run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=self.dist,
                                  capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)

    def test_the_archive_names_the_toolchain_it_was_built_with(self):
        with zipfile.ZipFile(self.archive) as archive:
            info = archive.read("Docs/Quarvine/BUILDINFO.txt").decode("utf-8")
        commit = subprocess.run(["git", "-C", SOURCE, "rev-parse", "HEAD"], capture_output=True, text=True)
        if commit.returncode == 0:
            self.assertIn(f"\nfrom commit {commit.stdout.strip()}\n", info)
        for package in ("binutils-mingw-w64-i686", "mingw-w64-i686-dev", "cmake", "ninja-build"):
            self.assertRegex(info, rf"(?m)^{package} \S+$")
        self.assertRegex(info, r"(?m)^(g\+\+|gcc)-mingw-w64-i686-(win32|posix) \S+$")

    def test_the_archive_holds_exactly_the_package(self):
        with zipfile.ZipFile(self.archive) as archive:
            files = {name for name in archive.namelist() if not name.endswith("/")}
            for name in files:
                with open(os.path.join(self.dist, name), "rb") as installed:
                    self.assertEqual(archive.read(name), installed.read(), name)
        self.assertEqual(files, PACKAGE)

    def test_the_example_compiles_from_the_unpacked_archive(self):
        with tempfile.TemporaryDirectory(prefix="quarvine-unpacked-") as unpacked:
            with zipfile.ZipFile(self.archive) as archive:
                archive.extractall(unpacked)
            with open(os.path.join(unpacked, "Docs/Quarvine/Readme.md"), encoding="utf-8") as readme:
                self.assertIn(f"Quarvine {VERSION}", readme.read())
            verified = subprocess.run(["sha256sum", "--strict", "-c", PACKAGE_SUMS], cwd=unpacked,
                                      capture_output=True, text=True)
            self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
            plugins = os.path.join(unpacked, "Plugins", "x86-unicode")
            include = os.path.join(unpacked, "Include")
            compiled = subprocess.run(
                [MAKENSIS, "-WX", "-V2", "-NOCD", f"-X!addplugindir /x86-unicode \"{plugins}\"",
                 f"-X!addincludedir \"{include}\"",
                 os.path.join(unpacked, "Examples", "Quarvine", "Example.nsi")],
                cwd=unpacked, capture_output=True, text=True)
            self.assertEqual(compiled.returncode, 0, compiled.stdout + compiled.stderr)
            self.assertTrue(os.path.isfile(os.path.join(unpacked, "VestrelSetup.exe")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
