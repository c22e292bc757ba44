#pragma once

#include <string>

namespace sluicer {

// The program called `name` in the folder of this process's own executable
// (/proc/self/exe, links resolved); empty when that cannot be read.
std::string programBesideSelf(const char* name);

// Runs program with argv (argv[0] first, NULL-terminated, passed on as they
// are) in a new session: standard streams on /dev/null, every other
// descriptor closed, signals at their defaults, working folder "/". Returns
// 0 once the exec has succeeded, else the errno of the step that failed; it
// never waits for the program itself.
int launchDetached(const std::string& program, char* const argv[]);

} // namespace sluicer
