#pragma once

#include "CurrentUser.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A throw-away home folder for an account, with the application's run folder
// (<home>/.local/share/Quorvel/run, 0700) made in it, removed afterwards. The
// account is this process's real user with the home replaced, so nothing
// touches the real home.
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
