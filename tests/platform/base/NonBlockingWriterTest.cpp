/*
 * Checks that a writer given a descriptor either puts a whole record into it or says at once why
 * not: Whole, NoRoom or Failed. The first test runs one record through pipes, sockets and a file,
 * each wrapped as a Stream that pairs the end to write to with a way to read back what arrived.
 * The others take a full pipe and descriptors that cannot accept records.
 */
#include "base/NonBlockingWriter.h"

#include "StalledPipe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using platform::NonBlockingWriter;
using platform::UniqueFd;
using Written = NonBlockingWriter::Written;

constexpr std::string_view Record = "WARN inject inbound falhou code=105\n";

// A descriptor to write to, and what its other end has received so far.
struct Stream {
    // Owned here and only lent to the writer, so the Stream must outlive the writer made from it.
    UniqueFd writeEnd;
    std::function<std::string()> received;
};

// What a non-blocking descriptor holds now.
std::string readAll(int fd)
{
    // Ends on end of file or on any error, EAGAIN from an emptied descriptor included. On a
    // datagram socket each read takes one record, which fits the buffer and so is not cut.
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// Only the read end is made non-blocking, so that readAll stops when the pipe is empty although
// the write end is still open. A failed pipe2 gives a Stream whose descriptor the test finds
// invalid.
Stream pipeStream()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    // std::function needs a copyable callable, so the owning descriptor is held through a shared
    // pointer, which also keeps the read end open as long as the Stream.
    auto readEnd = std::make_shared<UniqueFd>(fds[0]);
    return {UniqueFd(fds[1]), [readEnd] { return readAll(readEnd->get()); }};
}

Stream socketStream(int type)
{
    int fds[2];
    if (::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds) != 0)
        return {};
    auto readEnd = std::make_shared<UniqueFd>(fds[1]);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    return {UniqueFd(fds[0]), [readEnd] { return readAll(readEnd->get()); }};
}

// An unnamed file that vanishes with its descriptor. Reading uses pread at offset 0, which leaves
// the file position where the writer's next record belongs.
Stream fileStream()
{
    UniqueFd file(::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    // Taken before the move empties `file`; the lambda's copy is valid only while the Stream holds
    // the descriptor.
    const int fd = file.get();
    return {std::move(file), [fd] {
                std::string text(256, '\0');
                const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
                text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
                return text;
            }};
}

TEST(NonBlockingWriterTest, ARecordGoesWholeToEveryKindOfStreamWithRoom)
{
    struct Case {
        const char* name;
        std::function<Stream()> make;
    };
    const Case cases[] = {
        {"pipe", pipeStream},
        {"stream socket", [] { return socketStream(SOCK_STREAM); }},
        {"datagram socket", [] { return socketStream(SOCK_DGRAM); }},
        {"regular file", fileStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stream stream = c.make();
        ASSERT_TRUE(stream.writeEnd.isValid());
        const NonBlockingWriter writer(stream.writeEnd.get());
        EXPECT_EQ(writer.write(Record), Written::Whole);
        EXPECT_EQ(writer.write(Record), Written::Whole);
        EXPECT_EQ(stream.received(), std::string(Record) + std::string(Record));
    }
    const UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    EXPECT_EQ(NonBlockingWriter(null.get()).write(Record), Written::Whole);
}

// The pipe's own description, which the blocking writers use, stays blocking:
// the writer has one of its own.
TEST(NonBlockingWriterTest, AFullPipeTakesNothingAndItsBlockingWritersStayBlocking)
{
    StalledPipe pipe;
    ASSERT_TRUE(pipe.isValid());
    const NonBlockingWriter writer(pipe.writeFd());

    EXPECT_TRUE(pipe.finishesUnread([&] { EXPECT_EQ(writer.write(Record), Written::NoRoom); }));
    EXPECT_EQ(::fcntl(pipe.writeFd(), F_GETFL) & O_NONBLOCK, 0);

    pipe.drain();
    // The same writer must serve again once there is room, so a refusal is not remembered.
    EXPECT_EQ(writer.write(Record), Written::Whole);
    EXPECT_EQ(pipe.drain(), Record);
}

TEST(NonBlockingWriterTest, WhatCannotTakeRecordsFailsAtOnce)
{
    // As sluicer does, so that a pipe without a reader answers EPIPE.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const UniqueFd writeEnd(fds[1]);
    ::close(fds[0]);
    // Opened for reading only, since the kernel refuses to open a folder for writing; a write to
    // it then fails.
    const UniqueFd folder(::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct Case {
        const char* name;
        int fd;
    };
    const Case cases[] = {
        {"pipe without a reader", writeEnd.get()},
        {"folder", folder.get()},
        {"no descriptor", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NonBlockingWriter(c.fd).write(Record), Written::Failed);
    }
    std::signal(SIGPIPE, previous);
}

} // namespace
