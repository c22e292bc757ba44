#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Reading the small text files and links of /proc. Every read may fail at any
// moment (the process ends, or belongs to someone we may not inspect), so each
// answers "nothing" rather than an error the caller would have to tell apart.
namespace platform::procfiles {

// /proc files report a size of 0, so the content is read until a read comes
// back short (the end, for /proc), at most `limit` bytes; nullopt when the
// file cannot be opened or read.
std::optional<std::string> readText(const std::string& path, std::size_t limit);

// The target of a symbolic link such as /proc/<pid>/exe, without the
// " (deleted)" mark of an image replaced on disk; empty when it cannot be read.
std::string linkTarget(const std::string& path);

// NUL-separated items (cmdline, environ); a trailing NUL ends the last item.
std::vector<std::string> splitAtNul(const std::string& bytes);

// <procRoot>/<pid>/<entry>
std::string entryPath(const std::string& procRoot, unsigned long pid, const char* entry);

} // namespace platform::procfiles
