#!/usr/bin/env python3
"""Runs the lines a reader copies to compile or sign, exactly as written,
against the package installed afresh: each sh block of README.md that
compiles (makensis) or signs (scripts/sign.sh, osslsigncode sign), from a
folder that holds dist/ as README says, beside the source's signing script
and a throwaway certificate in signer.p12 with its password in
password.txt; and each such block of the command reference's quick start,
from the folder of the unpacked package, as the reference says. Each block
runs in a folder of its own and must end with 0, a compile leaving its
installer there and a signature that verifies.

Usage: check_copied_lines.py CMAKE BUILD_DIR SOURCE_DIR"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE, BUILD_DIR, SOURCE = sys.argv[1:4]
HERE = os.path.dirname(os.path.abspath(__file__))
DLL = "Plugins/x86-unicode/Quarvine.dll"
COMPILES = re.compile(r"^makensis\b")
SIGNS = re.compile(r"^(scripts/sign\.sh|osslsigncode sign)\b")


def sh_blocks(text):
    """The text of each sh block, in order."""
    return re.findall(r"^```sh\n(.*?)^```$", text, re.M | re.S)


def commands(block):
    """Each command of a block, its continuation lines joined, without the
    variables set for it alone."""
    joined = re.sub(r"\\\n\s*", " ", block)
    return [re.sub(r"^(\w+=\S*\s+)*", "", line.strip()) for line in joined.splitlines() if line.strip()]


def copied_blocks(text):
    """The blocks that compile or sign something."""
    return [block for block in sh_blocks(text)
            if any(COMPILES.match(command) or SIGNS.match(command) for command in commands(block))]


def section(text, title):
    start = text.index(f"\n## {title}\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


class CopiedLines(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="quarvine-copied-")
        cls.package = os.path.join(cls.work.name, "package")
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", cls.package], check=True, capture_output=True)
        cls.authority = os.path.join(cls.work.name, "authority")
        subprocess.run([sys.executable, os.path.join(HERE, "throwaway_ca.py"), cls.authority],
                       check=True, capture_output=True)
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as readme:
            cls.readme = copied_blocks(readme.read())
        with open(os.path.join(cls.package, "Docs/Quarvine/Readme.md"), encoding="utf-8") as reference:
            cls.quick_start = copied_blocks(section(reference.read(), "Quick start"))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def folder_with_dist(self, name):
        """A folder as README's lines expect it: dist/, the signing script
        where a checkout has it, the certificate and its password."""
        folder = os.path.join(self.work.name, name)
        shutil.copytree(self.package, os.path.join(folder, "dist"))
        for path in ("scripts/sign.sh", "cmake/release_archive.py"):
            os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, path), os.path.join(folder, path))
        shutil.copy(os.path.join(self.authority, "signer.p12"), folder)
        shutil.copy(os.path.join(self.authority, "password"), os.path.join(folder, "password.txt"))
        return folder

    def run_block(self, block, folder, package):
        done = subprocess.run(["bash", "-e", "-c", block], cwd=folder, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, f"{block}\n{done.stdout}{done.stderr}")
        if any(COMPILES.match(command) for command in commands(block)):
            self.assertTrue(glob.glob(os.path.join(folder, "*.exe")), f"{block}\nwrote no installer in {folder}")
        if any(SIGNS.match(command) for command in commands(block)):
            verified = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(self.authority, "ca.pem"),
                                       "-in", os.path.join(package, DLL)], capture_output=True, text=True)
            self.assertEqual(verified.returncode, 0, f"{block}\n{verified.stdout}{verified.stderr}")

    def test_readme_compiles_and_signs_as_written(self):
        kinds = {pattern: 0 for pattern in (COMPILES, SIGNS)}
        for number, block in enumerate(self.readme):
            with self.subTest(block=block):
                folder = self.folder_with_dist(f"readme-{number}")
                self.run_block(block, folder, os.path.join(folder, "dist"))
            for pattern in kinds:
                kinds[pattern] += any(pattern.match(command) for command in commands(block))
        self.assertTrue(all(kinds.values()), "README gives no line to compile, or none to sign")

    def test_the_quick_start_compiles_as_written(self):
        self.assertTrue(self.quick_start, "the command reference's quick start gives no line to compile")
        for number, block in enumerate(self.quick_start):
            with self.subTest(block=block):
                folder = os.path.join(self.work.name, f"quick-start-{number}")
                shutil.copytree(self.package, folder)
                self.run_block(block, folder, folder)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
