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

bool installWith(const std::string& crashFolder, const char* version, bool elevated)
{
    std::string name = version ? std::string(version) : std::string("0.0.0");
    if (name.size() > CrashHandler::MaxVersionLength)
        name.resize(CrashHandler::MaxVersionLength);
    platform::CrashDumpWriter::Settings settings;
    settings.folder = crashFolder;
    settings.filePrefix = "Quorvel";
    settings.version = name;
    settings.exitCode = CrashHandler::CrashExitCode;
    settings.localTimeName = true;
    settings.abortCode = CrashHandler::CrashCode;
    settings.withoutLinks = elevated;
    if (!platform::CrashDumpWriter::install(settings))
        return false;
    // Made now, while it is easy: the crash reports list it from the start,
    // and a crash has less to do. The elevated copy's is nobody's list, and
    // is not made on the machine until a copy crashes.
    if (!elevated)
        platform::CrashDumpWriter::prepareFolder();
    // The default terminate handler prints first; this one goes straight to
    // abort, whose signal writes the dump.
    std::set_terminate(abortOnTerminate);
    g_crashFolder = crashFolder;
    return true;
}

} // namespace

namespace CrashHandler {

bool installIn(const std::string& crashFolder, const char* version)
{
    return installWith(crashFolder, version, false);
}

void install(const char* version)
{
    const std::string product = platform::productFolder(platform::KnownFolder::LocalAppData, "Quorvel");
    if (product.empty())
        return;
    installIn(product + "/crashes", version);
}

void installElevated(const char* version)
{
    installWith(platform::productFolder(platform::KnownFolder::CommonAppData, "Quorvel") + "/crashes", version, true);
}

std::string folder()
{
    return g_crashFolder;
}

} // namespace CrashHandler
