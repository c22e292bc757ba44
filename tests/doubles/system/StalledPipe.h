#pragma once

// A pipe whose reader has stopped reading, filled to the brim, as standard
// error is when the application no longer reads it: a blocking write waits
// until the test reads the pipe again.

#include "base/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <unistd.h>

class StalledPipe {
public:
    StalledPipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_read.reset(fds[0]);
        m_write.reset(fds[1]);
        // Filled through the write end made non-blocking for the while, then
        // left blocking, as a program's standard error is.
        const int flags = ::fcntl(fds[1], F_GETFL);
        ::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
        const std::string chunk(4096, 'x');
        for (std::size_t size : {chunk.size(), std::size_t{1}}) {
            while (::write(fds[1], chunk.data(), size) > 0) {
            }
        }
        m_isFull = errno == EAGAIN;
        ::fcntl(fds[1], F_SETFL, flags);
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    }

    bool isValid() const { return m_write.isValid() && m_isFull; }
    int writeFd() const { return m_write.get(); }

    // Everything the pipe holds, which leaves it empty.
    std::string drain()
    {
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_read.get(), buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

    // Runs `work` on a thread of its own; false when it waited for the reader.
    // Such work is freed, after a safety time, by reading the pipe until it
    // has finished, so that a failing test ends instead of hanging.
    bool finishesUnread(std::function<void()> work)
    {
        std::future<void> done = std::async(std::launch::async, std::move(work));
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            return true;
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            drain();
        return false;
    }

private:
    platform::UniqueFd m_read;
    platform::UniqueFd m_write;
    bool m_isFull = false;
};
