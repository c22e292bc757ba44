#pragma once

// What the application prepares before it starts sluicer, in a temporary home
// of the test's own: the run folder's status and stats files, the pipe's
// listening socket, and the options that name them. The fixtures that run
// sluicer in process start from here.
#include "run/HelperOptions.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace RunFixtures {

inline std::string pipeName(const std::string& hex)
{
    return "\\\\.\\pipe\\quorvel-" + hex;
}

class PreparedRun : public testing::Test {
protected:
    explicit PreparedRun(const std::string& pipeHex)
    {
        m_statusPath = m_home.makeRunFile("quorvel-helper-1.status", "STARTING");
        m_statsPath = m_home.makeRunFile("quorvel-helper-1.stats", "");
        m_listener = m_home.listenOnPipe(pipeHex);
        EXPECT_GE(m_listener, 0);

        m_options.programPath = "sluicer";
        m_options.pipeName = pipeName(pipeHex);
        m_options.udpRangesText = "27015-27030";
        m_options.statusFile = m_statusPath;
        m_options.statsFile = m_statsPath;
        m_options.parentPid = ::getpid();
    }

    ~PreparedRun() override { ::close(m_listener); }

    TemporaryHome m_home;
    std::string m_statusPath;
    std::string m_statsPath;
    int m_listener = -1;
    sluicer::HelperOptions m_options;
};

} // namespace RunFixtures
