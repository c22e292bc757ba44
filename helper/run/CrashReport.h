#pragma once

#include "report/RunFiles.h"

#include <string>

namespace sluicer {

// sluicer's crash traces: a dump in the crash folder (platform::CrashDumpWriter),
// the line "ERR_CRASH code=<signal> dump=<path>" on standard error (the path
// empty when no dump was written), the word ERR_CRASH in the status file, and
// exit code 9, whatever thread crashed. Nothing else runs after it: no thread
// is joined and no relay is closed.
class CrashReport {
public:
    static constexpr const char* DumpPrefix = "sluicer";

    // runFiles must live as long as the process.
    static bool install(RunFiles& runFiles, const std::string& crashFolder, const std::string& version);

private:
    static void afterDump(int signalNumber, const char* dumpPath);
};

} // namespace sluicer
