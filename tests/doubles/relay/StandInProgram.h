#pragma once

// The relay stand-in as a program, for the tests of its command interface:
// started with arguments, fed lines on standard input, read line by line on
// standard output; closing its input ends it.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class StandInProgram {
public:
    explicit StandInProgram(std::vector<std::string> arguments)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv{const_cast<char*>(RELAY_STANDIN_EXECUTABLE)};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        m_child = ::fork();
        if (m_child == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::execv(RELAY_STANDIN_EXECUTABLE, argv.data());
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_input = toChild[1];
        m_output = ::fdopen(fromChild[0], "r");
    }
    ~StandInProgram()
    {
        if (m_input >= 0)
            finish();
        if (m_output)
            std::fclose(m_output);
    }
    StandInProgram(const StandInProgram&) = delete;
    StandInProgram& operator=(const StandInProgram&) = delete;

    void say(const std::string& lines) { (void)::write(m_input, lines.data(), lines.size()); }
    // The next line with its newline; empty at the end of the output.
    std::string nextLine()
    {
        char line[512] = {};
        return m_output && std::fgets(line, sizeof line, m_output) != nullptr ? std::string(line) : std::string();
    }
    // Closes the program's input and waits for it; true when it exited with 0.
    bool finish()
    {
        ::close(m_input);
        m_input = -1;
        int status = 0;
        return m_child > 0 && ::waitpid(m_child, &status, 0) == m_child && WIFEXITED(status)
            && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_child = -1;
    int m_input = -1;
    FILE* m_output = nullptr;
};
