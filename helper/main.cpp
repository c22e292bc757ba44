#include "base/KnownFolders.h"
#include "elevated/ConsoleEvents.h"
#include "report/ConsoleOutput.h"
#include "run/CrashReport.h"
#include "run/SluicerMain.h"

#include <csignal>
#include <string>
#include <vector>

// sluicer: the elevated helper that captures the game's traffic and tunnels it
// to the relays for one route session of the application.
int main(int argc, char** argv)
{
    // Process-wide by nature: the signal and crash handlers reach them.
    static sluicer::RunFlag runFlag;
    static sluicer::RunFiles runFiles;

    const std::string crashFolder = platform::productFolder(platform::KnownFolder::CommonAppData, "Quorvel") + "/crash";
    sluicer::CrashReport::install(runFiles, crashFolder, QUORVEL_VERSION);
    // A stop request at any point ends the run in order, so the handlers come first.
    platform::ConsoleEvents::install(runFlag.running(), runFlag.wakeFd());
    // A reader that went away must not kill sluicer through its output.
    std::signal(SIGPIPE, SIG_IGN);

    sluicer::ConsoleOutput output;
    sluicer::HelperServices services = sluicer::systemServices();
    const std::vector<std::string> arguments(argv, argv + argc);
    return sluicer::runHelper(arguments, services, runFlag, runFiles, output);
}
