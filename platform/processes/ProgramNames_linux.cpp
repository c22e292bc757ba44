#include "processes/ProgramNames.h"

#include "processes/ProgramNameWalk.h"

namespace platform {

std::vector<ProgramName> listProgramNames(const std::string& procRoot)
{
    return ProgramNameWalk(procRoot).walk();
}

} // namespace platform
