#pragma once

#include "frame/FrameRules.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// The rtnetlink requests of the frame layer: the clsact qdisc on an adapter,
// and u32 filters on its egress hook, each filter at a priority of its own.
namespace TcMessages {

using Message = std::vector<unsigned char>;

// The owner written into every redirect as the action's cookie.
struct Owner {
    std::uint32_t pid = 0;
};

// A filter on an adapter's egress hook as a dump lists it, with the owner
// that its redirect names (none for a pass filter, or another program's).
struct ListedFilter {
    std::uint16_t priority = 0;
    std::optional<Owner> owner;
};

Message addClsact(unsigned adapter);
Message deleteClsact(unsigned adapter);
// A pass filter ends classification with a flowid and no action; a redirect
// filter sends the frame to `captureDevice`'s egress.
Message addFilter(unsigned adapter, std::uint16_t priority, const U32Filter& filter, unsigned captureDevice,
    const Owner& owner);
Message deleteFilter(unsigned adapter, std::uint16_t priority);

// The two hooks of the clsact qdisc.
enum class Hook { Ingress, Egress };

// Every filter on one of the adapter's hooks (the egress hook unless told);
// 0 or the errno.
int listFilters(int socket, unsigned adapter, std::vector<ListedFilter>& filters, Hook hook = Hook::Egress);

// Sends one request on a NETLINK_ROUTE socket and waits for its answer: 0 or
// the kernel's errno. Allocates nothing, so a forked child may use it.
int talk(int socket, std::span<unsigned char> message);
// A NETLINK_ROUTE socket, or -1 with errno set.
int openSocket();

} // namespace TcMessages

} // namespace platform
