// Stands in for sluicer in the application's tests. A copy of it is put where
// the application looks for sluicer; beside the copy (its own path, from
// /proc/self/exe, plus a suffix):
//   .script  what to do, one command a line (read; optional)
//   .args    the arguments it got, each ended by a NUL byte (written)
//   .config  the first line the pipe carried (written)
//   .pipe    every later line of the pipe (appended as they come)
//   .log     "pid <n>" at start and "end <why>" at the end (appended)
//
// Started with --stats-file it behaves as after the elevation prompt (words
// go to the status file, statistics to the stats file); without, as a direct
// start (words and statistics on standard output). Like sluicer it opens both
// run files once, at its start, and reads and writes them through those
// descriptors to the end, so a file the application removes meanwhile still
// carries "STOP" to it.
//
// It first connects to the pipe named by --pipe (the socket file of that name
// beside --status-file) and reads the config line; without one it reports
// ERR_CONFIG and ends with 2. Then the script runs. Commands:
//   say WORD        READY, READY_UDP_ONLY, ERR_..., STOPPED: output or status file
//   stat WORDS      "STAT WORDS": output or stats file
//   print TEXT      TEXT and a line feed on standard output
//   chunk TEXT      TEXT on standard output, no line feed
//   long N          a line of N bytes on standard output
//   status-hex HEX  these bytes as the status file
//   stats-big N     a stats file of N bytes that looks like a statistics line
//   sleep MS        wait (stop requests still count)
//   ticks MS        a new statistics line every MS until stopped
//   ignore-term     SIGTERM does nothing
//   ignore-end      neither a closed pipe nor "STOP" ends it
//   close-pipe      closes its end of the pipe, the application's next write fails
//   exit CODE       end now with CODE
// When a file "<own path>.impostor" exists it runs that instead, with the same
// arguments: a program the pipe must refuse.
// Without a script: say READY, then ticks 200. At the end of a script it waits
// to be stopped: SIGTERM, the pipe closing or "STOP" end it with 0 (writing
// STOPPED to the status file after the prompt).
#include "UnixSocketClient.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_terminated = 0;

void onTerminate(int)
{
    g_terminated = 1;
}

struct Run {
    std::string self;
    std::string pipeName;
    std::string statusFile;
    std::string statsFile;
    int statusFd = -1;
    int statsFd = -1;
    int pipe = -1;
    bool ignoreTerm = false;
    bool ignoreEnd = false;
    unsigned tick = 0;

    bool viaElevation() const { return !statsFile.empty(); }
};

std::string selfPath()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

