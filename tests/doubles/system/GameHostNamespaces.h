#pragma once

#include "base/UniqueFd.h"
#include "NetworkNamespaces.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <string>

// A game host and a game server one link apart; the test's main thread (and
// every thread it starts) lives in the game host, where capture rules, queues
// and devices are made.
class GameHostNamespaces : public ::testing::Test {
protected:
    GameHostNamespaces(std::string gameAddress, std::string serverAddress, std::string mtu = "1500")
        : m_gameAddress(std::move(gameAddress))
        , m_serverAddress(std::move(serverAddress))
        , m_mtu(std::move(mtu))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_namespaces.isValid());
        ASSERT_TRUE(m_namespaces.link("game", m_gameAddress + "/24", "server", m_serverAddress + "/24", m_mtu));
        ASSERT_TRUE(m_namespaces.enter("game"));
        m_entered = true;
    }

    void TearDown() override
    {
        if (m_entered)
            m_namespaces.leave();
    }

    // A UDP socket of the game server's.
    platform::UniqueFd serverSocket(std::uint16_t port)
    {
        platform::UniqueFd fd;
        m_namespaces.inside("server", [&] { fd = udptest::udpSocket(m_serverAddress.c_str(), port); });
        return fd;
    }

    // The game host's mangle table, where capture rules live.
    std::string mangleTable() const
    {
        return m_namespaces.exec("game", {"/usr/sbin/iptables-save", "-t", "mangle"}).output;
    }

    NetworkNamespaces m_namespaces{{"game", "server"}};

private:
    std::string m_gameAddress;
    std::string m_serverAddress;
    std::string m_mtu;
    bool m_entered = false;
};
