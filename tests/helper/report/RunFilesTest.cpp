#include "pipe/PipeLineReader.h"
#include "report/RunFiles.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace sluicer;

namespace {

class RunFilesTest : public testing::Test {
protected:
    RunFilesTest()
        : m_folder(std::move(*platform::RunFolder::open(m_home.account()).folder))
    {
    }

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

// ---- pipe lines ------------------------------------------------------------

class PipeLineReaderTest : public testing::Test {
protected:
    PipeLineReaderTest()
    {
        int pair[2] = {-1, -1};
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        m_read = pair[0];
        m_write = pair[1];
    }
    ~PipeLineReaderTest() override
    {
        ::close(m_read);
        if (m_write >= 0)
            ::close(m_write);
    }

    void send(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(m_write, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(written, 0);
            done += static_cast<std::size_t>(written);
        }
    }

    int m_read = -1;
    int m_write = -1;
};

TEST_F(PipeLineReaderTest, TwoLinesInOneReadComeOneByOne)
{
    PipeLineReader reader(m_read);
    std::string line;
    EXPECT_EQ(reader.readLine(line), PipeLineReader::Result::NotYet);
    send("{\"type\":\"config\"}\n{\"type\":\"re");
    EXPECT_EQ(reader.readLine(line), PipeLineReader::Result::Line);
    EXPECT_EQ(line, "{\"type\":\"config\"}");
    EXPECT_EQ(reader.readLine(line), PipeLineReader::Result::NotYet);
    send("new\"}\r\n\n");
    EXPECT_EQ(reader.readLine(line), PipeLineReader::Result::Line);
    EXPECT_EQ(line, "{\"type\":\"renew\"}\r");
    EXPECT_EQ(reader.readLine(line), PipeLineReader::Result::Line);
    EXPECT_EQ(line, "");
}

TEST_F(PipeLineReaderTest, TheLongestLineIsRead)
{
    PipeLineReader reader(m_read);
    std::thread writer([this] { send(std::string(PipeLineReader::MaxLineBytes, 'x') + "\n"); });
    std::string line;
    PipeLineReader::Result result = PipeLineReader::Result::NotYet;
    while ((result = reader.readLine(line)) == PipeLineReader::Result::NotYet)
        std::this_thread::yield();
    writer.join();
    EXPECT_EQ(result, PipeLineReader::Result::Line);
    EXPECT_EQ(line.size(), PipeLineReader::MaxLineBytes);
}

TEST_F(PipeLineReaderTest, AnOverlongLineFails)
{
    PipeLineReader reader(m_read);
    std::thread writer([this] { send(std::string(PipeLineReader::MaxLineBytes + 1, 'x')); });
    std::string line;
    PipeLineReader::Result result = PipeLineReader::Result::NotYet;
    while ((result = reader.readLine(line)) == PipeLineReader::Result::NotYet)
        std::this_thread::yield();
    writer.join();
    EXPECT_EQ(result, PipeLineReader::Result::Failed);
}

TEST_F(PipeLineReaderTest, AClosedPipeFailsAfterTheLastWholeLine)
{
    PipeLineReader reader(m_read);
    send("last\npartial");
    ::close(m_write);
    m_write = -1;
    std::string line;
    EXPECT_EQ(reader.readLine(line), PipeLineReader::Result::Line);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(reader.readLine(line), PipeLineReader::Result::Failed);
}

} // namespace
