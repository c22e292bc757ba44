#pragma once

#include <string>

// The application's crash dumps: one per process, written by
// platform::CrashDumpWriter as Quorvel-<version>-<YYYYMMDD>-<HHMMSS>.dmp
// (local time) into <data home>/Quorvel/crashes (ProductFolders' data
// folder). Segmentation faults, bus errors, illegal instructions, arithmetic
// faults, abort and std::terminate all end there, on any thread, a stack
// overflow on one that Qt started included; abort and terminate record the
// crash code. The user's folder is made (0700) when the handler is installed.
// Nothing else is written. Qt-free, so the entry function can install it
// before anything else exists.
namespace CrashHandler {

inline constexpr unsigned CrashCode = 0xE05A5101;
inline constexpr int CrashExitCode = 3;
inline constexpr std::size_t MaxVersionLength = 31;

// Installs the handler for the user's crash folder; without a data home
// nothing is installed. version may be null ("0.0.0"); longer than 31
// characters it is cut. Call once, first thing, before any other thread.
void install(const char* version);
// The same for the elevated deep-clean copy, which reads no folder from the
// environment its caller set: its dumps go to a folder of its own below the
// machine's common data (/var/lib/Quorvel/crashes, root's, 0700), made at the
// crash and reached without a link.
void installElevated(const char* version);
// The same with the folder given; false when nothing was installed.
bool installIn(const std::string& folder, const char* version);
// The crash folder; empty when the handler was not installed.
std::string folder();

} // namespace CrashHandler
