#!/usr/bin/env python3
"""Checks the release as an installer author receives it: the install leaves
Quarvine-<version>.zip holding exactly the package folders, with SHA256SUMS
beside it, and the example compiles from a fresh unpacked copy against the
plug-in inside it.

Usage: check_release.py CMAKE BUILD_DIR VERSION MAKENSIS"""
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

CMAKE, BUILD_DIR, VERSION, MAKENSIS = sys.argv[1:5]
ARCHIVE = f"Quarvine-{VERSION}.zip"
PACKAGE = {
    "Plugins/x86-unicode/Quarvine.dll",
    "Docs/Quarvine/Readme.md",
    "Examples/Quarvine/Example.nsi",
    "Examples/Quarvine/UploadStandIn/MBStatisticsUpload.dll",
}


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

    def test_the_archive_and_its_checksum_sit_beside_the_package(self):
        self.assertEqual(sorted(os.listdir(self.dist)), sorted(["Docs", "Examples", "Plugins", ARCHIVE, "SHA256SUMS"]))
        with open(self.archive, "rb") as archive:
            checksum = hashlib.sha256(archive.read()).hexdigest()
        with open(os.path.join(self.dist, "SHA256SUMS"), encoding="ascii") as sums:
            self.assertEqual(sums.read(), f"{checksum}  {ARCHIVE}\n")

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
            plugins = os.path.join(unpacked, "Plugins", "x86-unicode")
            compiled = subprocess.run(
                [MAKENSIS, "-WX", "-V2", "-NOCD", f"-X!addplugindir /x86-unicode \"{plugins}\"",
                 os.path.join(unpacked, "Examples", "Quarvine", "Example.nsi")],
                cwd=unpacked, capture_output=True, text=True)
            self.assertEqual(compiled.returncode, 0, compiled.stdout + compiled.stderr)
            self.assertTrue(os.path.isfile(os.path.join(unpacked, "VestrelSetup.exe")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
