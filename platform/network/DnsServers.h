#pragma once

#include <string>
#include <vector>

namespace platform {

// Where the system resolver's servers are written. The stub file is the one
// programs read; when systemd-resolved answers there through its local stub,
// the servers it forwards to are in the upstream file.
struct ResolverFiles {
    std::string resolvConf = "/etc/resolv.conf";
    std::string upstreamConf = "/run/systemd/resolve/resolv.conf";
};

// The address of systemd-resolved's local stub.
inline constexpr const char* LocalStubResolver = "127.0.0.53";

// The IPv4 "nameserver" lines of resolvConf in the file's order, dotted,
// "0.0.0.0" left out and duplicates kept. When the only one is the local stub,
// those of upstreamConf instead. A missing or unreadable file has none; lines
// that are not IPv4 nameservers are passed over.
std::vector<std::string> readDnsServers(const ResolverFiles& files = {});

// The IPv4 nameservers of one file's text, as readDnsServers takes them.
std::vector<std::string> parseNameservers(const std::string& text);

} // namespace platform
