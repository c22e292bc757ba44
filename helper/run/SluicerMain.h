#pragma once

#include "common/RunFlag.h"
#include "report/HelperOutput.h"
#include "report/RunFiles.h"
#include "run/HelperServices.h"

#include <string>
#include <vector>

namespace sluicer {

// sluicer's entry below main(): a self-test when the first argument asks for
// one, else the option reader and one run. Returns the process exit code.
int runHelper(const std::vector<std::string>& arguments, HelperServices& services, RunFlag& runFlag,
    RunFiles& runFiles, HelperOutput& output);

// The real system: the passwd database, the process's own elevation, the
// Linux capture layers and this build's relay tunnel.
HelperServices systemServices();

} // namespace sluicer
