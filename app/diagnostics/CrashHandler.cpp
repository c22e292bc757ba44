#include "diagnostics/CrashHandler.h"

#include "base/CrashDumpWriter.h"
#include "base/KnownFolders.h"

#include <cstdlib>
#include <exception>

namespace {

// Written once by install, before other threads exist; read afterwards.
std::string g_crashFolder;

[[noreturn]] void abortOnTerminate()
{
    std::abort();
}

} // namespace

namespace CrashHandler {

bool installIn(const std::string& crashFolder, const char* version)
{
    std::string name = version ? std::string(version) : std::string("0.0.0");
    if (name.size() > MaxVersionLength)
        name.resize(MaxVersionLength);
    platform::CrashDumpWriter::Settings settings;
    settings.folder = crashFolder;
    settings.filePrefix = "Quorvel";
    settings.version = name;
    settings.exitCode = CrashExitCode;
    settings.localTimeName = true;
    settings.abortCode = CrashCode;
    if (!platform::CrashDumpWriter::install(settings))
        return false;
    // Made now, while it is easy: the crash reports list it from the start,
    // and a crash has less to do.
    platform::CrashDumpWriter::prepareFolder();
    // The default terminate handler prints first; this one goes straight to
    // abort, whose signal writes the dump.
    std::set_terminate(abortOnTerminate);
    g_crashFolder = crashFolder;
    return true;
}

void install(const char* version)
{
    const std::string product = platform::productFolder(platform::KnownFolder::LocalAppData, "Quorvel");
    if (product.empty())
        return;
    installIn(product + "/crashes", version);
}

std::string folder()
{
    return g_crashFolder;
}

} // namespace CrashHandler
