#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One process as a snapshot saw it.
struct ProcessEntry {
    std::uint32_t pid = 0;
    std::uint32_t parentPid = 0;
    // The real user that runs it (processRealUid); none when it could not be
    // read. Whose process it is for every "the user's own game" rule.
    std::optional<std::uint32_t> realUid;
    // executableName (ExecutableName.h): the same name detection, the boost and
    // capture use for this process.
    std::string exeName;
    // The program's file: the executable, or for a Windows program under Wine the
    // ".exe" on disk when its Windows path can be mapped to one. Empty when it
    // cannot be read (another user's process) or mapped.
    std::string imagePath;
    // Start of the process measured from boot. Fixed for the process's life and
    // never reused while the system runs, so pid and creation time together name
    // one process: compare them before touching a process found earlier.
    std::chrono::nanoseconds creationTime{0};
    // Resident memory in bytes; 0 when it cannot be read.
    std::uint64_t workingSetBytes = 0;
};

// Every user process that runs now, in ascending pid order. Kernel threads are
// left out. A process that ends during the walk is skipped; one that cannot be
// inspected keeps what could be read. Empty when the process table cannot be
// listed at all. procRoot: the proc file system (tests pass a folder of their own).
std::vector<ProcessEntry> snapshotProcesses(const std::string& procRoot = "/proc");

// The ids of the processes procRoot lists, ascending; empty when it cannot be read.
std::vector<std::uint32_t> listProcessIds(const std::string& procRoot = "/proc");

// One process, as the snapshot would list it; nullopt when it has gone or is a
// kernel thread.
std::optional<ProcessEntry> readProcess(std::uint32_t pid, const std::string& procRoot = "/proc");

// The real user of one process, from its status file; nullopt when it has
// gone or the file names none.
std::optional<std::uint32_t> processRealUid(std::uint32_t pid, const std::string& procRoot = "/proc");

// Only the creation time of one process (the stat line alone); nullopt when it
// has gone or its stat line cannot be read.
std::optional<std::chrono::nanoseconds> processCreationTime(std::uint32_t pid, const std::string& procRoot = "/proc");

// How one process is scheduled, with the creation time that names it: all from
// one stat line, so the answers belong to the same process and moment.
struct ProcessScheduling {
    std::chrono::nanoseconds creationTime{0};
    int nice = 0;           // of the main thread
    bool realtime = false;  // a FIFO or round-robin policy
    std::uint32_t threads = 0;
};

// nullopt when the process has gone or its stat line cannot be read.
std::optional<ProcessScheduling> processScheduling(std::uint32_t pid, const std::string& procRoot = "/proc");

} // namespace platform
