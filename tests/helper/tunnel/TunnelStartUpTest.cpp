// sluicer's run from the configuration to READY and on, with the real tunnel
// against the relay stand-in on loopback: the application's pipe played by
// the test, tickets from the stand-in mint, a capture engine that only waits.
#include "TunnelStartUpFixture.h"

using namespace TunnelStartUp;

using TunnelStartUpTest = TunnelStartUpFixture;

TEST_F(TunnelStartUpTest, ExitAndTwoEntriesReachReadyCarryTrafficAndReportIt)
{
    addEntries(2);
    start({exitRelay(), entryRelay(0), entryRelay(1)});
    ASSERT_TRUE(ready()) << testing::PrintToString(m_output.errors());
    EXPECT_EQ(status(), "READY");
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isAcknowledged() && m_tunnel->path(2).isAcknowledged(); }));
    // The exit relay answers by every way it has heard the session on; the
    // first payload teaches it the two entry relays.
    sendGame("warm-up");
    ASSERT_TRUE(eventually([this] { return m_exit.seen().duplicates == 2; }));
    const std::vector<std::string> payloads = {"first", "second", "third"};
    for (const std::string& payload : payloads)
        sendGame(payload);
    for (const std::string& payload : payloads) {
        ASSERT_TRUE(eventually([&] { return m_game.received()[payload] == 1; })) << payload;
        ASSERT_TRUE(eventually([&] { return answerCount("echo:" + payload) == 1; })) << payload;
    }
    // Each later answer arrives by all three ways; the StatLine counts each
    // first arrival once and the other two copies as repeats.
    ASSERT_TRUE(eventually([this] {
        const std::string paths = statValue("paths");
        unsigned firsts = 0, repeats = 0;
        for (std::size_t at = 0; at < paths.size();) {
            const std::size_t comma = std::min(paths.find(',', at), paths.size());
            const std::string item = paths.substr(at, comma - at);
            firsts += static_cast<unsigned>(std::stoul(item.substr(0, item.find('/'))));
            repeats += static_cast<unsigned>(std::stoul(item.substr(item.find('/') + 1)));
            at = comma + 1;
        }
        return firsts == 4 && repeats >= 6;
    })) << lastStatLine();
    EXPECT_EQ(statValue("rejected"), "0");
    EXPECT_EQ(statValue("qos"), "on");
    EXPECT_EQ(statValue("engine"), "windivert");
    EXPECT_EQ(m_exit.seen().helloTos, 0xB8);
    EXPECT_TRUE(RunFiles::isWholeStatLine(TemporaryHome::readFile(m_statsPath)));
    TemporaryHome::writeFile(m_statusPath, "STOP");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(status(), "STOPPED");
    EXPECT_TRUE(eventually([this] { return m_exit.sessionCount() == 0; }));
}

TEST_F(TunnelStartUpTest, ARefusedExitEndsWithTicketExpired)
{
    m_exit.setRefusing(true);
    start({exitRelay()});
    EXPECT_EQ(finish(), 3);
    EXPECT_EQ(status(), "ERR_TICKET_EXPIRED");
    const std::vector<std::string> errors = m_output.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "ERR_TICKET_EXPIRED"), 1);
    EXPECT_FALSE(hasOutput("READY"));
}

TEST_F(TunnelStartUpTest, AnExpiredExitEndsTheRunAfterReady)
{
    start({exitRelay(1500)});
    ASSERT_TRUE(ready());
    EXPECT_EQ(finish(), 3);
    EXPECT_EQ(status(), "ERR_TICKET_EXPIRED");
}

TEST_F(TunnelStartUpTest, ARenewalKeepsTheRunAndRevivesADeadEntry)
{
    addEntries(1);
    RelayJson exit = exitRelay(2500);
    RelayJson entry = entryRelay(0, 1000);
    start({exit, entry});
    ASSERT_TRUE(ready());
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isDead(); }));
    // What the entry carried just before its path died may still be on its
    // way through it: count from when it is quiet.
    const int wrappedWhileDead = m_entries[0]->seenOnceQuiet().wrapped;
    exit.issued = m_mint.issue(1, 8, 3600, exit.issued.sessionId);
    exit.expiresInMs = 600'000;
    entry.issued = m_mint.issue(11, 0, 3600, entry.issued.sessionId);
    entry.expiresInMs = 600'000;
    sendLine("{\"type\":\"renew\",\"relays\":" + relaysJson({exit, entry}) + "}");
    ASSERT_TRUE(eventually([this] { return !m_tunnel->path(1).isDead() && m_tunnel->path(1).isAcknowledged(); }));
    std::this_thread::sleep_for(1500ms); // past the first exit expiry
    EXPECT_FALSE(m_runFlag.isFatal());
    EXPECT_TRUE(m_runFlag.isRunning());
    sendGame("after renewal");
    ASSERT_TRUE(eventually([&] { return m_entries[0]->seen().wrapped > wrappedWhileDead; }));
    ASSERT_TRUE(eventually([&] { return answerCount("echo:after renewal") == 1; }));
    TemporaryHome::writeFile(m_statusPath, "STOP");
    EXPECT_EQ(finish(), 0);
}
