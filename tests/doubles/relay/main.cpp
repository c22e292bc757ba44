// The relay stand-in as a program, for the local run and the process tests.
//
//   quorvel-relay-standin [--entry] [--secret HEX] [--tickets N] [--relay-id N]
//
// Prints "relay <port>" (loopback), "http <port>" (the probe port, for relay
// id N, 1 unless given), "secret <hex>" and, with --tickets, N lines
// "ticket <relayId> <sessionId hex> <ticket base64> <key hex>", then serves
// until standard input closes. Commands on standard input, one a line:
//   refuse on|off   silent on|off   drop N   duplicate on|off
//   reorder on|off  delay MS        forge on|off   seen
// and for the probe port:
//   probe-rtt IP PORT MS        probe-refuse N       probe-redirect URL|off
//   probe-silent on|off         probe-body TEXT|off  probe-status N|off
//   probes
// "probes" prints one line "probe <query> <ticket header|none>" per probe
// received so far, then "probes end".
// and for the TCP stream (on the relay port's number):
//   stream-silent on|off      stream-bad-reply magic|type|kind|sequence|session|nonce|tag|off
//   stream-bytewise on|off    stream-greeting TEXT|off
//   stream-fault renewal|repeat|cut|length [N]|off    stream-stop-reading on|off
//   stream-nat SEEN_IP SEEN_PORT REAL_IP REAL_PORT     streams
// "streams" prints one line "streams streams=N bad_hellos=N unreachable=N
// renewals=N broken=N clean_closes=N active=N bytes_up=N bytes_down=N".
#include "RelayProbeServer.h"
#include "RelayStandIn.h"

#include <arpa/inet.h>
#include <charconv>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

