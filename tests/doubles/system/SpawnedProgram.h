#pragma once

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// A private folder below the system's temporary folder, removed with its content.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }

    bool isValid() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A copy of a system program under a name of the test's choosing (a copy, not a
// link, so the process's executable really carries that name), started with a
// chosen argument list (argv[0] included, as Wine rewrites it) and ended when
// the object goes.
class SpawnedProgram {
public:
    // Copies `original` to `folder`/`name` and starts it with `arguments`;
    // `environment` entries are "NAME=value", empty for this process's own.
    SpawnedProgram(const std::filesystem::path& original, const std::filesystem::path& folder,
                   const std::string& name, std::vector<std::string> arguments,
                   const std::vector<std::string>& environment = {})
        : m_path(folder / name)
    {
        std::error_code error;
        if (!std::filesystem::copy_file(original, m_path, std::filesystem::copy_options::overwrite_existing, error))
            return;
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> envCopy = environment;
        std::vector<char*> envp;
        for (std::string& item : envCopy)
            envp.push_back(item.data());
        envp.push_back(nullptr);
        // glibc's posix_spawn returns once the child is inside exec: /proc
        // already shows the copy as its executable, but its argument list
        // appears a moment later, when the new program's stack is laid out.
        pid_t child = 0;
        if (::posix_spawn(&child, m_path.c_str(), nullptr, nullptr, argv.data(),
                          environment.empty() ? environ : envp.data())
            == 0) {
            m_pid = child;
            awaitArguments();
        }
    }
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;
    ~SpawnedProgram() { stop(); }

    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const std::filesystem::path& path() const { return m_path; }

    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = 0;
    }

private:
    // Until the child's argument list can be read (at most a second).
    void awaitArguments() const
    {
        const std::string cmdline = "/proc/" + std::to_string(m_pid) + "/cmdline";
        for (int attempt = 0; attempt < 1000; ++attempt) {
            std::ifstream file(cmdline, std::ios::binary);
            if (file.get() != std::char_traits<char>::eof())
                return;
            ::usleep(1000);
        }
    }

    std::filesystem::path m_path;
    pid_t m_pid = 0;
};
