/*
 * Builds rtnetlink requests byte by byte and exchanges them with the kernel over a NETLINK_ROUTE
 * socket. The request functions fill a Builder with a netlink header, a tcmsg and attributes, and
 * finish hands out the bytes; talk sends such a message and waits for its acknowledgement, while
 * listFilters sends a dump request of its own and parses the replies. A redirect filter carries a
 * cookie with a fixed mark and the owner's pid, which ownerIn recovers from a dump, so that
 * redirects can be matched to the process that installed them.
 */
#include "frame/TcMessages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/netlink.h>
#include <linux/pkt_cls.h>
#include <linux/pkt_sched.h>
#include <linux/rtnetlink.h>
#include <linux/tc_act/tc_mirred.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::TcMessages {

namespace {

constexpr std::uint32_t PassFlowId = 0x00010001; // 1:1; nothing reads it, its presence ends classification
constexpr std::uint16_t FirstAction = 1;
constexpr std::size_t AnswerBytes = 32768;
// The cookie: a mark that says the filter is sluicer's, then the owner's pid.
constexpr unsigned char CookieMark[4] = {'s', 'l', 'f', '1'};
constexpr std::size_t CookieSize = sizeof CookieMark + sizeof(std::uint32_t);
constexpr std::uint16_t AttributeTypeMask = 0x3FFF; // without the nested and byte-order bits

// Calls `each(type, payload, length)` for every attribute in the block.
template <typename Each>
void forEachAttribute(const unsigned char* block, std::size_t length, Each each)
{
    std::size_t at = 0;
    while (at + sizeof(rtattr) <= length) {
        rtattr attr{};
        std::memcpy(&attr, block + at, sizeof attr);
        // A length below the attribute's own header could keep the walk from advancing, and one
        // past the block would let `each` read beyond it. The walk stops at either; what was
        // reported before stands.
        if (attr.rta_len < sizeof attr || at + attr.rta_len > length)
            return;
        each(static_cast<std::uint16_t>(attr.rta_type & AttributeTypeMask), block + at + sizeof attr,
            attr.rta_len - sizeof attr);
        // Attributes start on four-byte boundaries: one with rta_len 11 puts the next 12 bytes
        // further on, though `each` was given its true 7 bytes of payload.
        at += (attr.rta_len + 3u) & ~3u;
    }
}

// The owner a u32 filter's options name in a redirect's cookie of ours.
std::optional<Owner> ownerIn(const unsigned char* options, std::size_t length)
{
    // Descends three levels: the filter's options, the numbered actions under TCA_U32_ACT, and the
    // fields of each action. Should several cookies match, the last one wins.
    std::optional<Owner> owner;
    forEachAttribute(options, length, [&](std::uint16_t type, const unsigned char* actions, std::size_t size) {
        if (type != TCA_U32_ACT)
            return;
        forEachAttribute(actions, size, [&](std::uint16_t, const unsigned char* action, std::size_t actionSize) {
            forEachAttribute(action, actionSize, [&](std::uint16_t field, const unsigned char* value, std::size_t n) {
                // The size is tested before the mark, so the comparison and the pid copy stay
                // inside the value.
                if (field != TCA_ACT_COOKIE || n != CookieSize || std::memcmp(value, CookieMark, sizeof CookieMark) != 0)
                    return;
                Owner found;
                std::memcpy(&found.pid, value + sizeof CookieMark, sizeof found.pid);
                owner = found;
            });
        });
    });
    return owner;
}

// A request built attribute by attribute; nested attributes get their length
// when they are closed.
class Builder {
public:
    Builder(std::uint16_t type, std::uint16_t flags, const tcmsg& tc)
    {
        nlmsghdr header{};
        header.nlmsg_type = type;
        header.nlmsg_flags = flags;
        append(&header, sizeof header);
        append(&tc, sizeof tc);
    }

