/*
 * Chooses between a self-test and a route run, and builds the set of callbacks through which a run
 * reaches the real system. Arguments are checked before a HelperRun is made, so a refusal costs
 * one error line and the InvalidInput code. The services are passed in rather than created here,
 * so systemServices() has to be called first and its result handed to runHelper().
 */
#include "run/SluicerMain.h"

#include "capture/DivertCaptureEngine.h"
#include "capture/FrameCaptureEngine.h"
#include "capture/SystemFrameLayer.h"
#include "common/SystemClock.h"
#include "common/SystemRealTimePolicy.h"
#include "elevated/Elevation.h"
#include "elevated/SocketLayer.h"
#include "processes/ExecutableName.h"
#include "report/ExitCode.h"
#include "run/CommandLine.h"
#include "run/HelperRun.h"
#include "selftest/SelfTests.h"
#include "tunnel/EncryptedRelayTunnel.h"

#include <unistd.h>

namespace sluicer {

int runHelper(const std::vector<std::string>& arguments, HelperServices& services, RunFlag& runFlag,
    RunFiles& runFiles, HelperOutput& output)
{
    if (SelfTests::isSelfTest(arguments)) {
        // The rights check comes before the SelfTests object exists, so a refused caller learns
        // nothing about whether the mode or its argument count was valid.
        if (!services.invoker.maySelfTest()) {
            output.errorLine("selftest recusado: so com os direitos de quem o executa");
            return toInt(ExitCode::InvalidInput);
        }
        return SelfTests(output).run(arguments);
    }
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
    services.isElevated = [] { return platform::isProcessElevated(); };
    services.socketLayerError = [] { return platform::socketLayerError(); };
    // Every kind other than Divert gets the frame engine.
    services.makeEngine = [](EngineKind kind) -> std::unique_ptr<CaptureEngine> {
        if (kind == EngineKind::Divert)
            return DivertCaptureEngine::forThisProcess();
        return FrameCaptureEngine::forThisProcess();
    };
    services.sweepFrameLeftovers = [] {
        const pid_t self = ::getpid();
        // The sweep asks this predicate about an owner's process id; the name lookup goes in as a
        // callback, so isStaleOwner can be given the running program's own id and the means to
        // look up names.
        SystemFrameLayer::sweepLeftovers([self](pid_t owner) {
            return DivertCaptureEngine::isStaleOwner(owner, self,
                [](pid_t pid) { return platform::executableNameOf(static_cast<std::uint32_t>(pid)); });
        });
    };
    services.dataPathPolicy = std::make_shared<SystemRealTimePolicy>();
    services.invoker = Invoker::ofThisProcess();
    // The options carry only a raw pointer to the policy; the shared_ptr copied into this lambda
    // keeps the object alive for as long as the lambda itself exists.
    services.makeTunnel = [policy = services.dataPathPolicy](RunFlag& runFlag, RunFiles& runFiles,
                              HelperOutput& output) -> std::unique_ptr<RelayTunnel> {
        // Static, so the clock is still there after the lambda has returned the tunnel that was
        // given it.
        static const SystemClock clock;
        EncryptedRelayTunnel::Options options;
        options.realTimePolicy = policy.get();
        return std::make_unique<EncryptedRelayTunnel>(runFlag, runFiles, output, clock, options);
    };
    return services;
}

} // namespace sluicer
