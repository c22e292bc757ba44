#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One process and the name of the program it runs (executableName, the one
// naming rule of ExecutableName.h).
struct ProgramName {
    std::uint32_t pid = 0;
    std::string exeName;
};

// The running processes that can hold sockets of their own, named, in
// ascending pid order. It reads the program's link (and the command line only
// where the rule needs it), a fraction of what a full snapshot reads; a caller
// that asks again and again keeps a ProgramNameWalk instead. Kernel threads
// and zombies, which have neither image nor command line, are left out; so is
// a process that ends during the walk. Empty when /proc cannot be listed.
std::vector<ProgramName> listProgramNames(const std::string& procRoot = "/proc");

} // namespace platform
