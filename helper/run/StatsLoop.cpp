/*
 * Runs a thread that makes one statistics pass per interval until the run flag is cleared. Each
 * pass fills a StatFields through the hooks, formats it once, sends it to both outputs and ends
 * with the stop check, which may clear the flag that the loop tests next.
 */
#include "run/StatsLoop.h"

#include "base/CrashDumpWriter.h"

#include <poll.h>

namespace sluicer {

StatsLoop::StatsLoop(RunFlag& runFlag, RunFiles& runFiles, HelperOutput& output, StopRequests& stops, Hooks hooks,
    std::chrono::milliseconds interval)
    : m_runFlag(runFlag)
    , m_runFiles(runFiles)
    , m_output(output)
    , m_stops(stops)
    , m_hooks(std::move(hooks))
    , m_interval(interval)
{
}

StatsLoop::~StatsLoop()
{
    join();
}

void StatsLoop::start()
{
    m_thread = std::thread([this] { run(); });
}

void StatsLoop::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void StatsLoop::run()
{
    platform::CrashDumpWriter::prepareThread();
    while (m_runFlag.isRunning()) {
        // Sleeping in poll() on the wake descriptor lets a stop request cut the interval short.
        // The first pass comes one interval after start().
        pollfd wake{m_runFlag.wakeFd(), POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(m_interval.count()));
        if (!m_runFlag.isRunning())
            break;
        pass();
    }
}

void StatsLoop::pass()
{
    StatFields fields;
    // The tick is raised further down, so an odd value here means an even pass: m_tick is 1 when
    // pass 2 begins.
    if (m_tick % 2 == 1 && m_hooks.refreshProcesses)
        m_hooks.refreshProcesses();
    if (m_hooks.gather)
        m_hooks.gather(fields);
    fields.tick = ++m_tick;
    const std::string line = formatStatLine(fields);
    // The last character is cut off for standard output, while the stats file gets the line whole.
    m_output.outputLine(std::string_view(line).substr(0, line.size() - 1));
    m_runFiles.writeStatLine(line);
    if (m_hooks.expire)
        m_hooks.expire();
    // check() is also false when something else cleared the flag during this pass, so the stop
    // hook runs in that case too.
    if (!m_stops.check() && m_hooks.stop)
        m_hooks.stop();
}

} // namespace sluicer
