// libFuzzer target: the pipe's line reader, sluicer's JSON reader and both
// pipe-message readers on arbitrary bytes. They must refuse or accept, never
// crash, hang or leak; the line reader must hand back exactly the bytes
// written, split at each line feed, until a line grows past its limit.
#include "pipe/ConfigMessage.h"
#include "pipe/JsonReader.h"
#include "pipe/PipeLineReader.h"
#include "pipe/RenewMessage.h"

#include "base/UniqueFd.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void parseLine(std::string_view line)
{
    sluicer::JsonValue document;
    sluicer::JsonReader::parseDocument(line, document);
    document.wipe();
    sluicer::parseConfigMessage(line);
    sluicer::parseRenewMessage(line);
}

// Writes `bytes` into a pipe in pieces, reading lines as they come, and checks
// them against the bytes themselves.
void readLines(std::string_view bytes)
{
    int ends[2];
    require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) == 0);
    // The reader borrows its descriptor.
    const platform::UniqueFd readEnd(ends[0]);
    const platform::UniqueFd writer(ends[1]);
    sluicer::PipeLineReader reader(readEnd.get());
    std::size_t written = 0;
    std::size_t expectedStart = 0;
    std::string line;
    for (;;) {
        if (written < bytes.size()) {
            const ssize_t n = ::send(writer.get(), bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
            require(n > 0 || errno == EAGAIN);
            if (n > 0)
                written += static_cast<std::size_t>(n);
        }
        const auto result = reader.readLine(line);
        if (result == sluicer::PipeLineReader::Result::Failed) {
            const std::size_t feed = bytes.find('\n', expectedStart);
            const std::size_t end = feed == std::string_view::npos ? bytes.size() : feed;
            require(end - expectedStart > sluicer::PipeLineReader::MaxLineBytes);
            return;
        }
        if (result == sluicer::PipeLineReader::Result::NotYet) {
            if (written < bytes.size())
                continue;
            // Everything is in: what is left holds no line feed and fits.
            require(bytes.find('\n', expectedStart) == std::string_view::npos);
            require(bytes.size() - expectedStart <= sluicer::PipeLineReader::MaxLineBytes);
            return;
        }
        const std::size_t feed = bytes.find('\n', expectedStart);
        require(feed != std::string_view::npos && line == bytes.substr(expectedStart, feed - expectedStart));
        parseLine(line);
        expectedStart = feed + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    parseLine(bytes);
    readLines(bytes);
    return 0;
}
