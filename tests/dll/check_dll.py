#!/usr/bin/env python3
"""Checks what an installer needs of the built plug-in DLL: a 32-bit x86
DLL that exports exactly the plug-in's names, imports only Windows' own
libraries and stays within its size budget."""
import os
import re
import subprocess
import sys
import unittest

EXPORTS = {
    "Init", "SetCurrVersion", "SetNewVersion", "RefreshUploadStatistics", "UploadStatistics",
    "UploadUninstallStartStatistics", "PushInt", "PopInt", "PushString", "PopString",
}
ALLOWED_IMPORTS = {"kernel32.dll", "user32.dll", "advapi32.dll", "shlwapi.dll", "msvcrt.dll"}
SIZE_BUDGET = 16 * 1024
IMAGE_FILE_DLL = 0x2000
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100

OBJDUMP, DLL = sys.argv[1], sys.argv[2]


def private_headers():
    return subprocess.run([OBJDUMP, "-p", DLL], check=True, capture_output=True, text=True).stdout


def export_names(headers):
    table = headers.split("[Ordinal/Name Pointer] Table", 1)
    return {m.group(1) for m in re.finditer(r"^\s+\[\s*\d+\]\s+(\S+)\s*$", table[1], re.M)} if len(table) > 1 else set()


class BuiltDll(unittest.TestCase):
    headers = private_headers()

    def test_is_a_32_bit_x86_dll(self):
        self.assertIn("file format pei-i386", self.headers)
        characteristics = int(re.search(r"^Characteristics\s+0x([0-9a-f]+)", self.headers, re.M).group(1), 16)
        self.assertTrue(characteristics & IMAGE_FILE_DLL)

    def test_exports_exactly_the_plugin_names_undecorated(self):
        self.assertEqual(export_names(self.headers), EXPORTS)

    def test_imports_only_windows_libraries(self):
        imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", self.headers)}
        self.assertTrue(imports)
        self.assertLessEqual(imports, ALLOWED_IMPORTS)

    def test_uses_aslr_and_dep(self):
        flags = int(re.search(r"^DllCharacteristics\s+([0-9a-f]+)", self.headers, re.M).group(1), 16)
        self.assertTrue(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE)
        self.assertTrue(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT)

    def test_fits_the_size_budget(self):
        size = os.path.getsize(DLL)
        print(f"\nQuarvine.dll: {size} bytes of a {SIZE_BUDGET}-byte budget", file=sys.stderr)
        self.assertLessEqual(size, SIZE_BUDGET)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
