/*
 * Drives RunFiles against real files in a temporary run folder and checks what a reader of those
 * files would find. The fixture opens the folder first; a status or stats file must then be opened
 * through it before a write leaves a trace. Results are read back by path, so the checks see the
 * file itself and not state kept in memory.
 */
#include "report/RunFiles.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sluicer;

namespace {

class RunFilesTest : public testing::Test {
protected:
    RunFilesTest()
        : m_folder(std::move(*platform::RunFolder::open(m_home.runFolder(), ::getuid()).folder))
    {
    }

    // Declared ahead of m_folder because members are built in this order and m_folder's
    // initializer already asks m_home for the run folder path.
    TemporaryHome m_home;
    platform::RunFolder m_folder;
    RunFiles m_files;
};

TEST_F(RunFilesTest, AWordReplacesTheWholeContent)
{
    const std::string status = m_home.makeRunFile("quorvel-helper-1.status", "STARTING");
    ASSERT_EQ(m_files.openStatusFile(m_folder, status), RunFiles::Opened::Yes);
    m_files.writeStatusWord("READY");
    EXPECT_EQ(TemporaryHome::readFile(status), "READY");
    m_files.writeStatusWord("READY_UDP_ONLY");
    m_files.writeStatusWord("STOPPED");
    EXPECT_EQ(TemporaryHome::readFile(status), "STOPPED");
}

TEST_F(RunFilesTest, AStatLineReplacesALongerOne)
{
    const std::string stats = m_home.makeRunFile("quorvel-helper-1.stats", "");
    ASSERT_EQ(m_files.openStatsFile(m_folder, stats), RunFiles::Opened::Yes);
    // 43 bytes are followed by 23: without cutting the file, 20 bytes of the first line would stay
    // behind the second and isWholeStatLine would find text after the line feed.
    m_files.writeStatLine("STAT packets=100000 bytes=99999999 tick=12\n");
    m_files.writeStatLine("STAT packets=1 tick=13\n");
    EXPECT_EQ(TemporaryHome::readFile(stats), "STAT packets=1 tick=13\n");
    EXPECT_TRUE(RunFiles::isWholeStatLine(TemporaryHome::readFile(stats)));
}

TEST_F(RunFilesTest, StopRequests)
{
    const std::string status = m_home.makeRunFile("quorvel-helper-1.status", "STARTING");
    EXPECT_FALSE(m_files.stopRequested()) << "no status file yet";
    ASSERT_EQ(m_files.openStatusFile(m_folder, status), RunFiles::Opened::Yes);
    // The first four bytes decide, in exact case and with nothing in front: STOP with a line
    // ending counts, and so does STOPPED, while STO is too short and a leading space spoils it.
    for (const auto& [content, stop] : std::vector<std::pair<std::string, bool>>{{"STARTING", false}, {"STOP", true},
             {"STOP\n", true}, {"STOP\r\n", true}, {"STOPPED", true}, {"STO", false}, {"", false}, {"stop", false},
             {" STOP", false}, {"READY", false}}) {
        TemporaryHome::writeFile(status, content);
        EXPECT_EQ(m_files.stopRequested(), stop) << '"' << content << '"';
    }
}

TEST_F(RunFilesTest, WritesNothingWithoutTheFiles)
{
    m_files.writeStatusWord("READY");
    m_files.writeStatLine("STAT tick=1\n");
    EXPECT_FALSE(m_files.hasStatusFile());
    EXPECT_FALSE(m_files.hasStatsFile());
}

TEST_F(RunFilesTest, RefusesAFileOutsideTheRunFolder)
{
    TemporaryHome::writeFile(m_home.home() + "/elsewhere.status", "STARTING");
    EXPECT_EQ(m_files.openStatusFile(m_folder, m_home.home() + "/elsewhere.status"), RunFiles::Opened::Refused);
    EXPECT_EQ(TemporaryHome::readFile(m_home.home() + "/elsewhere.status"), "STARTING");
}

TEST(StatLineRuleTest, OnlyOneWholeLineCounts)
{
    EXPECT_TRUE(RunFiles::isWholeStatLine("STAT packets=0 tick=1\n"));
    EXPECT_FALSE(RunFiles::isWholeStatLine("STAT packets=0 tick=1")) << "half written";
    EXPECT_FALSE(RunFiles::isWholeStatLine("STAT packets=1 tick=2\n=99 tick=1\n")) << "new line over a longer old one";
    EXPECT_FALSE(RunFiles::isWholeStatLine("")) << "cut, not yet written";
    EXPECT_FALSE(RunFiles::isWholeStatLine("READY\n"));
}

} // namespace
