#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The one rule that names the program a process runs. Detection, the boost and
// capture all name processes through it, so a game is called the same
// everywhere: the file name of the executable ("cs2", "steam"), except for a
// Windows program under Wine or Proton, where the executable is the loader and
// the name is that of the Windows program on the command line ("Game.exe").
//
// Names keep their case; callers that compare without case lower them.

// What the system tells about the program of one process; any part may be empty.
struct ProgramFacts {
    std::string imagePath;               // the executable's path; empty when it cannot be read
    std::vector<std::string> arguments;  // the command line, one item per argument
    std::string commandName;             // the kernel's short name (at most 15 bytes)
};

// The file name of a path, split at "/" and "\" alike.
std::string fileNameOf(std::string_view path);

// Wine's and Proton's program loaders ("wine64-preloader", "wine", ...).
bool isWineLoader(std::string_view fileName);

// The argument naming the Windows program that a Wine loader runs, as written
// ("Z:\games\Game.exe", "C:\Program Files\Game\game.exe"), quotes removed;
// empty when no argument names a ".exe".
std::string windowsProgramArgument(const std::vector<std::string>& arguments);

// The name for these facts: the image's file name, or the Windows program's
// under a Wine loader (the loader's own name when it runs none). When the image
// cannot be read, the first argument's file name if the kernel's short name
// agrees with it (a program may rewrite its arguments), else the short name.
std::string executableName(const ProgramFacts& facts);

// Reads the facts of a running process below procRoot, as far as the rule
// needs them: the arguments only when the image is unreadable or a Wine
// loader, the short name only when the image is unreadable. Empty facts when
// the process has gone.
ProgramFacts readProgramFacts(std::uint32_t pid, const std::string& procRoot = "/proc");

// executableName of a running process; empty when it has gone.
std::string executableNameOf(std::uint32_t pid, const std::string& procRoot = "/proc");

} // namespace platform