    // rta_len counts header and data but not the padding: "clsact" with its ending zero is 7
    // bytes, so the length says 11 while 12 bytes are appended.
    void attribute(std::uint16_t type, const void* data, std::size_t size)
    {
        rtattr attr{};
        attr.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        attr.rta_type = type;
        append(&attr, sizeof attr);
        append(data, size);
    }

    void text(std::uint16_t type, const char* value) { attribute(type, value, std::strlen(value) + 1); }

    // Returns where the nested attribute begins, to be passed to close once its children are in.
    // It is an offset because a pointer would not survive the vector's growth.
    std::size_t open(std::uint16_t type)
    {
        const std::size_t at = m_bytes.size();
        attribute(type, nullptr, 0);
        return at;
    }

    // Overwrites rta_len, the attribute's first two bytes, with the size of everything appended
    // since open, header and padding included. A child added later would fall outside the nest.
    void close(std::size_t at)
    {
        const auto length = static_cast<unsigned short>(m_bytes.size() - at);
        std::memcpy(m_bytes.data() + at, &length, sizeof length);
    }

    // Writes nlmsg_len, the header's first field, which stood at 0 until now. The bytes are moved
    // out, so a Builder gives one message.
    Message finish()
    {
        const auto length = static_cast<std::uint32_t>(m_bytes.size());
        std::memcpy(m_bytes.data(), &length, sizeof length);
        return std::move(m_bytes);
    }

private:
    void append(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The test lets open pass a null pointer with no data.
        if (size > 0)
            m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        // Pads with zeros to a multiple of four, as netlink aligns attributes: 11 bytes grow to
        // 12, and 12 stay 12.
        m_bytes.resize((m_bytes.size() + 3) & ~std::size_t{3}, 0);
    }

    Message m_bytes;
};

tcmsg qdiscOf(unsigned adapter)
{
    tcmsg tc{};
    tc.tcm_family = AF_UNSPEC;
    tc.tcm_ifindex = static_cast<int>(adapter);
    tc.tcm_handle = TC_H_MAKE(TC_H_CLSACT, 0);
    tc.tcm_parent = TC_H_CLSACT;
    return tc;
}

tcmsg filterOf(unsigned adapter, std::uint16_t priority, Hook hook = Hook::Egress)
{
    tcmsg tc{};
    tc.tcm_family = AF_UNSPEC;
    tc.tcm_ifindex = static_cast<int>(adapter);
    tc.tcm_parent = TC_H_MAKE(TC_H_CLSACT, hook == Hook::Egress ? TC_H_MIN_EGRESS : TC_H_MIN_INGRESS);
    // The priority sits in the upper half and the protocol, in network order, in the lower:
    // priority 3 for IPv4 is 0x00030008 on a little-endian machine. Only IPv4 frames reach such a
    // filter, which its keys rely on, since their offsets count from the IPv4 header.
    tc.tcm_info = TC_H_MAKE(static_cast<std::uint32_t>(priority) << 16, htons(ETH_P_IP));
    return tc;
}

// Nests as the kernel reads it: TCA_U32_ACT holds numbered actions, and the action holds its kind,
// options and cookie. Inner attributes are closed first, though an outer length is right only
// because it is taken after all its children are in.
void redirectAction(Builder& message, unsigned captureDevice, const Owner& owner)
{
    const std::size_t actions = message.open(TCA_U32_ACT);
    const std::size_t first = message.open(FirstAction);
    message.text(TCA_ACT_KIND, "mirred");
    const std::size_t options = message.open(TCA_ACT_OPTIONS);
    tc_mirred mirred{};
    // The frame is consumed by the redirect: it goes to the capture device and no longer leaves by
    // this adapter.
    mirred.action = TC_ACT_STOLEN;
    mirred.eaction = TCA_EGRESS_REDIR;
    mirred.ifindex = captureDevice;
    message.attribute(TCA_MIRRED_PARMS, &mirred, sizeof mirred);
    message.close(options);
    std::array<unsigned char, CookieSize> cookie{};
    std::memcpy(cookie.data(), CookieMark, sizeof CookieMark);
    // The pid is copied in host byte order, just as ownerIn reads it back.
    std::memcpy(cookie.data() + sizeof CookieMark, &owner.pid, sizeof owner.pid);
    message.attribute(TCA_ACT_COOKIE, cookie.data(), cookie.size());
    message.close(first);
    message.close(actions);
}

// One request at a time on the socket: every answer to it carries the
// sequence number 1.
int sendRequest(int socket, std::span<unsigned char> message)
{
    if (message.size() < sizeof(nlmsghdr))
        return EINVAL;
    auto* header = reinterpret_cast<nlmsghdr*>(message.data());
    header->nlmsg_seq = 1;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socket, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0)
        return errno;
    return 0;
}

} // namespace

