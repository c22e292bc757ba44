/*
 * Creates kernel connection tracking entries for UDP exchanges, so that answers from the remote
 * side match a known flow. open() makes the one netlink handle, which Library closes when the
 * object goes. Each call builds its own entry and takes the lock only to send it over that shared
 * handle.
 */
#include "ConnectionTracking.h"

#include <cerrno>
#include <netinet/in.h>

extern "C" {
#include <libnetfilter_conntrack/libnetfilter_conntrack.h>
}

namespace platform {

namespace {

// As long as the kernel keeps a UDP exchange that has seen both ways; every
// answer injected later refreshes it.
constexpr std::uint32_t EntryTimeoutSeconds = 180;

struct EntryDeleter {
    void operator()(nf_conntrack* entry) const { ::nfct_destroy(entry); }
};

} // namespace

struct ConnectionTracking::Library {
    nfct_handle* handle = nullptr;
    ~Library()
    {
        if (handle != nullptr)
            ::nfct_close(handle);
    }
};

std::unique_ptr<ConnectionTracking> ConnectionTracking::open()
{
    std::unique_ptr<ConnectionTracking> tracking(new ConnectionTracking());
    tracking->m_library = std::make_unique<Library>();
    tracking->m_library->handle = ::nfct_open(CONNTRACK, 0);
    if (tracking->m_library->handle == nullptr)
        return nullptr;
    return tracking;
}

// Defaulted here because Library is complete only in this file, and the unique_ptr must see its
// destructor.
ConnectionTracking::~ConnectionTracking() = default;

// Addresses and ports are passed on unconverted, and the library takes both in network byte order.
int ConnectionTracking::expectUdpAnswers(std::uint32_t localAddress, std::uint16_t localPort,
    std::uint32_t remoteAddress, std::uint16_t remotePort)
{
    std::unique_ptr<nf_conntrack, EntryDeleter> entry(::nfct_new());
    if (!entry)
        return ENOMEM;
    // The reply half is the original with source and destination swapped: local port 5000 to
    // remote 7000 is answered from 7000 to 5000.
    nf_conntrack* ct = entry.get();
    ::nfct_set_attr_u8(ct, ATTR_L3PROTO, AF_INET);
    ::nfct_set_attr_u32(ct, ATTR_IPV4_SRC, localAddress);
    ::nfct_set_attr_u32(ct, ATTR_IPV4_DST, remoteAddress);
    ::nfct_set_attr_u8(ct, ATTR_L4PROTO, IPPROTO_UDP);
    ::nfct_set_attr_u16(ct, ATTR_PORT_SRC, localPort);
    ::nfct_set_attr_u16(ct, ATTR_PORT_DST, remotePort);
    ::nfct_set_attr_u8(ct, ATTR_REPL_L3PROTO, AF_INET);
    ::nfct_set_attr_u32(ct, ATTR_REPL_IPV4_SRC, remoteAddress);
    ::nfct_set_attr_u32(ct, ATTR_REPL_IPV4_DST, localAddress);
    ::nfct_set_attr_u8(ct, ATTR_REPL_L4PROTO, IPPROTO_UDP);
    ::nfct_set_attr_u16(ct, ATTR_REPL_PORT_SRC, remotePort);
    ::nfct_set_attr_u16(ct, ATTR_REPL_PORT_DST, localPort);
    ::nfct_set_attr_u32(ct, ATTR_TIMEOUT, EntryTimeoutSeconds);
    const std::lock_guard guard(m_lock);
    if (::nfct_query(m_library->handle, NFCT_Q_CREATE, ct) == 0)
        return 0;
    // An entry that already exists serves the same purpose and counts as success; this call does
    // not renew its timeout.
    return errno == EEXIST ? 0 : errno;
}

} // namespace platform
