// A profile file on disk as the profile calls reach it: read whole, and
// changed in place, so that the file keeps its identity (links, owner, mode,
// extended attributes). A lock held from the read to the write lets several
// processes change keys of one file at once without losing any.
#pragma once

#include <functional>
#include <string>

// The file's bytes; a missing file reads as empty. False when the file cannot
// be read: not a plain file, too large, or kept locked by a writer.
bool ReadProfileFile(const std::string& path, std::string& bytes);

// Creates the file where it is missing, hands its bytes to edit and writes
// back what changed. False when the file cannot be written: a read-only file
// (no write bit at all) is refused to the superuser too.
bool EditProfileFile(const std::string& path, const std::function<void(std::string& bytes)>& edit);