Message addClsact(unsigned adapter)
{
    // With NLM_F_EXCL a clsact qdisc that is already there gives EEXIST instead of success, so the
    // caller can tell the two cases apart.
    Builder message(RTM_NEWQDISC, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL, qdiscOf(adapter));
    message.text(TCA_KIND, "clsact");
    return message.finish();
}

Message deleteClsact(unsigned adapter)
{
    // Removing the qdisc drops every filter on both of its hooks, whoever installed them.
    Builder message(RTM_DELQDISC, NLM_F_REQUEST | NLM_F_ACK, qdiscOf(adapter));
    message.text(TCA_KIND, "clsact");
    return message.finish();
}

Message addFilter(unsigned adapter, std::uint16_t priority, const U32Filter& filter, unsigned captureDevice,
    const Owner& owner)
{
    Builder message(RTM_NEWTFILTER, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL, filterOf(adapter, priority));
    message.text(TCA_KIND, "u32");
    const std::size_t options = message.open(TCA_OPTIONS);
    if (filter.redirect) {
        redirectAction(message, captureDevice, owner);
    } else {
        const std::uint32_t flow = PassFlowId;
        message.attribute(TCA_U32_CLASSID, &flow, sizeof flow);
    }
    constexpr std::size_t MostKeys = 8;
    std::array<unsigned char, sizeof(tc_u32_sel) + MostKeys * sizeof(tc_u32_key)> selector{};
    // compileFrameRules gives a filter at most five keys (fragment, header length, protocol,
    // destination, port), so its filters fit whole.
    const std::size_t keys = std::min(filter.keys.size(), MostKeys);
    tc_u32_sel head{};
    head.flags = TC_U32_TERMINAL;
    head.nkeys = static_cast<unsigned char>(keys);
    std::memcpy(selector.data(), &head, sizeof head);
    for (std::size_t i = 0; i < keys; ++i) {
        tc_u32_key key{};
        key.mask = filter.keys[i].mask;
        key.val = filter.keys[i].value & filter.keys[i].mask;
        key.off = filter.keys[i].offset;
        std::memcpy(selector.data() + sizeof head + i * sizeof key, &key, sizeof key);
    }
    // The keys follow the head directly, and only those in use are sent: two keys make 16 + 2 * 16
    // = 48 bytes.
    message.attribute(TCA_U32_SEL, selector.data(), sizeof(tc_u32_sel) + keys * sizeof(tc_u32_key));
    message.close(options);
    return message.finish();
}

Message deleteFilter(unsigned adapter, std::uint16_t priority)
{
    // No handle is named, so everything at this priority goes; that is why each filter needs a
    // priority of its own.
    Builder message(RTM_DELTFILTER, NLM_F_REQUEST | NLM_F_ACK, filterOf(adapter, priority));
    message.text(TCA_KIND, "u32");
    return message.finish();
}

