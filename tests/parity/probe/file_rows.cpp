// GetFileAttributesW and CreateDirectoryW in the work folder, which the
// harness gives a folder "dir" and a file "file.txt".
#include "tests/parity/probe/probe.h"

namespace {

struct PathRow {
    const char* row;
    WideText path;
};

// What the module asks of an attribute: is there anything, and is it a folder.
std::string Kind(DWORD attributes)
{
    // Must come first: INVALID_FILE_ATTRIBUTES has all bits set, so the folder test below would
    // take a missing path for a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "INVALID_FILE_ATTRIBUTES";
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? "a folder" : "not a folder";
}

}  // namespace

void FileRows()
{
    // These rows only read, and run before the folder rows so that nothing created there can
    // change their answers.
    const PathRow attributes[] = {
        {"a folder", InWork("dir")},
        {"a folder with a trailing backslash", InWork("dir\\")},
        {"a folder with a trailing dot", InWork("dir.")},
        {"a file", InWork("file.txt")},
        {"a file with a trailing backslash", InWork("file.txt\\")},
        {"a path through ..", InWork("dir\\..\\file.txt")},
        {"a relative path", Widened("dir")},
        {"a missing name", InWork("missing")},
        {"a name in a missing folder", InWork("missing\\file.txt")},
        {"an empty text", WideText()},
    };
    for (const PathRow& row : attributes)
        Print(std::string("GetFileAttributesW: ") + row.row, Kind(GetFileAttributesW(row.path.c_str())));

    // Each row that might create something uses a name of its own, new1 to new5, so no row depends
    // on another's result. The names must not exist beforehand, which is why the work folder has
    // to be fresh for each run.
    const PathRow folders[] = {
        {"a new folder", InWork("new1")},
        {"a new folder with a trailing backslash", InWork("new2\\")},
        {"a new folder by a relative path", Widened("new3")},
        {"a folder that exists", InWork("dir")},
        {"a file in the way", InWork("file.txt")},
        {"a missing parent", InWork("missing\\new4")},
        {"a file as the parent", InWork("file.txt\\new5")},
    };
    for (const PathRow& row : folders) {
        // Kept in a variable so that the folder is created before its attributes are asked for;
        // within one expression the order would not be plain. The second half of the answer shows
        // what stands at the path afterwards, which tells a refusal over an existing folder from
        // one for a missing parent.
        const BOOL created = CreateDirectoryW(row.path.c_str(), nullptr);
        Print(std::string("CreateDirectoryW: ") + row.row,
              Truth(created) + ", then " + Kind(GetFileAttributesW(row.path.c_str())));
    }
}
