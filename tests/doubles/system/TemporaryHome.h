#pragma once

#include "base/CurrentUser.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A throw-away home folder, with the application's run folder
// (<home>/.local/share/Quorvel/run, 0700) made in it, removed afterwards, so
// nothing touches the real home. The account is this process's real user with
// the home replaced.
class TemporaryHome {
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-home-XXXXXX").string();
        m_home = ::mkdtemp(pattern.data());
        m_account.uid = ::getuid();
        m_account.gid = ::getgid();
        m_account.name = "tester";
        m_account.home = m_home;
        std::filesystem::create_directories(runFolder());
        ::chmod(runFolder().c_str(), 0700);
    }
    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const platform::UserAccount& account() const { return m_account; }
    std::string home() const { return m_home; }
    std::string productFolder() const { return m_home + "/.local/share/Quorvel"; }
    std::string runFolder() const { return productFolder() + "/run"; }

    // A file in the run folder holding `content`; its full path.
    std::string makeRunFile(const std::string& name, const std::string& content = "STARTING") const
    {
        const std::string path = runFolder() + "/" + name;
        writeFile(path, content);
        return path;
    }

    // The application's side of the pipe: a listening socket named quorvel-<hex>
    // in the run folder, as sluicer expects it; -1 when it cannot be made.
    int listenOnPipe(const std::string& hex) const
    {
        const std::string path = runFolder() + "/quorvel-" + hex;
        sockaddr_un address{};
        if (path.size() >= sizeof address.sun_path)
            return -1;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static void writeFile(const std::string& path, const std::string& content)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return;
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }

    static std::string readFile(const std::string& path)
    {
        std::string content;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return content;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            content.append(buffer, got);
        std::fclose(file);
        return content;
    }

private:
    std::string m_home;
    platform::UserAccount m_account;
};