RelayCrypto::Bytes fromHex(const std::string& text)
{
    RelayCrypto::Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string toHex(const RelayCrypto::Bytes& bytes)
{
    std::string text;
    char digits[3];
    for (const unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        text += digits;
    }
    return text;
}

std::optional<double> numberOf(const std::string& text)
{
    double value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// What follows the command word, without the one space after it.
std::string restOf(const std::string& line, const std::string& command)
{
    return line.size() > command.size() + 1 ? line.substr(command.size() + 1) : std::string();
}

void printProbes(const RelayProbeServer& probe)
{
    for (const RelayProbeServer::Probe& seen : probe.probes())
        std::cout << "probe " << seen.query << " " << seen.ticket.value_or("none") << "\n";
    std::cout << "probes end" << std::endl;
}

// false when the line is no probe command.
bool applyToProbe(RelayProbeServer& probe, const std::string& line)
{
    std::istringstream words(line);
    std::string command, first, second, third;
    words >> command >> first >> second >> third;
    const std::string rest = restOf(line, command);
    if (command == "probe-rtt") {
        const std::optional<double> port = numberOf(second);
        const std::optional<double> rtt = numberOf(third);
        if (port && rtt && *port >= 0 && *port <= 65535)
            probe.setRtt(first, static_cast<std::uint16_t>(*port), *rtt);
    } else if (command == "probe-refuse") {
        probe.refuseNext(static_cast<int>(numberOf(first).value_or(0)));
    } else if (command == "probe-status") {
        probe.failWith(static_cast<int>(numberOf(first).value_or(0)));
    } else if (command == "probe-redirect") {
        probe.redirectTo(first == "off" ? std::string() : first);
    } else if (command == "probe-silent") {
        probe.setSilent(first == "on");
    } else if (command == "probe-body") {
        probe.setBody(rest == "off" ? std::string() : rest);
    } else if (command == "probes") {
        printProbes(probe);
    } else {
        return false;
    }
    return true;
}

std::optional<RelayStreamServer::ReplyFault> replyFaultNamed(const std::string& name)
{
    using Fault = RelayStreamServer::ReplyFault;
    static const std::pair<const char*, Fault> Names[] = {{"off", Fault::None}, {"magic", Fault::Magic},
        {"type", Fault::Type}, {"kind", Fault::Kind}, {"sequence", Fault::Sequence}, {"session", Fault::SessionId},
        {"nonce", Fault::ServerNonce}, {"tag", Fault::Tag}};
    for (const auto& [text, fault] : Names) {
        if (name == text)
            return fault;
    }
    return std::nullopt;
}

std::optional<RelayStreamServer::FrameFault> frameFaultNamed(const std::string& name)
{
    using Fault = RelayStreamServer::FrameFault;
    static const std::pair<const char*, Fault> Names[] = {{"off", Fault::None}, {"renewal", Fault::RenewalToProxy},
        {"repeat", Fault::RepeatCounter}, {"length", Fault::BadLength}, {"cut", Fault::CloseMidFrame}};
    for (const auto& [text, fault] : Names) {
        if (name == text)
            return fault;
    }
    return std::nullopt;
}

void printStreams(const RelayStreamServer& stream)
{
    const RelayStreamServer::Counters c = stream.counters();
    std::cout << "streams streams=" << c.streams << " bad_hellos=" << c.badHellos << " unreachable=" << c.unreachable
              << " renewals=" << c.renewals << " broken=" << c.brokenStreams << " clean_closes=" << c.cleanCloses
              << " active=" << c.active << " bytes_up=" << c.bytesUp << " bytes_down=" << c.bytesDown << std::endl;
}

void natStream(RelayStreamServer& stream, const std::string& line)
{
    std::istringstream words(line);
    std::string command, seenIp, seenPort, realIp, realPort;
    words >> command >> seenIp >> seenPort >> realIp >> realPort;
    in_addr seen{};
    in_addr real{};
    const std::optional<double> from = numberOf(seenPort);
    const std::optional<double> to = numberOf(realPort);
    if (::inet_pton(AF_INET, seenIp.c_str(), &seen) == 1 && ::inet_pton(AF_INET, realIp.c_str(), &real) == 1 && from
        && to && *from >= 0 && *from <= 65535 && *to >= 0 && *to <= 65535)
        stream.natServer(seen.s_addr, static_cast<std::uint16_t>(*from), real.s_addr, static_cast<std::uint16_t>(*to));
}

// false when the line is no stream command.
bool applyToStream(RelayStreamServer& stream, const std::string& line)
{
    std::istringstream words(line);
    std::string command, first, second;
    words >> command >> first >> second;
    RelayStreamServer::Switches switches = stream.switches();
    if (command == "stream-silent") {
        switches.noReply = first == "on";
    } else if (command == "stream-bad-reply") {
        switches.replyFault = replyFaultNamed(first).value_or(switches.replyFault);
    } else if (command == "stream-bytewise") {
        switches.replyByteByByte = first == "on";
    } else if (command == "stream-greeting") {
        const std::string rest = restOf(line, command);
        switches.frameWithReply = rest == "off" ? std::string() : rest;
    } else if (command == "stream-fault") {
        switches.frameFault = frameFaultNamed(first).value_or(switches.frameFault);
        const std::optional<double> length = numberOf(second);
        if (length && *length >= 0 && *length <= 65535)
            switches.badLength = static_cast<std::uint16_t>(*length);
    } else if (command == "stream-stop-reading") {
        switches.stopReading = first == "on";
    } else if (command == "stream-nat") {
        natStream(stream, line);
    } else if (command == "streams") {
        printStreams(stream);
    } else {
        return false;
    }
    stream.setSwitches(switches);
    return true;
}

void apply(RelayStandIn& relay, RelayStandIn::Faults& faults, const std::string& line)
{
    std::istringstream words(line);
    std::string command, value;
    words >> command >> value;
    const bool on = value == "on";
    if (command == "refuse")
        relay.setRefusing(on);
    else if (command == "silent")
        relay.setSilent(on);
    else if (command == "drop")
        faults.dropNext = std::stoi(value);
    else if (command == "duplicate")
        faults.duplicate = on;
    else if (command == "reorder")
        faults.reorder = on;
    else if (command == "delay")
        faults.delay = std::chrono::milliseconds(std::stoi(value));
    else if (command == "forge")
        faults.forge = on;
    relay.setFaults(faults);
    if (command == "seen") {
        const RelayStandIn::Seen seen = relay.seen();
        std::cout << "seen hellos=" << seen.hellos << " bad_hellos=" << seen.badHellos << " data=" << seen.data
                  << " duplicates=" << seen.duplicates << " keepalives=" << seen.keepalives
                  << " time_pings=" << seen.timePings << " closes=" << seen.closes << " wrapped=" << seen.wrapped
                  << " rejected=" << seen.rejected << " hello_tos=" << seen.helloTos << std::endl;
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool entry = false;
    std::string secret;
    int tickets = 0;
    std::uint32_t relayId = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--entry")
            entry = true;
        else if (argument == "--secret" && i + 1 < argc)
            secret = argv[++i];
        else if (argument == "--tickets" && i + 1 < argc)
            tickets = std::stoi(argv[++i]);
        else if (argument == "--relay-id" && i + 1 < argc)
            relayId = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    }
    const TicketMint mint = secret.empty() ? TicketMint() : TicketMint(fromHex(secret));
    RelayStandIn relay(mint, entry ? RelayStandIn::Role::Entry : RelayStandIn::Role::Exit);
    RelayProbeServer probe(mint, relayId);
    std::cout << "relay " << relay.port() << "\nhttp " << probe.port() << "\nsecret " << toHex(mint.secret()) << "\n";
    for (int i = 1; i <= tickets; ++i) {
        const TicketMint::Issued issued = mint.issue(static_cast<std::uint32_t>(i), 8, 3600);
        std::cout << "ticket " << i << " " << issued.sessionIdHex() << " " << issued.ticketBase64() << " "
                  << issued.keyHex() << "\n";
    }
    std::cout << std::flush;
    RelayStandIn::Faults faults;
    for (std::string line; std::getline(std::cin, line);) {
        if (!applyToProbe(probe, line) && !applyToStream(relay.stream(), line))
            apply(relay, faults, line);
    }
    return 0;
}
