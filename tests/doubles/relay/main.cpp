// The relay stand-in as a program, for the local run and the process tests.
//
//   quorvel-relay-standin [--entry] [--secret HEX] [--tickets N]
//
// Prints "relay <port>" (loopback), "secret <hex>" and, with --tickets, N
// lines "ticket <relayId> <sessionId hex> <ticket base64> <key hex>", then
// serves until standard input closes. Commands on standard input, one a line:
//   refuse on|off   silent on|off   drop N   duplicate on|off
//   reorder on|off  delay MS        forge on|off   seen
#include "RelayStandIn.h"

#include <cstdio>
#include <iostream>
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
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--entry")
            entry = true;
        else if (argument == "--secret" && i + 1 < argc)
            secret = argv[++i];
        else if (argument == "--tickets" && i + 1 < argc)
            tickets = std::stoi(argv[++i]);
    }
    const TicketMint mint = secret.empty() ? TicketMint() : TicketMint(fromHex(secret));
    RelayStandIn relay(mint, entry ? RelayStandIn::Role::Entry : RelayStandIn::Role::Exit);
    std::cout << "relay " << relay.port() << "\nsecret " << toHex(mint.secret()) << "\n";
    for (int i = 1; i <= tickets; ++i) {
        const TicketMint::Issued issued = mint.issue(static_cast<std::uint32_t>(i), 8, 3600);
        std::cout << "ticket " << i << " " << issued.sessionIdHex() << " " << issued.ticketBase64() << " "
                  << issued.keyHex() << "\n";
    }
    std::cout << std::flush;
    RelayStandIn::Faults faults;
    for (std::string line; std::getline(std::cin, line);)
        apply(relay, faults, line);
    return 0;
}
