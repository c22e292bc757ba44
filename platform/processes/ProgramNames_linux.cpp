#include "processes/ProgramNames.h"

#include "processes/ExecutableName.h"
#include "processes/ProcessSnapshot.h"

namespace platform {

std::vector<ProgramName> listProgramNames(const std::string& procRoot)
{
    std::vector<ProgramName> programs;
    for (const std::uint32_t pid : listProcessIds(procRoot)) {
        const ProgramFacts facts = readProgramFacts(pid, procRoot);
        if (facts.imagePath.empty() && facts.arguments.empty())
            continue;
        programs.push_back({pid, executableName(facts)});
    }
    return programs;
}

} // namespace platform
