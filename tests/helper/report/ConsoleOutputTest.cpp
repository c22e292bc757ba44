#include "report/ConsoleOutput.h"

#include "base/UniqueFd.h"
#include "StalledPipe.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using platform::UniqueFd;
using sluicer::ConsoleOutput;

UniqueFd devNull()
{
    return UniqueFd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
}

// Standard error is a pipe to the application, which may stop reading it.
TEST(ConsoleOutputTest, PacketPathWarningsNeverWaitForAStalledReaderAndAreCountedWhenDropped)
{
    StalledPipe standardError;
    ASSERT_TRUE(standardError.isValid());
    const UniqueFd null = devNull();
    ConsoleOutput output(standardError.writeFd(), null.get());
    constexpr std::uint64_t Warnings = 50;

    EXPECT_TRUE(standardError.finishesUnread([&] {
        for (std::uint64_t i = 0; i < Warnings; ++i)
            output.packetPathWarning("WARN inject inbound falhou code=", 105);
    }));
    EXPECT_EQ(output.droppedWarnings(), Warnings);

    // Read again, the pipe takes warnings whole, and the ordinary lines as before.
    standardError.drain();
    output.packetPathWarning("WARN tcp return inject falhou code=", 1);
    output.errorLine("pipe do app fechado");
    output.packetPathWarning("WARN tcp redirect inject falhou code=", 22);
    EXPECT_EQ(standardError.drain(),
        "WARN tcp return inject falhou code=1\npipe do app fechado\nWARN tcp redirect inject falhou code=22\n");
    EXPECT_EQ(output.droppedWarnings(), Warnings);
}

// A warning goes out in one write or not at all: one longer than a pipe takes
// whole is dropped, never cut.
TEST(ConsoleOutputTest, AWarningLongerThanAWholeWriteIsDroppedNotCut)
{
    struct Case {
        std::size_t textSize;
        int code;
        bool isWritten;
    };
    const Case cases[] = {
        {PIPE_BUF - 2, 7, true}, // with its code and line feed, exactly PIPE_BUF
        {PIPE_BUF - 2, 10, false},
        {PIPE_BUF - 1, 7, false},
        {PIPE_BUF, 7, false},
        {PIPE_BUF * 2, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textSize);
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        const UniqueFd readEnd(fds[0]);
        const UniqueFd writeEnd(fds[1]);
        ConsoleOutput output(writeEnd.get(), writeEnd.get());
        const std::string text(c.textSize, 'w');

        output.packetPathWarning(text, c.code);

        std::string received(PIPE_BUF * 4, '\0');
        const ssize_t got = ::read(readEnd.get(), received.data(), received.size());
        received.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        EXPECT_EQ(received, c.isWritten ? text + std::to_string(c.code) + "\n" : "");
        EXPECT_EQ(output.droppedWarnings(), c.isWritten ? 0u : 1u);
    }
}

} // namespace
