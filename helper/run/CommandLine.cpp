/*
 * Turns the argument list into HelperOptions or one error line. parse walks the arguments once and
 * lets apply store each value; list options are parsed there and can refuse the line at once,
 * while the process id and the ports wait in PendingValues. The check for required options
 * follows, then applyPending, so a bad list is reported before a missing option, and a missing
 * option before a bad number.
 */
#include "run/CommandLine.h"

#include "common/DecimalText.h"
#include "process/ProcessSelectors.h"
#include "run/RouteOptions.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace sluicer {

namespace {

// Keeps the later cast to pid_t, a signed 32-bit number on Linux, from turning negative.
constexpr std::uint64_t HighestProcessId = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t HighestPort = 65535;

bool takesValue(std::string_view option)
{
    // An option absent from the table counts as taking no value, so parse skips it alone and reads
    // what follows as the next option.
    const RouteOption* known = findRouteOption(option);
    return known != nullptr && known->takesValue;
}

std::optional<std::uint16_t> portFrom(const std::string& text)
{
    const std::optional<std::uint64_t> value = DecimalText::wholeNumber(text);
    // Checked before the narrowing cast, which would turn 65536 into 0.
    if (!value || *value < 1 || *value > HighestPort)
        return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

template<typename Item>
void append(std::vector<Item>& list, const std::vector<Item>& more)
{
    // Order and duplicates are kept: "--process a,b --process a" gives a, b, a.
    list.insert(list.end(), more.begin(), more.end());
}

// The single-valued options whose text is checked after the whole line was read.
struct PendingValues {
    // Absent differs from empty: an absent port keeps its default, an empty text still goes to the
    // number check. Only the last text is checked, so "--tcp-proxy-port 0 --tcp-proxy-port 8080"
    // is accepted with 8080.
    std::optional<std::string> parentPid;
    std::optional<std::string> tcpProxyPort;
    std::optional<std::string> tcpQueryPort;
};

// Applies one option with its value; an error line when the value is refused at once.
std::optional<std::string> apply(std::string_view option, const std::string& value, HelperOptions& options,
    PendingValues& pending)
{
    if (option == "--pipe") {
        options.pipeName = value;
    } else if (option == "--ranges") {
        options.udpRangesText = value;
    } else if (option == "--tcp-ranges") {
        const auto ranges = parsePortRanges(value);
        if (!ranges)
            return "tcp-ranges invalidos";
        append(options.tcpRanges, *ranges);
    } else if (option == "--process") {
        const auto names = ProcessSelectors::parseNames(value);
        if (!names)
            return "process invalido";
        append(options.processNames, *names);
    } else if (option == "--process-dir") {
        const auto folders = ProcessSelectors::parseFolders(value);
        if (!folders)
            return "process-dir invalido";
        append(options.processFolders, *folders);
    } else if (option == "--status-file") {
        options.statusFile = value;
    } else if (option == "--stats-file") {
        options.statsFile = value;
    } else if (option == "--parent-pid") {
        pending.parentPid = value;
    } else if (option == "--tcp-proxy-port") {
        pending.tcpProxyPort = value;
    } else if (option == "--tcp-query-port") {
        pending.tcpQueryPort = value;
    } else if (option == "--engine") {
        options.engine = value;
    }
    // An option that the table knows but no branch names also ends here, its value consumed
    // without effect.
    return std::nullopt;
}

std::optional<std::string> applyPending(const PendingValues& pending, HelperOptions& options)
{
    const std::optional<std::uint64_t> pid = DecimalText::wholeNumber(*pending.parentPid);
    if (!pid || *pid == 0 || *pid > HighestProcessId)
        return "parent-pid invalido";
    options.parentPid = static_cast<pid_t>(*pid);
    const auto applyPort = [](const std::optional<std::string>& text, std::uint16_t& port) {
        if (!text)
            return true;
        const std::optional<std::uint16_t> value = portFrom(*text);
        // A refused text leaves the port as it was; the false returned next is what produces the
        // error line.
        port = value.value_or(port);
        return value.has_value();
    };
    if (!applyPort(pending.tcpProxyPort, options.tcpProxyPort))
        return "tcp-proxy-port invalido";
    if (!applyPort(pending.tcpQueryPort, options.tcpQueryPort))
        return "tcp-query-port invalido";
    return std::nullopt;
}

} // namespace

std::string CommandLine::usage(const std::string& programPath)
{
    return "uso: " + programPath
        + " --pipe \\\\.\\pipe\\quorvel-<hex> (--ranges A-B,C-D | --tcp-ranges P,Q) [--process a.exe,b.exe]"
          " (--status-file PATH | --stats-file PATH) --parent-pid PID";
}

CommandLine::Parsed CommandLine::parse(const std::vector<std::string>& arguments)
{
    HelperOptions options;
    // The usage line needs a program name even when the argument list is empty.
    options.programPath = arguments.empty() ? std::string("sluicer") : arguments.front();
    PendingValues pending;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option == "--process-strict") {
            options.processStrict = true;
        } else if (option == "--tcp-reset-existing") {
            options.tcpResetExisting = true;
        } else if (takesValue(option) && i + 1 < arguments.size()) {
            if (auto error = apply(option, arguments[++i], options, pending))
                return {std::nullopt, std::move(*error)};
        }
    }
    // An empty --pipe value counts as missing. This test must stay ahead of applyPending, which
    // dereferences parentPid without checking it.
    if (arguments.size() < 2 || options.pipeName.empty() || !pending.parentPid)
        return {std::nullopt, usage(options.programPath)};
    if (auto error = applyPending(pending, options))
        return {std::nullopt, std::move(*error)};
    return {std::move(options), {}};
}

} // namespace sluicer
