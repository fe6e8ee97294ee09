#!/usr/bin/env python3
"""Checks what an installer and its author need of the built plug-in DLL: a
32-bit x86 DLL that exports exactly the plug-in's names, imports exactly the
reviewed Windows functions, carries the project's version, keeps no section
both writable and executable, and stays within its size budget.

Usage: check_dll.py OBJDUMP DLL VERSION README"""
import os
import re
import struct
import subprocess
import sys
import unittest

EXPORTS = {
    "Init", "SetCurrVersion", "SetNewVersion", "RefreshUploadStatistics", "UploadStatistics",
    "UploadUninstallStartStatistics", "PushInt", "PopInt", "PushString", "PopString",
}

# Every imported function and the first Windows of the NT line that has it.
# A new import fails the test until it is added here and the oldest Windows
# named in the command reference has been reviewed.
NT_3_1 = "Windows NT 3.1"
WINDOWS_2000 = "Windows 2000"
NT_VERSIONS = {NT_3_1: (3, 1), WINDOWS_2000: (5, 0)}
IMPORTS = {
    "advapi32.dll": {"RegCloseKey": NT_3_1, "RegOpenKeyExW": NT_3_1, "RegQueryValueExW": NT_3_1},
    "kernel32.dll": {
        name: NT_3_1 for name in (
            "CreateDirectoryW", "ExpandEnvironmentStringsW", "GetFileAttributesW", "GetLastError", "GetLocalTime",
            "GetModuleFileNameW", "GetPrivateProfileIntW", "GetProcAddress", "GlobalAlloc", "GlobalFree",
            "LoadLibraryExW", "OutputDebugStringW", "WritePrivateProfileStringW", "lstrcpyW", "lstrcpynW", "lstrlenW")
    },
    # shlwapi.dll 4.71, part of Windows since Windows 2000.
    "shlwapi.dll": {"PathAppendW": WINDOWS_2000, "PathRemoveFileSpecW": WINDOWS_2000},
    "user32.dll": {"wsprintfW": NT_3_1},
}

# Windows' own libraries, and no C runtime.
LIBRARIES = {"advapi32.dll", "kernel32.dll", "shlwapi.dll", "user32.dll"}
# What the file's properties show; no InternalName, which would repeat the product name.
VERSION_STRINGS = {"CompanyName", "FileDescription", "FileVersion", "LegalCopyright", "OriginalFilename", "ProductName",
                   "ProductVersion"}

SIZE_BUDGET = 8 * 1024
IMAGE_FILE_DLL = 0x2000
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x0040
IMAGE_DLLCHARACTERISTICS_NX_COMPAT = 0x0100
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000
RT_VERSION = 16
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD

OBJDUMP, DLL, VERSION, README = sys.argv[1:5]


def private_headers():
    return subprocess.run([OBJDUMP, "-p", DLL], check=True, capture_output=True, text=True).stdout


def export_names(headers):
    table = headers.split("[Ordinal/Name Pointer] Table", 1)
    return {m.group(1) for m in re.finditer(r"^\s+\[\s*\d+\]\s+(\S+)\s*$", table[1], re.M)} if len(table) > 1 else set()


def imported_functions(headers):
    imports = {}
    for block in re.split(r"\n\s*DLL Name: ", headers)[1:]:
        name, _, functions = block.partition("\n")
        functions = functions.split("\n\n", 1)[0]
        imports[name.strip().lower()] = set(re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\S+)\s*$", functions, re.M))
    return imports


