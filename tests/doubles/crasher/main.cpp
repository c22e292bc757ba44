// quorvel-crasher <crash folder> <how> [version]: installs the application's
// crash handler for the folder and crashes as asked:
//   null       a null dereference on the main thread
//   abort      std::abort
//   terminate  std::terminate
//   worker     a null dereference on a worker thread
//   two        null dereferences on two threads at once
// Exits 0 only when it failed to crash.
#include "diagnostics/CrashHandler.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_ready{0};

[[gnu::noinline]] void dereference(volatile int* pointer)
{
    *pointer = 1;
}

void crashWhenBothReady()
{
    g_ready.fetch_add(1);
    while (g_ready.load() < 2) {
    }
    dereference(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const char* version = argc > 3 ? argv[3] : nullptr;
    if (!CrashHandler::installIn(argv[1], version))
        return 4;
    const std::string how = argv[2];
    if (how == "null")
        dereference(nullptr);
    else if (how == "abort")
        std::abort();
    else if (how == "terminate")
        std::terminate();
    else if (how == "worker")
        std::thread([] { dereference(nullptr); }).join();
    else if (how == "two") {
        std::thread first(crashWhenBothReady);
        std::thread second(crashWhenBothReady);
        first.join();
        second.join();
    }
    return 0;
}
