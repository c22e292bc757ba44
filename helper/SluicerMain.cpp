/*
 * Turns the arguments into an exit code, through a self-test or through one run built from the
 * parsed options. The run reaches the platform through the services passed in, and
 * systemServices() supplies the real ones, whose factories create the engine and the tunnel on
 * demand.
 */
#include "SluicerMain.h"

#include "CommandLine.h"
#include "EncryptedRelayTunnel.h"
#include "DivertCaptureEngine.h"
#include "Elevation.h"
#include "ExitCode.h"
#include "HelperRun.h"
#include "LinuxCaptureEngine.h"
#include "SelfTests.h"
#include "SocketLayer.h"

namespace sluicer {

int runHelper(const std::vector<std::string>& arguments, HelperServices& services, RunFlag& runFlag,
    RunFiles& runFiles, HelperOutput& output)
{
    // Comes before parsing, so self-test arguments are not judged by the command line's rules.
    if (SelfTests::isSelfTest(arguments))
        return SelfTests(output).run(arguments);
    CommandLine::Parsed parsed = CommandLine::parse(arguments);
    if (!parsed.options) {
        output.errorLine(parsed.errorLine);
        return toInt(ExitCode::InvalidInput);
    }
    HelperRun run(std::move(*parsed.options), services, runFlag, runFiles, output);
    return run.execute();
}

HelperServices systemServices()
{
    HelperServices services;
    services.accountOf = [](uid_t uid) { return platform::userById(uid); };
    services.isElevated = [] { return platform::isProcessElevated(); };
    services.socketLayerError = [] { return platform::socketLayerError(); };
    services.makeEngine = [](EngineKind kind) -> std::unique_ptr<CaptureEngine> {
        // Only the divert kind gets this engine; the frame kind falls through to
        // LinuxCaptureEngine.
        if (kind == EngineKind::Divert)
            return DivertCaptureEngine::forThisProcess();
        return std::make_unique<LinuxCaptureEngine>(kind);
    };
    services.makeTunnel = [](RunFlag& runFlag, RunFiles& runFiles, HelperOutput& output) -> std::unique_ptr<RelayTunnel> {
        // Static, so the clock outlives this call and every tunnel made here can share it.
        static const SystemTunnelClock clock;
        return std::make_unique<EncryptedRelayTunnel>(runFlag, runFiles, output, clock);
    };
    return services;
}

} // namespace sluicer
