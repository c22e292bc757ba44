/*
 * Connects the crash dump writer to the helper's own reports. install hands over the dump settings
 * with afterDump as callback, which writes a line to standard error and then the crash word to the
 * status file. The two share a global pointer, since the callback receives only a signal number
 * and a path.
 */
#include "run/CrashReport.h"

#include "base/SignalSafeText.h"
#include "base/WholeFile.h"
#include "base/CrashDumpWriter.h"
#include "report/ExitCode.h"
#include "report/StatusWord.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <unistd.h>

namespace sluicer {

namespace {

std::atomic<RunFiles*> g_runFiles{nullptr};

} // namespace

bool CrashReport::install(RunFiles& runFiles, const std::string& crashFolder, const std::string& version)
{
    // Stored before the handler is installed, so an early crash already finds it. Only the address
    // is kept: the object must outlive any crash that may use it.
    g_runFiles.store(&runFiles);
    platform::CrashDumpWriter::Settings settings;
    settings.folder = crashFolder;
    settings.filePrefix = DumpPrefix;
    settings.version = version;
    settings.afterDump = &CrashReport::afterDump;
    settings.exitCode = toInt(ExitCode::Crash);
    // Root writes the dump: no link on the way may steer it elsewhere.
    settings.withoutLinks = true;
    return platform::CrashDumpWriter::install(settings);
}

void CrashReport::afterDump(int signalNumber, const char* dumpPath)
{
    // Inside a signal handler: a fixed buffer and write() only.
    char line[700];
    platform::SignalSafeText text(line, sizeof line);
    text.text("ERR_CRASH code=").decimal(static_cast<std::uint64_t>(signalNumber)).text(" dump=").text(dumpPath);
    text.put('\n');
    [[maybe_unused]] const int error = platform::WholeFile::write(STDERR_FILENO, std::string_view(line, text.size()));
    // data() serves as a C string because Crash views a whole literal, terminator included; the
    // callee measures it with strlen.
    if (RunFiles* runFiles = g_runFiles.load())
        runFiles->writeStatusWordFromSignal(StatusWord::Crash.data());
}

} // namespace sluicer
