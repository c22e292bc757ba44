#pragma once

#include "base/UniqueFd.h"
#include "processes/ProgramNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// listProgramNames for a caller that asks again and again (once a second on
// the GUI thread): the names are remembered between walks, so a walk lists
// /proc's folder in one or two system calls and reads only the processes it
// has not named yet, plus a share of the others.
//
// A process is told from an earlier one of the same pid by the identity of
// its /proc folder (the inode the listing reports: a new process gets a new
// folder), so a reused pid is read again at once. What the listing cannot
// show is a process that replaces its program (exec) under the same pid, or
// one that has ended but not been reaped yet (a zombie); so each name is read
// again from time to time:
//   - a process that appeared after the first walk at the next walk, then
//     after 2, 4, 8 ... walks (a launcher that re-executes into the game
//     usually does so within seconds of starting);
//   - every process, once every `refreshWalks` walks at most; the processes
//     found by the first walk are spread over those walks, so no walk reads
//     them all again at once.
// Such a change is therefore reported late, by up to `refreshWalks` walks.
//
// Kernel threads and zombies are left out, as listProgramNames leaves them.
// Single-threaded: one owner calls walk().
class ProgramNameWalk {
public:
    static constexpr std::uint32_t DefaultRefreshWalks = 20;

    explicit ProgramNameWalk(std::string procRoot = "/proc", std::uint32_t refreshWalks = DefaultRefreshWalks);

    // The running processes that can hold sockets, named, in ascending pid
    // order; valid until the next walk. Empty when /proc cannot be listed.
    const std::vector<ProgramName>& walk();

private:
    struct Listed {
        std::uint32_t pid = 0;
        std::uint64_t identity = 0;
    };
    struct Known {
        std::uint32_t pid = 0;
        std::uint64_t identity = 0;
        std::uint64_t dueAt = 0;    // the walk that reads the name again
        std::uint32_t interval = 1; // walks until the read after that
        std::string name;           // empty: nothing to name (kernel thread, zombie)
    };

    bool list();
    void read(Known& known);
    Known discover(const Listed& listed, std::size_t rank);
    void publish();

    std::string m_procRoot;
    std::uint32_t m_refreshWalks;
    std::uint64_t m_walks = 0;
    UniqueFd m_folder;
    std::vector<char> m_buffer;
    std::vector<Listed> m_listed;
    std::vector<Known> m_known; // ascending pid
    std::vector<Known> m_next;
    std::vector<ProgramName> m_named;
};

} // namespace platform
