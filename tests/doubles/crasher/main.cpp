// quorvel-crasher <crash folder> <how> [version]: installs the application's
// crash handler for the folder and crashes as asked:
//   null             a null dereference on the main thread
//   abort            std::abort
//   terminate        std::terminate
//   worker           a null dereference on a worker thread
//   two              null dereferences on two threads at once
//   overflow         a stack overflow on the main thread
//   overflow-worker  a stack overflow on a std::thread
//   overflow-qthread a stack overflow on a QThread
//   overflow-pool    a stack overflow on Qt's global thread pool
//   none             no crash at all
// Exits 0 only when it failed to crash (or was asked not to).
#include "diagnostics/CrashHandler.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_ready{0};
// Read at every level, so the recursion is neither endless to the compiler
// nor turned into a loop.
volatile bool g_deeper = true;

[[gnu::noinline]] void dereference(volatile int* pointer)
{
    *pointer = 1;
}

[[gnu::noinline]] int overflow(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (g_deeper)
        return overflow(depth + 1) + frame[0];
    return frame[0];
}

void crashWhenBothReady()
{
    g_ready.fetch_add(1);
    while (g_ready.load() < 2) {
    }
    dereference(nullptr);
}

void overflowOnAQThread()
{
    QThread* thread = QThread::create([] { overflow(0); });
    thread->start();
    thread->wait();
}

void overflowOnThePool()
{
    QThreadPool::globalInstance()->start([] { overflow(0); });
    QThreadPool::globalInstance()->waitForDone();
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
    } else if (how == "overflow")
        overflow(0);
    else if (how == "overflow-worker")
        std::thread([] { overflow(0); }).join();
    else if (how == "overflow-qthread")
        overflowOnAQThread();
    else if (how == "overflow-pool")
        overflowOnThePool();
    return 0;
}
