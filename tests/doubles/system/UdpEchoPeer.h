/*
 * Binds a UDP socket to a port the system picks and runs one thread that polls it together with an
 * eventfd. receive() records each echo request and looks up its answer, queue() files the replies
 * by due time, and sendDue() sends those whose time has come, while waitMs() tells poll how long
 * it may sleep. The script, the heard sequences and the count of other datagrams are shared with
 * the test under m_lock. A sequence has to be scripted before its request arrives, since the
 * answer is chosen on receipt.
 */
#pragma once

#include "base/UniqueFd.h"
#include "EchoDatagrams.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

// A UDP peer that answers latency echo requests, each sequence number as the
// test scripted it: the right reply, a reply with another sequence, a reply
// one byte too long, a wrong reply followed by the right one, or nothing; any
// of them after a delay. Unscripted sequences get the right reply at once.
// Datagrams that are no echo request are counted and never answered.
//
// One thread serves everything; the accessors take the one lock.
class UdpEchoPeer {
public:
    enum class Reply { Right, WrongSequence, NineBytes, WrongThenRight, None };
    // The defaults are what an unscripted sequence gets: receive() starts from a default Answer
    // and replaces it only when the script has an entry.
    struct Answer {
        Reply reply = Reply::Right;
        std::chrono::milliseconds delay{0};
    };

    explicit UdpEchoPeer(std::uint32_t address = htonl(INADDR_LOOPBACK))
        : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
        , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        // The port stays 0 in the zeroed address, so the system chooses a free one and peers in
        // parallel tests do not collide.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = address;
        socklen_t size = sizeof at;
        // getsockname overwrites `at` with the bound address, which is where the real port comes
        // from.
        m_ok = ::bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0
            && ::getsockname(m_socket.get(), reinterpret_cast<sockaddr*>(&at), &size) == 0;
        m_port = ntohs(at.sin_port);
        // Started last, when the members it reads are set. m_ok and m_port are not written
        // afterwards, so their accessors need no lock.
        m_thread = std::thread([this] { serve(); });
    }
    ~UdpEchoPeer()
    {
        // Makes the eventfd readable, which ends even a poll without a timeout. Replies still
        // queued are dropped, and the join comes before the descriptors are closed.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake.get(), &one, sizeof one);
        m_thread.join();
    }
    UdpEchoPeer(const UdpEchoPeer&) = delete;
    UdpEchoPeer& operator=(const UdpEchoPeer&) = delete;

    bool isValid() const { return m_ok; }
    std::uint16_t port() const { return m_port; } // host order

    // Replaces an earlier entry for the sequence. Entries are not used up, so a repeated request
    // gets the same answer again.
    void script(std::uint32_t sequence, Answer answer)
    {
        const std::lock_guard guard(m_lock);
        m_script[sequence] = answer;
    }
    // The sequence numbers of the echo requests heard, in order.
    std::vector<std::uint32_t> requests() const
    {
        const std::lock_guard guard(m_lock);
        return m_requests;
    }
    int otherDatagrams() const
    {
        const std::lock_guard guard(m_lock);
        return m_others;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Outgoing {
        Clock::time_point due;
        std::vector<unsigned char> bytes;
        sockaddr_in to{};
    };

    void serve()
    {
        for (;;) {
            pollfd watched[] = {{m_wake.get(), POLLIN, 0}, {m_socket.get(), POLLIN, 0}};
            ::poll(watched, 2, waitMs());
            if (watched[0].revents != 0)
                return;
            if (watched[1].revents != 0)
                receive();
            // Runs after a datagram as well as after a timeout, so a reply without delay leaves in
            // the same pass that received its request.
            sendDue();
        }
    }

    // The front entry is the earliest, so it alone sets the timeout. Rounding up keeps poll from
    // waking just too early and spinning: 2.3 ms left gives 3. An overdue entry gives 0, because a
    // negative timeout would make poll wait without limit.
    int waitMs() const
    {
        if (m_outgoing.empty())
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_outgoing.front().due - Clock::now());
        return left.count() < 0 ? 0 : static_cast<int>(left.count());
    }

    void receive()
    {
        unsigned char buffer[2048];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got
            = ::recvfrom(m_socket.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0)
            return;
        const auto sequence = echodatagrams::requestSequence(buffer, static_cast<std::size_t>(got));
        Answer answer;
        {
            const std::lock_guard guard(m_lock);
            if (!sequence) {
                ++m_others;
                return;
            }
            m_requests.push_back(*sequence);
            const auto scripted = m_script.find(*sequence);
            if (scripted != m_script.end())
                answer = scripted->second;
        }
        // Outside the lock, as queue() touches only data of the serving thread.
        queue(answer, *sequence, from);
    }

    void queue(const Answer& answer, std::uint32_t sequence, const sockaddr_in& to)
    {
        const echodatagrams::Datagram right = echodatagrams::reply(sequence);
        // The unsigned sum wraps: for sequence 4294967295 the wrong reply is built for 0, still
        // another number.
        const echodatagrams::Datagram wrong = echodatagrams::reply(sequence + 1);
        std::vector<std::vector<unsigned char>> replies;
        switch (answer.reply) {
        case Reply::Right:
            replies.emplace_back(right.begin(), right.end());
            break;
        case Reply::WrongSequence:
            replies.emplace_back(wrong.begin(), wrong.end());
            break;
        case Reply::NineBytes:
            replies.emplace_back(right.begin(), right.end());
            replies.back().push_back(0);
            break;
        case Reply::WrongThenRight:
            replies.emplace_back(wrong.begin(), wrong.end());
            replies.emplace_back(right.begin(), right.end());
            break;
        case Reply::None:
            break;
        }
        const Clock::time_point due = Clock::now() + answer.delay;
        for (std::vector<unsigned char>& bytes : replies) {
            // Kept in order of their due time; equal times keep their order.
            auto at = m_outgoing.begin();
            // With entries due at 10, 20 and 20, a new one due at 20 goes last and one due at 15
            // goes second. Both replies of WrongThenRight share one due time, so the wrong one
            // stays in front.
            while (at != m_outgoing.end() && at->due <= due)
                ++at;
            m_outgoing.insert(at, {due, std::move(bytes), to});
        }
    }

    void sendDue()
    {
        const Clock::time_point now = Clock::now();
        while (!m_outgoing.empty() && m_outgoing.front().due <= now) {
            const Outgoing& next = m_outgoing.front();
            ::sendto(m_socket.get(), next.bytes.data(), next.bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&next.to), sizeof next.to);
            m_outgoing.pop_front();
        }
    }

    platform::UniqueFd m_socket;
    platform::UniqueFd m_wake;
    std::uint16_t m_port = 0;
    bool m_ok = false;
    std::deque<Outgoing> m_outgoing; // the serving thread's own

    mutable std::mutex m_lock;
    std::map<std::uint32_t, Answer> m_script;
    std::vector<std::uint32_t> m_requests;
    int m_others = 0;
    std::thread m_thread;
};
