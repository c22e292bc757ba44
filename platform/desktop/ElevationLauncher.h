#pragma once

#include "desktop/ElevationRefusal.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// How programs that need root are started: through the elevation tool (which
// asks the user), or directly when this program already runs as root.
struct ElevationSettings {
    std::string launcher = "/usr/bin/pkexec";
    // Spawn the program itself when the effective user is root; tests that put a
    // stand-in launcher in front set this false.
    bool directWhenRoot = true;
};

// Starts a program with root rights, its arguments as a vector (never a shell
// text), and tells how it went. The launcher's exit codes 126 and 127 mean the
// user dismissed or failed the prompt, or no prompt could be had: the start is
// refused and the program never ran; the launcher's standard error, read as it
// comes, says which (ElevationRefusal).
class ElevationLauncher {
public:
    enum class Outcome {
        NotStarted, // the launcher or program could not be spawned
        Refused,    // the prompt was dismissed or failed; refusal says how
        Finished,   // the program ended; exitCode holds its code
        Running,    // still running when the wait ended
    };

    // The launcher's standard error: its read end and what came through it.
    struct ErrorStream;

    struct Process {
        pid_t pid = 0;
        bool throughLauncher = false;
        // Shared by the copies of one process; none for a direct start,
        // whose standard error stays this program's.
        std::shared_ptr<ErrorStream> errors;
    };

    struct Run {
        Outcome outcome = Outcome::NotStarted;
        int exitCode = -1;
        // With Refused: why the launcher ran nothing.
        ElevationRefusal refusal;
    };

    explicit ElevationLauncher(ElevationSettings settings = {});

    // Starts program (an absolute path) with arguments; nullopt when nothing could be spawned.
    std::optional<Process> start(const std::string& program, const std::vector<std::string>& arguments) const;
    // Waits at most `timeout` for the process, reading the launcher's standard
    // error meanwhile; a process still running is left running (Running) and
    // may be waited for again.
    static Run wait(const Process& process, std::chrono::milliseconds timeout);
    // start and wait in one; a program still running at the end is reaped
    // in the background once it ends.
    Run run(const std::string& program, const std::vector<std::string>& arguments,
        std::chrono::milliseconds timeout) const;
    // For a process nobody will wait for any more: reaped in the background
    // once it ends, its standard error read to the end so that it never
    // blocks on a full pipe.
    static void reapWhenDone(const Process& process);

private:
    ElevationSettings m_settings;
};

} // namespace platform
