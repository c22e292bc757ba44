/*
 * Starts idle sleep processes until the process table reaches a wanted size, and kills and reaps
 * them when the object is destroyed.
 */
#pragma once

#include "processes/ProcessSnapshot.h"

#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Idle children that bring the live process table up to the benchmark's size.
class ProcessFiller {
public:
    explicit ProcessFiller(int target)
    {
        // Counted once; zero or less starts nothing.
        int missing = target - static_cast<int>(platform::snapshotProcesses().size());
        char program[] = "/bin/sleep";
        char duration[] = "600";
        char* argv[] = {program, duration, nullptr};
        for (; missing > 0; --missing) {
            pid_t pid = 0;
            // A failed spawn ends the filling, so the table may stay below the target.
            if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
                break;
            m_children.push_back(pid);
        }
    }
    ProcessFiller(const ProcessFiller&) = delete;
    ProcessFiller& operator=(const ProcessFiller&) = delete;
    const std::vector<pid_t>& children() const { return m_children; }

    ~ProcessFiller()
    {
        // All are killed before the first wait, so they end side by side; without the waits they
        // would linger as zombies.
        for (const pid_t pid : m_children)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_children)
            ::waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> m_children;
};
