#include "processes/ProgramNames.h"

#include "processes/ExecutableName.h"

#include <charconv>
#include <cstring>
#include <dirent.h>
#include <memory>

namespace platform {

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// A /proc entry named by digits alone is a process.
bool pidOf(const char* name, std::uint32_t& pid)
{
    const char* end = name + std::strlen(name);
    const auto [stop, failure] = std::from_chars(name, end, pid);
    return failure == std::errc() && stop == end && stop != name && pid > 0;
}

} // namespace

std::vector<ProgramName> listProgramNames(const std::string& procRoot)
{
    std::vector<ProgramName> programs;
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(procRoot.c_str()));
    if (!folder)
        return programs;
    while (const dirent* item = ::readdir(folder.get())) {
        std::uint32_t pid = 0;
        if (!pidOf(item->d_name, pid))
            continue;
        const ProgramFacts facts = readProgramFacts(pid, procRoot);
        if (facts.imagePath.empty() && facts.arguments.empty())
            continue;
        programs.push_back({pid, executableName(facts)});
    }
    return programs;
}

} // namespace platform
