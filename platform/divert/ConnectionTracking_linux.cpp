/*
 * Writes IPv4 entries into the kernel's connection tracking table through one ctnetlink handle,
 * which open() creates and the object keeps until it is destroyed. The two expect calls differ
 * only in the protocol number they give create(), which describes the flow in both directions,
 * sets a timeout and asks the kernel for the entry. The mutex is held over the query alone, so
 * concurrent callers fill in their own entries freely and take turns on the handle.
 */
#include "divert/ConnectionTracking.h"

#include <cerrno>
#include <netinet/in.h>

extern "C" {
#include <libnetfilter_conntrack/libnetfilter_conntrack.h>
#include <libnetfilter_conntrack/libnetfilter_conntrack_tcp.h>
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

// The handle stays null when nfct_open fails, and open() then destroys this object on its way out,
// so the destructor has to check before closing.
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

ConnectionTracking::~ConnectionTracking() = default;

int ConnectionTracking::expectUdpAnswers(std::uint32_t localAddress, std::uint16_t localPort,
    std::uint32_t remoteAddress, std::uint16_t remotePort)
{
    return create(IPPROTO_UDP, localAddress, localPort, remoteAddress, remotePort);
}

int ConnectionTracking::expectTcpAnswers(std::uint32_t localAddress, std::uint16_t localPort,
    std::uint32_t remoteAddress, std::uint16_t remotePort)
{
    return create(IPPROTO_TCP, localAddress, localPort, remoteAddress, remotePort);
}

// Addresses and ports go in as given, without byte swapping. The reply direction is the exact
// mirror of the original: for A:5000 to B:443 it is B:443 to A:5000, the tuple an injected answer
// must carry to be matched to this entry.
int ConnectionTracking::create(std::uint8_t protocol, std::uint32_t localAddress, std::uint16_t localPort,
    std::uint32_t remoteAddress, std::uint16_t remotePort)
{
    std::unique_ptr<nf_conntrack, EntryDeleter> entry(::nfct_new());
    if (!entry)
        return ENOMEM;
    nf_conntrack* ct = entry.get();
    ::nfct_set_attr_u8(ct, ATTR_L3PROTO, AF_INET);
    ::nfct_set_attr_u32(ct, ATTR_IPV4_SRC, localAddress);
    ::nfct_set_attr_u32(ct, ATTR_IPV4_DST, remoteAddress);
    ::nfct_set_attr_u8(ct, ATTR_L4PROTO, protocol);
    ::nfct_set_attr_u16(ct, ATTR_PORT_SRC, localPort);
    ::nfct_set_attr_u16(ct, ATTR_PORT_DST, remotePort);
    ::nfct_set_attr_u8(ct, ATTR_REPL_L3PROTO, AF_INET);
    ::nfct_set_attr_u32(ct, ATTR_REPL_IPV4_SRC, remoteAddress);
    ::nfct_set_attr_u32(ct, ATTR_REPL_IPV4_DST, localAddress);
    ::nfct_set_attr_u8(ct, ATTR_REPL_L4PROTO, protocol);
    ::nfct_set_attr_u16(ct, ATTR_REPL_PORT_SRC, remotePort);
    ::nfct_set_attr_u16(ct, ATTR_REPL_PORT_DST, localPort);
    ::nfct_set_attr_u32(ct, ATTR_TIMEOUT, EntryTimeoutSeconds);
    if (protocol == IPPROTO_TCP) {
        // The game's SYN was taken off the stack before the tracker kept it:
        // the entry starts where that SYN would have left it. The tracker
        // never saw its sequence numbers, so it must not judge windows.
        ::nfct_set_attr_u8(ct, ATTR_TCP_STATE, TCP_CONNTRACK_SYN_SENT);
        // Each mask names the flag bits the kernel should take from the matching flags value. With
        // the same bit in both, only the liberal flag is set, once for each direction.
        for (const nf_conntrack_attr attribute :
            {ATTR_TCP_FLAGS_ORIG, ATTR_TCP_FLAGS_REPL, ATTR_TCP_MASK_ORIG, ATTR_TCP_MASK_REPL})
            ::nfct_set_attr_u8(ct, attribute, IP_CT_TCP_FLAG_BE_LIBERAL);
    }
    const std::lock_guard guard(m_lock);
    if (::nfct_query(m_library->handle, NFCT_Q_CREATE, ct) == 0)
        return 0;
    // The create query is exclusive, so a flow that is already tracked answers EEXIST. That counts
    // as success, but the existing entry keeps its own state and timeout.
    return errno == EEXIST ? 0 : errno;
}

} // namespace platform
