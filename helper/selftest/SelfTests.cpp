#include "selftest/SelfTests.h"

#include "base/FolderWalk.h"
#include "base/UniqueFd.h"
#include "base/WholeFile.h"
#include "common/DecimalText.h"
#include "common/SystemClock.h"
#include "process/ProcessMatcher.h"
#include "process/ProcessSelectors.h"
#include "processes/ProcessWatch.h"
#include "report/ExitCode.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace sluicer {

namespace {

using Arguments = std::vector<std::string>;

// A mode's name and how many arguments it takes, counting the program path
// and the mode.
struct Mode {
    std::string_view name;
    std::size_t fewestArguments;
    std::size_t mostArguments;
    int (*run)(SelfTests&, const Arguments&);

    bool takes(const Arguments& arguments) const
    {
        return arguments[1] == name && arguments.size() >= fewestArguments && arguments.size() <= mostArguments;
    }
};

constexpr std::size_t AnyNumber = std::numeric_limits<std::size_t>::max();

// Self-tests run with their caller's own rights (root only for root itself),
// and even so a file is written only when it already belongs to the caller's
// real user: reached from "/" without a link, and opened only once it is
// known to be a regular file, so no device is opened, cut or written.
platform::UniqueFd openCallersFile(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return {};
    const platform::FolderWalk::Opened folder = platform::FolderWalk::open(path.substr(0, slash));
    if (!folder.ok())
        return {};
    return platform::FolderWalk::openOwnedFile(folder.folder.get(), path.substr(slash + 1), ::getuid());
}

std::optional<pid_t> processIdFrom(const std::string& text)
{
    const std::optional<std::uint64_t> value = DecimalText::wholeNumber(text);
    if (!value || *value == 0 || *value > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
        return std::nullopt;
    return static_cast<pid_t>(*value);
}

} // namespace

SelfTests::SelfTests(HelperOutput& output, WatchdogTimings watchdog)
    : m_output(output)
    , m_watchdog(watchdog)
    , m_flows(output)
    , m_tcp(output)
    , m_tunnel(output)
{
}

bool SelfTests::isSelfTest(const std::vector<std::string>& arguments)
{
    return arguments.size() > 1 && arguments[1].starts_with(ModePrefix);
}

int SelfTests::run(const Arguments& arguments)
{
    // Lambdas in a member keep the private modes private.
    static constexpr std::array Modes = {
        Mode{"--selftest-watchdog", 4, 4, [](SelfTests& t, const Arguments& a) { return t.watchdog(a); }},
        Mode{"--selftest-process-match", 4, 4, [](SelfTests& t, const Arguments& a) { return t.processMatch(a); }},
        Mode{"--selftest-process-dir", 3, 3, [](SelfTests& t, const Arguments& a) { return t.processDir(a); }},
        Mode{"--selftest-seal-hello", 6, 6, [](SelfTests& t, const Arguments& a) { return t.m_tunnel.sealHello(a); }},
        Mode{"--selftest-qos", 3, 3, [](SelfTests& t, const Arguments& a) { return t.m_tunnel.qos(a); }},
        Mode{"--selftest-top-server", 3, 3, [](SelfTests& t, const Arguments& a) { return t.m_tunnel.topServer(a); }},
        Mode{"--selftest-game-rtt", 3, 3, [](SelfTests& t, const Arguments& a) { return t.m_tunnel.gameRtt(a); }},
        Mode{"--selftest-checksum", 2, 2, [](SelfTests& t, const Arguments& a) { return t.m_flows.checksum(a); }},
        Mode{"--selftest-local-dest", 3, AnyNumber,
            [](SelfTests& t, const Arguments& a) { return t.m_flows.localDest(a); }},
        Mode{"--selftest-pick-slot", 4, 4, [](SelfTests& t, const Arguments& a) { return t.m_flows.pickSlot(a); }},
        Mode{"--selftest-tcp-rst", 2, 2, [](SelfTests& t, const Arguments& a) { return t.m_tcp.tcpRst(a); }},
        Mode{"--selftest-tcp-existing", 4, 5, [](SelfTests& t, const Arguments& a) { return t.m_tcp.tcpExisting(a); }},
    };
    // Text from a real command line cannot hold a NUL; inside one, the C calls
    // of the modes would read less than was given.
    const bool hasNul = std::any_of(arguments.begin(), arguments.end(),
        [](const std::string& argument) { return argument.find('\0') != std::string::npos; });
    if (arguments.size() < 2 || hasNul)
        return toInt(ExitCode::InvalidInput);
    for (const Mode& mode : Modes) {
        if (mode.takes(arguments))
            return mode.run(*this, arguments);
    }
    return toInt(ExitCode::InvalidInput);
}

int SelfTests::watchdog(const std::vector<std::string>& arguments)
{
    const std::optional<pid_t> pid = processIdFrom(arguments[3]);
    const std::optional<platform::ProcessWatch> parent = pid ? platform::ProcessWatch::open(*pid) : std::nullopt;
    if (!parent) {
        m_output.outputLine("NO_PARENT");
        return toInt(ExitCode::RelayOrCapture);
    }
    const platform::UniqueFd stats = openCallersFile(arguments[2]);
    for (int round = 0; round < m_watchdog.rounds; ++round) {
        // Without the caller's own file nothing is written, and nothing is said.
        [[maybe_unused]] const int error = platform::WholeFile::rewrite(stats.get(), WatchdogStatLine);
        if (parent->waitForEnd(round == 0 ? std::chrono::milliseconds(0) : m_watchdog.interval)) {
            m_output.outputLine("PARENT_GONE");
            return toInt(ExitCode::Stopped);
        }
    }
    if (parent->waitForEnd(m_watchdog.interval)) {
        m_output.outputLine("PARENT_GONE");
        return toInt(ExitCode::Stopped);
    }
    m_output.outputLine("TIMEOUT");
    return toInt(ExitCode::SelfTestFault);
}

int SelfTests::processMatch(const std::vector<std::string>& arguments)
{
    const std::optional<std::vector<std::string>> names = ProcessSelectors::parseNames(arguments[2]);
    if (!names || !ProcessSelectors::isValidUtf8(arguments[3]))
        return toInt(ExitCode::InvalidInput);
    const bool matches = ProcessMatcher::nameMatches(*names, ProcessMatcher::normalizeExeName(arguments[3]));
    m_output.outputLine(matches ? "MATCH" : "NOMATCH");
    return toInt(ExitCode::Stopped);
}

int SelfTests::processDir(const std::vector<std::string>& arguments)
{
    std::optional<std::vector<std::string>> folders = ProcessSelectors::parseFolders(arguments[2]);
    if (!folders)
        return toInt(ExitCode::InvalidInput);
    const SystemClock clock;
    const ProcessMatcher matcher({{}, std::move(*folders), false}, clock);
    m_output.outputLine(matcher.isInProcessDirs(static_cast<std::uint32_t>(::getpid())) ? "IN" : "OUT");
    return toInt(ExitCode::Stopped);
}

} // namespace sluicer