void writeFile(const std::string& path, const std::string& bytes, bool append = false)
{
    if (FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

int openRunFile(const std::string& path)
{
    return path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

// In place, as sluicer does, so the application's checks of the file hold.
void rewrite(int fd, const std::string& bytes)
{
    if (fd < 0)
        return;
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, bytes.data(), bytes.size(), 0) < 0)
        std::perror("pwrite");
}

std::string readRunFile(int fd)
{
    char buffer[256];
    const ssize_t got = fd < 0 ? -1 : ::pread(fd, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

void log(const Run& run, const std::string& line)
{
    writeFile(run.self + ".log", line + "\n", true);
}

void out(const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void say(const Run& run, const std::string& word)
{
    log(run, "say " + word);
    if (run.viaElevation())
        rewrite(run.statusFd, word);
    else
        out(word + "\n");
}

void stat(const Run& run, const std::string& words)
{
    const std::string line = "STAT " + words + "\n";
    if (run.viaElevation())
        rewrite(run.statsFd, line);
    else
        out(line);
}

[[noreturn]] void end(const Run& run, const std::string& why, int code)
{
    if (run.viaElevation() && why != "exit")
        rewrite(run.statusFd, "STOPPED");
    log(run, "end " + why);
    std::exit(code);
}

std::string socketPath(const Run& run)
{
    const std::size_t slash = run.statusFile.rfind('/');
    const std::size_t backslash = run.pipeName.rfind('\\');
    if (slash == std::string::npos || backslash == std::string::npos)
        return {};
    return run.statusFile.substr(0, slash + 1) + run.pipeName.substr(backslash + 1);
}

// Reads up to and with the first line feed, for at most five seconds.
std::string readConfigLine(int fd)
{
    std::string line;
    for (int waited = 0; waited < 5000 && line.find('\n') == std::string::npos;) {
        pollfd ready { fd, POLLIN, 0 };
        if (::poll(&ready, 1, 50) <= 0) {
            waited += 50;
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_PEEK);
        if (got <= 0)
            break;
        const std::string peeked(buffer, static_cast<std::size_t>(got));
        const std::size_t lineFeed = peeked.find('\n');
        const std::size_t take = lineFeed == std::string::npos ? peeked.size() : lineFeed + 1;
        line += peeked.substr(0, take);
        if (::recv(fd, buffer, take, 0) != static_cast<ssize_t>(take))
            break;
    }
    return line;
}

// Pipe lines after the config, and the ways sluicer is asked to end.
void checkStop(Run& run)
{
    if (g_terminated && !run.ignoreTerm)
        end(run, "term", 0);
    g_terminated = 0;
    const std::string status = run.viaElevation() ? readRunFile(run.statusFd) : std::string();
    if (!run.ignoreEnd && status.rfind("STOP", 0) == 0 && status.rfind("STOPPED", 0) != 0) {
        end(run, "stop", 0);
    }
    if (run.pipe >= 0) {
        pollfd ready { run.pipe, POLLIN, 0 };
        if (::poll(&ready, 1, 0) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(run.pipe, buffer, sizeof buffer);
            if (got > 0) {
                writeFile(run.self + ".pipe", std::string(buffer, static_cast<std::size_t>(got)), true);
            } else if (!run.ignoreEnd) {
                end(run, "pipe", 0);
            } else {
                ::close(run.pipe);
                run.pipe = -1;
            }
        }
    }
}

void sleepFor(Run& run, long ms)
{
    for (long left = ms; left > 0; left -= 20) {
        checkStop(run);
        const timespec slice { 0, (left < 20 ? left : 20) * 1000000L };
        ::nanosleep(&slice, nullptr);
    }
    checkStop(run);
}

std::string hexBytes(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

void runCommand(Run& run, const std::string& command, const std::string& rest)
{
    if (command == "say") {
        say(run, rest);
    } else if (command == "stat") {
        stat(run, rest);
    } else if (command == "print") {
        out(rest + "\n");
    } else if (command == "chunk") {
        out(rest);
    } else if (command == "long") {
        out(std::string(std::strtoul(rest.c_str(), nullptr, 10), 'x') + "\n");
    } else if (command == "status-hex") {
        rewrite(run.statusFd, hexBytes(rest));
    } else if (command == "stats-big") {
        std::string bytes = "STAT packets=1 ";
        bytes.resize(std::strtoul(rest.c_str(), nullptr, 10) - 1, 'x');
        rewrite(run.statsFd, bytes + "\n");
    } else if (command == "sleep") {
        sleepFor(run, std::atol(rest.c_str()));
    } else if (command == "ticks") {
        for (;;) {
            stat(run, "packets=" + std::to_string(run.tick * 10) + " paths=1 qos=off server=- tick="
                    + std::to_string(run.tick));
            ++run.tick;
            sleepFor(run, std::atol(rest.c_str()));
        }
    } else if (command == "ignore-term") {
        run.ignoreTerm = true;
    } else if (command == "ignore-end") {
        run.ignoreEnd = true;
    } else if (command == "close-pipe") {
        ::close(run.pipe);
        run.pipe = -1;
        log(run, "pipe closed");
    } else if (command == "exit") {
        end(run, "exit", std::atoi(rest.c_str()));
    }
}

std::vector<std::string> script(const Run& run)
{
    std::vector<std::string> lines;
    std::ifstream file(run.self + ".script");
    if (!file)
        return { "say READY", "ticks 200" };
    for (std::string line; std::getline(file, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

void takeArguments(Run& run, int argc, char** argv)
{
    std::string recorded;
    for (int i = 1; i < argc; ++i) {
        recorded.append(argv[i], std::strlen(argv[i]) + 1);
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--pipe")
            run.pipeName = value;
        else if (option == "--status-file")
            run.statusFile = value;
        else if (option == "--stats-file")
            run.statsFile = value;
    }
    writeFile(run.self + ".args", recorded);
}

} // namespace

int main(int argc, char** argv)
{
    struct sigaction action {};
    action.sa_handler = onTerminate;
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    Run run;
    run.self = selfPath();
    const std::string impostor = run.self + ".impostor";
    if (::access(impostor.c_str(), X_OK) == 0)
        ::execv(impostor.c_str(), argv);
    takeArguments(run, argc, argv);
    run.statusFd = openRunFile(run.statusFile);
    run.statsFd = openRunFile(run.statsFile);
    log(run, "pid " + std::to_string(::getpid()));

    run.pipe = connectUnixSocket(socketPath(run));
    const std::string config = run.pipe >= 0 ? readConfigLine(run.pipe) : std::string();
    writeFile(run.self + ".config", config);
    if (config.rfind("{\"type\":\"config\"", 0) != 0 || config.back() != '\n') {
        say(run, "ERR_CONFIG");
        end(run, "exit", 2);
    }
    for (const std::string& line : script(run)) {
        const std::size_t blank = line.find(' ');
        runCommand(run, line.substr(0, blank), blank == std::string::npos ? std::string() : line.substr(blank + 1));
    }
    for (;;)
        sleepFor(run, 1000);
}
