/*
 * Feeds a PipeLineReader through one end of a local socket pair and checks what each readLine()
 * hands back: a line, word that none is complete yet, or failure. The fixture owns both ends; a
 * test writes to one and gives the other to the reader. Two tests follow lines across writes and
 * up to the close of the pipe. A table then probes the length limit from both sides, listing for
 * each input the reads expected in order.
 */
#include "pipe/PipeLineReader.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace sluicer;

namespace {

using Result = PipeLineReader::Result;
constexpr std::size_t Limit = PipeLineReader::MaxLineBytes;

class PipeLineReaderTest : public testing::Test {
protected:
    PipeLineReaderTest()
    {
        // The pair has no SOCK_NONBLOCK, yet a test expects NotYet from an empty socket, so
        // readLine() itself must not wait for bytes.
        int pair[2] = {-1, -1};
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        m_read = pair[0];
        m_write = pair[1];
    }
    ~PipeLineReaderTest() override
    {
        ::close(m_read);
        // A test that closes the writing end early sets m_write to -1, so that the descriptor is
        // not closed twice.
        if (m_write >= 0)
            ::close(m_write);
    }

    // Everything is in the socket before the reader looks: it then reads in
    // whole chunks, the way a fast writer's line arrives.
    void send(const std::string& bytes)
    {
        std::size_t done = 0;
        // write() may take only part of the bytes, so the rest is offered again. Nothing reads
        // meanwhile and the socket blocks when full, so what a test sends must fit in the socket's
        // buffer.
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
    EXPECT_EQ(reader.readLine(line), Result::NotYet);
    // The start of the second line arrives with the first, so the reader has to keep it through
    // the NotYet until the next write completes it. Only the line feed is cut off: the carriage
    // return stays in the text, and a lone line feed gives an empty line.
    send("{\"type\":\"config\"}\n{\"type\":\"re");
    EXPECT_EQ(reader.readLine(line), Result::Line);
    EXPECT_EQ(line, "{\"type\":\"config\"}");
    EXPECT_EQ(reader.readLine(line), Result::NotYet);
    send("new\"}\r\n\n");
    EXPECT_EQ(reader.readLine(line), Result::Line);
    EXPECT_EQ(line, "{\"type\":\"renew\"}\r");
    EXPECT_EQ(reader.readLine(line), Result::Line);
    EXPECT_EQ(line, "");
}

TEST_F(PipeLineReaderTest, AClosedPipeFailsAfterTheLastWholeLine)
{
    PipeLineReader reader(m_read);
    send("last\npartial");
    ::close(m_write);
    m_write = -1;
    std::string line;
    EXPECT_EQ(reader.readLine(line), Result::Line);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(reader.readLine(line), Result::Failed);
}

// ---- the line limit: MaxLineBytes before the line feed -----------------------

struct Read {
    Result result;
    // Read for Result::Line alone, so a failing row can leave it out.
    std::size_t lineSize = 0; // for a line
};

struct LimitCase {
    const char* name;
    std::string bytes;
    std::vector<Read> reads; // what each readLine() gives, in order
};

class PipeLineLimitTest : public PipeLineReaderTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(PipeLineLimitTest, ALineIsMeasuredToItsLineFeed)
{
    send(GetParam().bytes);
    PipeLineReader reader(m_read);
    std::string line;
    for (std::size_t i = 0; i < GetParam().reads.size(); ++i) {
        const Read& expected = GetParam().reads[i];
        // Stops at the first wrong result, because later reads depend on where the earlier ones
        // left the stream.
        ASSERT_EQ(reader.readLine(line), expected.result) << "read " << i;
        if (expected.result == Result::Line) {
            EXPECT_EQ(line.size(), expected.lineSize) << "read " << i;
        }
    }
}

std::string bytes(std::size_t count, std::string_view end = "")
{
    return std::string(count, 'x') + std::string(end);
}

// The line feed is not counted but a carriage return is: Limit - 1 bytes and "\r\n" make a line of
// exactly Limit, while Limit bytes and "\r\n" make Limit + 1 and fail. An overlong line fails with
// or without its line feed, but a short line ahead of it is still delivered.
INSTANTIATE_TEST_SUITE_P(Table, PipeLineLimitTest,
    testing::Values(LimitCase{"TheLongestLine", bytes(Limit, "\n"), {{Result::Line, Limit}}},
        LimitCase{"OneByteOver", bytes(Limit + 1, "\n"), {{Result::Failed}}},
        LimitCase{"AReadChunkOver", bytes(Limit + PipeLineReader::ReadChunk - 1, "\n"), {{Result::Failed}}},
        LimitCase{"OverWithoutALineFeed", bytes(Limit + 1), {{Result::Failed}}},
        LimitCase{"ACarriageReturnCounts", bytes(Limit - 1, "\r\n"), {{Result::Line, Limit}}},
        LimitCase{"ACarriageReturnOver", bytes(Limit, "\r\n"), {{Result::Failed}}},
        LimitCase{"AShortLineBeforeAnOverlongOne", "a\n" + bytes(Limit + 1, "\n"),
            {{Result::Line, 1}, {Result::Failed}}},
        LimitCase{"TwoLongestLines", bytes(Limit, "\n") + bytes(Limit, "\n"),
            {{Result::Line, Limit}, {Result::Line, Limit}}}),
    [](const testing::TestParamInfo<LimitCase>& row) { return row.param.name; });

} // namespace
