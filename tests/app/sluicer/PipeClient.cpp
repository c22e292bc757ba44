// A client of the application's pipe, for the pipe's tests: it connects to
// the socket file given as its first argument and, by its second:
//   read   prints "connected", every byte it receives as it comes, and
//          "eof" when the server ends the stream
//   stall  prints "connected" and never reads; it ends when its standard
//          input closes
//   quit   connects and ends at once
// Prints "refused <errno>" when it cannot connect.
#include "UnixSocketClient.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void readUntilEnd(int fd)
{
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        std::fwrite(buffer, 1, static_cast<std::size_t>(got), stdout);
        std::fflush(stdout);
    }
    say("eof\n");
}

void waitForInputEnd()
{
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string mode = argv[2];
    const int fd = connectUnixSocket(argv[1]);
    if (fd < 0) {
        std::printf("refused %d\n", errno);
        return 1;
    }
    if (mode == "quit")
        return 0;
    say("connected\n");
    if (mode == "stall")
        waitForInputEnd();
    else
        readUntilEnd(fd);
    ::close(fd);
    return 0;
}
