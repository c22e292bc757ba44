#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Leaves a small dump of our own format when the process crashes (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT): the signal, its code and fault address,
// the registers, the stack's return addresses and the module map. No memory
// contents are written. The handler runs on an alternate stack, so a stack
// overflow still leaves a dump.
//
// The dump is <folder>/<prefix>-<unix ms>-<pid>.dmp, or with localTimeName
// <folder>/<prefix>-<version>-<YYYYMMDD>-<HHMMSS>.dmp in local time (the UTC
// offset taken at install; a dump of the same second replaces the earlier
// one). The folder is made 0700 (its missing parents 0755) at the crash, or
// before with prepareFolder; it must belong to this process's effective user,
// the file is 0600. Exactly one dump per process: a second thread that
// crashes meanwhile waits for the first to end the process.
//
// Text of a dump, one item per line:
//   quorvel-crash-dump 1
//   version <version>          pid <pid>          time_ms <unix ms>
//   signal <n>                 code <si_code>     address 0x<fault address>
//   exception 0x<abortCode>    (SIGABRT only, when an abort code is set)
//   register <name> 0x<value>  (one line each)
//   frame 0x<return address>   (innermost first)
//   module <line of /proc/self/maps for a file-backed mapping>
//   end
class CrashDumpWriter {
public:
    // Runs inside the signal handler after the dump: only async-signal-safe
    // calls. dumpPath is empty when no dump could be written.
    using AfterDump = void (*)(int signalNumber, const char* dumpPath);

    struct Settings {
        std::string folder;
        std::string filePrefix;
        std::string version;
        AfterDump afterDump = nullptr;
        int exitCode = 1; // the process ends with it once afterDump returns
        bool localTimeName = false;
        // Recorded for SIGABRT (abort, std::terminate); 0 records nothing.
        std::uint32_t abortCode = 0;
        // The folder is reached one step at a time from "/", made where
        // missing, and never through a symbolic link: for an elevated
        // process, whose folder no one else may steer.
        bool withoutLinks = false;
    };

    // Installs the handlers for the whole process and the alternate stack for
    // the calling thread; false when the settings do not fit or a handler could
    // not be installed. From then on every thread that starts gets its own
    // alternate stack before it runs anything, whoever starts it.
    static bool install(const Settings& settings);

    // Makes the installed folder now, as a crash would; false when it cannot
    // be made or is not ours (the crash tries again).
    static bool prepareFolder();

    // Gives the calling thread its own alternate stack, when it has none yet.
    static bool prepareThread();
};

} // namespace platform
