#pragma once

#include "CommandRunner.h"
#include "UniqueFd.h"

#include <fcntl.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Network namespaces a test makes for itself with ip(8), named after the test
// process, and deletes again whatever happens (a crashed run's leftovers are
// deleted by the next run of the same name). Nothing is ever done to the
// namespace the test was started in.
class NetworkNamespaces {
public:
    static constexpr const char* Ip = "/usr/sbin/ip";

    explicit NetworkNamespaces(std::vector<std::string> roles)
    {
        for (const std::string& role : roles) {
            const std::string name = "qvl" + std::to_string(::getpid()) + "-" + role;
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

    std::string nameOf(const std::string& role) const { return "qvl" + std::to_string(::getpid()) + "-" + role; }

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
    bool link(const std::string& a, const std::string& aAddress, const std::string& b, const std::string& bAddress,
        const std::string& mtu = "1500") const
    {
        const std::string aEnd = "v" + a;
        const std::string bEnd = "v" + b;
        return run(a, {"link", "add", aEnd, "mtu", mtu, "type", "veth", "peer", "name", bEnd, "netns", nameOf(b)})
            && run(b, {"link", "set", bEnd, "mtu", mtu}) && run(a, {"addr", "add", aAddress, "dev", aEnd})
            && run(b, {"addr", "add", bAddress, "dev", bEnd}) && run(a, {"link", "set", aEnd, "up"})
            && run(b, {"link", "set", bEnd, "up"});
    }

    // Runs `work` on a thread that lives in the role's namespace: sockets,
    // queues and the tools it starts all belong there.
    template<typename Work>
    void inside(const std::string& role, Work work) const
    {
        std::thread thread([&] {
            const platform::UniqueFd ns(::open(("/run/netns/" + nameOf(role)).c_str(), O_RDONLY | O_CLOEXEC));
            if (ns.isValid() && ::unshare(CLONE_FS) == 0 && ::setns(ns.get(), CLONE_NEWNET) == 0)
                work();
        });
        thread.join();
    }

    // Enters the role's namespace on this thread until leave().
    bool enter(const std::string& role)
    {
        m_home.reset(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
        const platform::UniqueFd ns(::open(("/run/netns/" + nameOf(role)).c_str(), O_RDONLY | O_CLOEXEC));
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
