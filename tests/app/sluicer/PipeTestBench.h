#pragma once

// What the pipe's tests share: a throw-away home for the run folder, copies
// of the test client in folders of their own, the pipe itself, and client
// processes whose output the tests read.

#include "SpawnedProgram.h"
#include "sluicer/HelperPipe.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>

class PipeClient {
public:
    PipeClient(const QString& program, const QStringList& arguments)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~PipeClient()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Everything the client printed so far.
    QByteArray output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    bool hasEnded() const { return m_process.state() == QProcess::NotRunning; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    QByteArray m_output;
};

class PipeTestBench {
public:
    PipeTestBench()
    {
        m_client = copyClient(m_bin, "sluicer");
        m_pipe.setRunFolder(QString::fromStdString(runFolder().string()));
        m_pipe.setExpectedClientPath(m_client);
    }

    HelperPipe& pipe() { return m_pipe; }
    QString client() const { return m_client; }
    std::filesystem::path home() const { return m_home.path(); }
    std::filesystem::path runFolder() const { return m_home.path() / ".local/share/Quorvel/run"; }

    // The socket file of a pipe name ("\\.\pipe\quorvel-<hex>").
    std::filesystem::path socketOf(const QString& pipeName) const
    {
        return runFolder() / pipeName.section(QLatin1Char('\\'), -1).toStdString();
    }
    QString socketPath() const { return QString::fromStdString(socketOf(m_pipe.name()).string()); }

    // A copy of the test client, runnable by everyone, in a folder of its own.
    static QString copyClient(const TemporaryFolder& folder, const char* name)
    {
        namespace fs = std::filesystem;
        const fs::path path = folder.path() / name;
        fs::copy_file(PIPE_CLIENT, path, fs::copy_options::overwrite_existing);
        fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                | fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                | fs::perms::others_read | fs::perms::others_exec);
        return QString::fromStdString(path.string());
    }

    // Another copy of the client beside the expected one.
    QString copyBesideClient(const char* name) const { return copyClient(m_bin, name); }

    std::unique_ptr<PipeClient> start(const QString& program, const char* mode) const
    {
        return std::make_unique<PipeClient>(program, QStringList{socketPath(), QString::fromLatin1(mode)});
    }
    std::unique_ptr<PipeClient> start(const char* mode) const { return start(m_client, mode); }

    // The expected client run as another account (root only).
    std::unique_ptr<PipeClient> startAs(const char* user, const char* mode) const
    {
        return std::make_unique<PipeClient>(QStringLiteral("/usr/sbin/runuser"),
            QStringList{QStringLiteral("-u"), QString::fromLatin1(user), QStringLiteral("--"), m_client,
                socketPath(), QString::fromLatin1(mode)});
    }

private:
    TemporaryFolder m_home;
    TemporaryFolder m_bin;
    QString m_client;
    HelperPipe m_pipe;
};
