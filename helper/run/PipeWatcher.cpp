/*
 * Runs a thread that takes lines from the application's pipe and hands each renewal parsed from
 * them to the tunnel. The run flag ties it to the rest of the run: the loop ends once the flag is
 * cleared, and a failed read clears it.
 */
#include "run/PipeWatcher.h"

#include "base/CrashDumpWriter.h"
#include "pipe/SecretWipe.h"

#include <array>
#include <poll.h>

namespace sluicer {

PipeWatcher::PipeWatcher(PipeLineReader& reader, RelayTunnel& tunnel, RunFlag& runFlag, HelperOutput& output)
    : m_reader(reader)
    , m_tunnel(tunnel)
    , m_runFlag(runFlag)
    , m_output(output)
{
}

PipeWatcher::~PipeWatcher()
{
    // Destroying a joinable std::thread ends the process. join() requests no stop itself, so it
    // blocks until the flag is cleared or the pipe fails.
    join();
}

void PipeWatcher::start()
{
    m_thread = std::thread([this] { watchPipe(); });
}

void PipeWatcher::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void PipeWatcher::watchPipe()
{
    platform::CrashDumpWriter::prepareThread();
    std::string line;
    while (m_runFlag.isRunning()) {
        const PipeLineReader::Result result = m_reader.readLine(line);
        if (result == PipeLineReader::Result::Failed) {
            // A read that fails after a stop was requested is part of the shutdown and is not
            // reported as an error.
            if (m_runFlag.isRunning()) {
                m_output.errorLine("pipe do app fechado");
                m_runFlag.requestStop();
            }
            break;
        }
        if (result == PipeLineReader::Result::Line) {
            for (const SessionRenewal& renewal : parseRenewMessage(line))
                m_tunnel.renew(renewal);
            wipeSecret(line);
            continue;
        }
        // There is no timeout, so the wake descriptor is what lets a stop request end this wait
        // while the pipe is silent; without it join() would hang.
        std::array<pollfd, 2> watched = {pollfd{m_reader.fd(), POLLIN, 0}, pollfd{m_runFlag.wakeFd(), POLLIN, 0}};
        ::poll(watched.data(), watched.size(), -1);
    }
    wipeSecret(line);
}

} // namespace sluicer
