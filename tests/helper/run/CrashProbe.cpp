// Crashes on purpose after installing sluicer's crash handling, so the test
// can see what a crash leaves behind. Usage:
//   quorvel-crash-probe <home> <status file> <crash folder> main|thread|overflow|abort
#include "elevated/RunFolder.h"
#include "report/RunFiles.h"
#include "run/CrashReport.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

volatile int* g_nowhere = nullptr;

// The null load is the crash itself: a sanitized build must let it fault, not
// report it before sluicer's crash handling sees the signal.
[[gnu::noinline]] __attribute__((no_sanitize("null"))) int fault()
{
    return *g_nowhere;
}

[[gnu::noinline]] int overflow(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return overflow(depth + 1) + frame[0];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 64;
    static sluicer::RunFiles runFiles;
    const std::string runFolder = std::string(argv[1]) + "/.local/share/Quorvel/run";
    platform::RunFolder::Opened opened = platform::RunFolder::open(runFolder, ::getuid());
    if (!opened.folder || runFiles.openStatusFile(*opened.folder, argv[2]) != sluicer::RunFiles::Opened::Yes)
        return 65;
    if (!sluicer::CrashReport::install(runFiles, argv[3], "0.0.1"))
        return 66;
    const std::string mode = argv[4];
    if (mode == "main")
        return fault();
    if (mode == "overflow")
        return overflow(0);
    if (mode == "abort")
        std::abort();
    std::thread crashing([] { fault(); });
    crashing.join();
    return 0;
}
