#pragma once

#include "base/UniqueFd.h"
#include "elevated/CommandRunner.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

// Network namespaces a test makes for itself with ip(8), named after the test
// process ("qvl<pid>-<role>"), and deletes again whatever happens. Before
// making its own, it deletes every namespace of that prefix whose process has
// gone: the leftovers of a crashed run, with the rules and devices in them.
// Those of tests still running beside it stay. Nothing is ever done to the
// namespace the test was started in.
class NetworkNamespaces {
public:
    static constexpr const char* Ip = "/usr/sbin/ip";
    static constexpr std::string_view Prefix = "qvl";

    explicit NetworkNamespaces(std::vector<std::string> roles)
    {
        sweepLeftovers();
        for (const std::string& role : roles) {
            const std::string name = nameOf(role);
            platform::CommandRunner::runHidden(Ip, {"netns", "del", name});
            m_ok = m_ok && platform::CommandRunner::runHidden(Ip, {"netns", "add", name}) == 0;
            m_names.push_back(name);
            m_ok = m_ok && run(role, {"link", "set", "lo", "up"});
        }
    }
    ~NetworkNamespaces()
    {
        for (const std::string& name : m_names)
            platform::CommandRunner::runHidden(Ip, {"netns", "del", name});
    }
    NetworkNamespaces(const NetworkNamespaces&) = delete;
    NetworkNamespaces& operator=(const NetworkNamespaces&) = delete;

    bool isValid() const { return m_ok; }

    std::string nameOf(const std::string& role) const
    {
        return std::string(Prefix) + std::to_string(::getpid()) + "-" + role;
    }
    // The namespace's file, for setns(2) in a child before it runs a program.
    std::string pathOf(const std::string& role) const { return "/run/netns/" + nameOf(role); }

    // Deletes the namespaces of our prefix whose test process no longer runs.
    static void sweepLeftovers()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/run/netns", error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(Prefix))
                continue;
            pid_t owner = 0;
            const char* digits = name.data() + Prefix.size();
            const auto [end, failure] = std::from_chars(digits, name.data() + name.size(), owner);
            if (failure != std::errc() || *end != '-' || owner <= 0)
                continue;
            if (::kill(owner, 0) != 0 && errno == ESRCH)
                platform::CommandRunner::runHidden(Ip, {"netns", "del", name});
        }
    }

    // ip(8) inside the role's namespace.
    bool run(const std::string& role, std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"-n", nameOf(role)});
        return platform::CommandRunner::runHidden(Ip, arguments) == 0;
    }

    // Another tool inside the role's namespace, through ip netns exec.
    platform::CommandRunner::Piped exec(const std::string& role, std::vector<std::string> arguments,
        std::string_view input = {}) const
    {
        const std::string program = arguments.front();
        arguments.erase(arguments.begin());
        std::vector<std::string> all = {"netns", "exec", nameOf(role), program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return platform::CommandRunner::runPiped(Ip, all, input);
    }

    // A veth pair between two roles, each end with an address ("198.18.0.2/24").
    // Each end is named after the role at its other end ("v<role>"), so one
    // role can hold links to several others.
    bool link(const std::string& a, const std::string& aAddress, const std::string& b, const std::string& bAddress,
        const std::string& mtu = "1500") const
    {
        const std::string aEnd = "v" + b;
        const std::string bEnd = "v" + a;
        return run(a, {"link", "add", aEnd, "mtu", mtu, "type", "veth", "peer", "name", bEnd, "netns", nameOf(b)})
            && run(b, {"link", "set", bEnd, "mtu", mtu}) && run(a, {"addr", "add", aAddress, "dev", aEnd})
            && run(b, {"addr", "add", bAddress, "dev", bEnd}) && run(a, {"link", "set", aEnd, "up"})
            && run(b, {"link", "set", bEnd, "up"});
    }

    // Writes a kernel setting below /proc/sys ("net/ipv4/ip_forward") as the
    // role's namespace sees it.
    bool setSetting(const std::string& role, const std::string& key, std::string_view value) const
    {
        bool written = false;
        inside(role, [&] {
            const platform::UniqueFd fd(::open(("/proc/sys/" + key).c_str(), O_WRONLY | O_CLOEXEC));
            written = fd.isValid()
                && ::write(fd.get(), value.data(), value.size()) == static_cast<ssize_t>(value.size());
        });
        return written;
    }

    // Runs `work` on a thread that lives in the role's namespace: sockets,
    // queues and the tools it starts all belong there.
    template<typename Work>
    void inside(const std::string& role, Work work) const
    {
        std::thread thread([&] {
            const platform::UniqueFd ns(::open(pathOf(role).c_str(), O_RDONLY | O_CLOEXEC));
            if (ns.isValid() && ::unshare(CLONE_FS) == 0 && ::setns(ns.get(), CLONE_NEWNET) == 0)
                work();
        });
        thread.join();
    }

    // Enters the role's namespace on this thread until leave().
    bool enter(const std::string& role)
    {
        m_home.reset(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
        const platform::UniqueFd ns(::open(pathOf(role).c_str(), O_RDONLY | O_CLOEXEC));
        return m_home.isValid() && ns.isValid() && ::setns(ns.get(), CLONE_NEWNET) == 0;
    }
    void leave()
    {
        if (m_home.isValid())
            ::setns(m_home.get(), CLONE_NEWNET);
        m_home.reset();
    }

private:
    std::vector<std::string> m_names;
    platform::UniqueFd m_home;
    bool m_ok = true;
};
