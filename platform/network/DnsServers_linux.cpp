#include "network/DnsServers.h"

#include "base/WholeFile.h"

#include <arpa/inet.h>
#include <sstream>

namespace platform {

namespace {

// resolv.conf is a few lines; anything far larger is not one.
constexpr std::size_t MaxResolvConfBytes = 256 * 1024;

std::vector<std::string> nameserversIn(const std::string& path)
{
    // /etc/resolv.conf is usually a link that a resolver manager points at its file.
    const WholeFile::Read read = WholeFile::read(path, MaxResolvConfBytes, WholeFile::LastLink::Follow);
    return read.ok() ? parseNameservers(read.bytes) : std::vector<std::string>{};
}

// The address as the dotted quad it parses to, so "010.1.1.1" or a trailing
// word never passes as an address; empty when it is not IPv4.
std::string dottedIpv4(const std::string& word)
{
    in_addr address{};
    if (::inet_pton(AF_INET, word.c_str(), &address) != 1)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) != nullptr ? std::string(text) : std::string();
}

} // namespace

std::vector<std::string> parseNameservers(const std::string& text)
{
    std::vector<std::string> servers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        std::string value;
        if (!(words >> keyword >> value) || keyword != "nameserver")
            continue;
        const std::string address = dottedIpv4(value);
        if (!address.empty() && address != "0.0.0.0")
            servers.push_back(address);
    }
    return servers;
}

std::vector<std::string> readDnsServers(const ResolverFiles& files)
{
    std::vector<std::string> servers = nameserversIn(files.resolvConf);
    if (servers.size() == 1 && servers.front() == LocalStubResolver)
        return nameserversIn(files.upstreamConf);
    return servers;
}

} // namespace platform
