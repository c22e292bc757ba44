/*
 * Builds a process table in a temporary folder and hands its path to the code that normally walks
 * /proc. A test describes processes with add() or writes single files by hand, then takes
 * snapshot() and looks entries up with find(). Real files that image paths should lead to are kept
 * in a separate folder beside the table, so the walk does not meet them.
 */
#pragma once

#include "processes/ProcessSnapshot.h"
#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fakeproc {

namespace fs = std::filesystem;
using platform::ProcessEntry;

// Resident memory is given in pages, whose size differs between machines, so expected byte counts
// go through here.
inline std::uint64_t pages(std::uint64_t count)
{
    return count * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Creates missing parent folders and replaces earlier content. The stream is a temporary, so the
// file is closed and complete when the call returns.
inline void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The last item gets its NUL as well, as in /proc's cmdline, and no items give an empty file.
inline std::string nulJoined(const std::vector<std::string>& items)
{
    std::string joined;
    for (const std::string& item : items)
        joined += item + '\0';
    return joined;
}

// A folder laid out like /proc, so every file the walk reads can be missing,
// malformed or odd in ways a live system rarely shows.
class FakeProc : public ::testing::Test {
protected:
    struct Process {
        std::uint32_t pid;
        std::string name = "prog";
        std::uint32_t parentPid = 1;
        unsigned long flags = 0x400100;
        unsigned long long startTicks = 500;
        unsigned long long residentPages = 10;
        std::string exe{}; // link target; none when empty
        std::vector<std::string> arguments{};
        std::vector<std::string> environment{};
        std::string cwd{}; // link target; none when empty
    };

    void add(const Process& p)
    {
        const fs::path folder = root() / std::to_string(p.pid);
        // The name goes in uncut and unescaped, so it can hold blanks and parentheses. Counting
        // from the pid as field 1, the parent is field 4, the flags 9, the start time 22 and the
        // resident pages 24.
        writeFile(folder / "stat",
                  std::to_string(p.pid) + " (" + p.name + ") S " + std::to_string(p.parentPid) + " 1 1 0 -1 "
                      + std::to_string(p.flags) + " 0 0 0 0 1 2 0 0 20 0 1 0 " + std::to_string(p.startTicks)
                      + " 1000000 " + std::to_string(p.residentPages) + " 18446744073709551615 1 1 0 0 0\n");
        // The kernel keeps at most 15 bytes of a command name.
        writeFile(folder / "comm", p.name.substr(0, 15) + "\n");
        writeFile(folder / "cmdline", nulJoined(p.arguments));
        writeFile(folder / "environ", nulJoined(p.environment));
        // A link may point at a file that does not exist, so tests can name any image path.
        if (!p.exe.empty())
            fs::create_symlink(p.exe, folder / "exe");
        if (!p.cwd.empty())
            fs::create_symlink(p.cwd, folder / "cwd");
    }

    fs::path root() const { return m_folder.path() / "proc"; }
    fs::path files() const { return m_folder.path() / "files"; }

    // An existing file below files(); its canonical path.
    std::string existing(const std::string& relative) const
    {
        // The file has to be written first, as canonical() fails on a path that does not exist.
        writeFile(files() / relative, "MZ");
        return fs::canonical(files() / relative).string();
    }

    std::vector<ProcessEntry> snapshot() const { return platform::snapshotProcesses(root().string()); }

    // The pointer leads into `list` and is good only as long as that list is. It is null when the
    // pid is not there.
    static const ProcessEntry* find(const std::vector<ProcessEntry>& list, std::uint32_t pid)
    {
        const auto it = std::find_if(list.begin(), list.end(), [&](const ProcessEntry& e) { return e.pid == pid; });
        return it == list.end() ? nullptr : &*it;
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        fs::create_directories(root());
    }

private:
    TemporaryFolder m_folder;
};

} // namespace fakeproc