def sections(image):
    """(name, virtual address, raw offset, raw size, characteristics) of each section."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    count, = struct.unpack_from("<H", image, pe + 6)
    optional_size, = struct.unpack_from("<H", image, pe + 20)
    table = pe + 24 + optional_size
    found = []
    for i in range(count):
        name, _, address, raw_size, raw = struct.unpack_from("<8sIIII", image, table + 40 * i)
        characteristics, = struct.unpack_from("<I", image, table + 40 * i + 36)
        found.append((name.rstrip(b"\0").decode(), address, raw, raw_size, characteristics))
    return found


def version_resource(image):
    """The bytes of the first version resource, found through the resource directory."""
    _, address, raw, _, _ = next(s for s in sections(image) if s[0] == ".rsrc")

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", image, raw + directory + 12)
        return [struct.unpack_from("<II", image, raw + directory + 16 + 8 * i) for i in range(named + numbered)]

    def first_below(entry):
        return entries(entry & 0x7FFFFFFF)[0][1]

    version = next(offset for ident, offset in entries(0) if ident == RT_VERSION)
    data = first_below(first_below(version))
    rva, size = struct.unpack_from("<II", image, raw + data)
    start = raw + rva - address
    return image[start:start + size]


def align4(offset):
    return (offset + 3) & ~3


def version_block(blob, offset=0):
    """(key, value bytes, children) of one block of a version resource."""
    length, value_length, is_text = struct.unpack_from("<HHH", blob, offset)
    key_end = offset + 6
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[offset + 6:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    value = blob[value_start:value_start + (value_length * 2 if is_text else value_length)]
    children = []
    child = align4(value_start + len(value))
    while child < offset + length:
        children.append(version_block(blob, child))
        child = align4(child + struct.unpack_from("<H", blob, child)[0])
    return key, value, children


def oldest_windows():
    return max((first for functions in IMPORTS.values() for first in functions.values()), key=NT_VERSIONS.get)


class BuiltDll(unittest.TestCase):
    headers = private_headers()
    with open(DLL, "rb") as dll:
        image = dll.read()

    def test_is_a_32_bit_x86_dll(self):
        self.assertIn("file format pei-i386", self.headers)
        characteristics = int(re.search(r"^Characteristics\s+0x([0-9a-f]+)", self.headers, re.M).group(1), 16)
        self.assertTrue(characteristics & IMAGE_FILE_DLL)

    def test_exports_exactly_the_plugin_names_undecorated(self):
        self.assertEqual(export_names(self.headers), EXPORTS)

    def test_imports_exactly_the_reviewed_windows_functions(self):
        imports = imported_functions(self.headers)
        self.assertEqual(set(imports), LIBRARIES)
        expected = {library: set(functions) for library, functions in IMPORTS.items()}
        self.assertEqual(imports, expected)

    def test_the_reference_names_the_oldest_windows_the_imports_allow(self):
        oldest = oldest_windows()
        subsystem = tuple(int(re.search(rf"^{field}SubsystemVersion\s+(\d+)", self.headers, re.M).group(1))
                          for field in ("Major", "Minor"))
        self.assertLessEqual(subsystem, NT_VERSIONS[oldest])
        with open(README, encoding="utf-8") as readme:
            phrase = f"Windows {oldest.split()[-1]} or later"
            self.assertTrue(phrase in readme.read(), f"the command reference does not say \"{phrase}\"")

    def test_uses_aslr_and_dep(self):
        flags = int(re.search(r"^DllCharacteristics\s+([0-9a-f]+)", self.headers, re.M).group(1), 16)
        self.assertTrue(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE)
        self.assertTrue(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT)

    def test_no_section_is_both_writable_and_executable(self):
        both = IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE
        found = sections(self.image)
        self.assertTrue(found)
        self.assertEqual([name for name, _, _, _, flags in found if flags & both == both], [])

    def test_the_modules_data_starts_as_zeros_outside_the_file(self):
        raw_sizes = {name: size for name, _, _, size, _ in sections(self.image)}
        self.assertNotIn(".data", raw_sizes)
        self.assertEqual(raw_sizes.get(".bss"), 0)

    def test_carries_the_project_version(self):
        key, fixed, children = version_block(version_resource(self.image))
        self.assertEqual(key, "VS_VERSION_INFO")
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
        self.assertEqual(signature, VS_FIXEDFILEINFO_SIGNATURE)
        numbers = tuple(int(part) for part in VERSION.split(".")) + (0,)
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF), numbers)
        self.assertEqual((product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF), numbers)

        # Windows finds the strings through the translation, language and code page.
        table_key, _, string_table = next(c for c in children if c[0] == "StringFileInfo")[2][0]
        translation = next(c for c in children if c[0] == "VarFileInfo")[2][0]
        self.assertEqual(translation[0], "Translation")
        language, code_page = struct.unpack("<HH", translation[1])
        self.assertEqual(table_key.upper(), f"{language:04X}{code_page:04X}")
        strings = {name: value.decode("utf-16-le").rstrip("\0") for name, value, _ in string_table}
        self.assertEqual(set(strings), VERSION_STRINGS)
        self.assertEqual(strings["FileVersion"], VERSION)
        self.assertEqual(strings["ProductVersion"], VERSION)
        self.assertEqual(strings["ProductName"], "Quarvine")
        self.assertEqual(strings["OriginalFilename"], "Quarvine.dll")
        self.assertEqual(strings["CompanyName"], "Quarvine")
        self.assertTrue(strings["FileDescription"])
        self.assertRegex(strings["LegalCopyright"], r"^Copyright \(C\) \d{4} .*, zlib licence$")

    def test_fits_the_size_budget(self):
        size = os.path.getsize(DLL)
        print(f"\nQuarvine.dll: {size} bytes of a {SIZE_BUDGET}-byte budget", file=sys.stderr)
        self.assertLessEqual(size, SIZE_BUDGET)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