int listFilters(int socket, unsigned adapter, std::vector<ListedFilter>& filters, Hook hook)
{
    // The list counts only with a result of 0: after an error it holds what was read until then.
    // Replies are not merged, so one priority can appear in several entries.
    filters.clear();
    tcmsg request = filterOf(adapter, 0, hook);
    // Zero names neither priority nor protocol, so the dump is not narrowed to IPv4 filters as
    // filterOf would have it.
    request.tcm_info = 0;
    Builder builder(RTM_GETTFILTER, NLM_F_REQUEST | NLM_F_DUMP, request);
    Message message = builder.finish();
    if (const int error = sendRequest(socket, message); error != 0)
        return error;
    std::vector<unsigned char> answer(AnswerBytes);
    // A dump can span several datagrams, each with several messages; NLMSG_DONE marks its end.
    for (;;) {
        const ssize_t got = ::recv(socket, answer.data(), answer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        std::size_t at = 0;
        while (at + sizeof(nlmsghdr) <= static_cast<std::size_t>(got)) {
            nlmsghdr reply{};
            std::memcpy(&reply, answer.data() + at, sizeof reply);
            if (reply.nlmsg_len < sizeof reply || at + reply.nlmsg_len > static_cast<std::size_t>(got))
                return EBADMSG;
            if (reply.nlmsg_type == NLMSG_DONE)
                return 0;
            if (reply.nlmsg_type == NLMSG_ERROR) {
                int error = 0;
                if (reply.nlmsg_len >= sizeof reply + sizeof error)
                    std::memcpy(&error, answer.data() + at + sizeof reply, sizeof error);
                return -error;
            }
            if (reply.nlmsg_type == RTM_NEWTFILTER && reply.nlmsg_len >= sizeof reply + sizeof(tcmsg)) {
                tcmsg filter{};
                std::memcpy(&filter, answer.data() + at + sizeof reply, sizeof filter);
                ListedFilter listed;
                listed.priority = static_cast<std::uint16_t>(filter.tcm_info >> 16);
                const unsigned char* attributes = answer.data() + at + sizeof reply + NLMSG_ALIGN(sizeof filter);
                const std::size_t length = reply.nlmsg_len - sizeof reply - NLMSG_ALIGN(sizeof filter);
                forEachAttribute(attributes, length, [&](std::uint16_t type, const unsigned char* value, std::size_t n) {
                    if (type == TCA_OPTIONS)
                        listed.owner = ownerIn(value, n);
                });
                filters.push_back(listed);
            }
            at += (reply.nlmsg_len + 3u) & ~std::uint32_t{3};
        }
    }
}

int openSocket()
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    // A receive gives up after two seconds with EAGAIN, so a missing answer ends talk or
    // listFilters with an error instead of a hang.
    timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// The request must carry NLM_F_ACK: success arrives as an NLMSG_ERROR message with code 0, and
// without the flag talk would wait for it until the receive times out. Replies with another
// sequence number are passed over.
int talk(int socket, std::span<unsigned char> message)
{
    if (const int error = sendRequest(socket, message); error != 0)
        return error;
    const auto* header = reinterpret_cast<const nlmsghdr*>(message.data());
    alignas(nlmsghdr) unsigned char answer[AnswerBytes];
    for (;;) {
        const ssize_t got = ::recv(socket, answer, sizeof answer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        // Every answer: a header, then for an error its code first.
        std::size_t at = 0;
        while (at + sizeof(nlmsghdr) <= static_cast<std::size_t>(got)) {
            nlmsghdr reply{};
            std::memcpy(&reply, answer + at, sizeof reply);
            if (reply.nlmsg_len < sizeof reply || at + reply.nlmsg_len > static_cast<std::size_t>(got))
                break;
            if (reply.nlmsg_seq == header->nlmsg_seq && reply.nlmsg_type == NLMSG_ERROR
                && reply.nlmsg_len >= sizeof reply + sizeof(int)) {
                int error = 0;
                std::memcpy(&error, answer + at + sizeof reply, sizeof error);
                // The kernel sends errno values negated, so -17 comes back as 17, and 0 stays 0.
                return -error;
            }
            at += (reply.nlmsg_len + 3) & ~std::uint32_t{3};
        }
    }
}

} // namespace platform::TcMessages
