#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sluicer {

// Splits the application's pipe into lines. One reader at a time by contract
// (the main thread until the pipe watcher starts, then the watcher), so no
// lock. Bytes taken out of the buffer are overwritten with zeros: lines carry
// session keys.
class PipeLineReader {
public:
    // The longest line, counted without its line feed.
    static constexpr std::size_t MaxLineBytes = 65536;
    static constexpr std::size_t ReadChunk = 4096;

    enum class Result { Line, NotYet, Failed };

    // fd: a non-blocking stream socket.
    explicit PipeLineReader(int fd);
    ~PipeLineReader();
    PipeLineReader(const PipeLineReader&) = delete;
    PipeLineReader& operator=(const PipeLineReader&) = delete;

    int fd() const { return m_fd; }

    // Line: the next line without its line feed is in `line` (whose former
    // content is wiped first). NotYet: no whole line has arrived. Failed: the
    // pipe broke or closed, or more than MaxLineBytes came before a line feed.
    Result readLine(std::string& line);

private:
    // Where the next line ends: the first line feed's index, or m_used when
    // none has arrived yet.
    std::size_t lineEnd() const;
    void takeLine(std::size_t end, std::string& line);
    void consume(std::size_t count);

    int m_fd;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

} // namespace sluicer
