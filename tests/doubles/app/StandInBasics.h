#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

// What the application's stand-in programs of the end-to-end tests share:
// lines for the test on standard output, the account's own home, whole files.
namespace standin {

inline void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Settings and data below a folder of the account's own, so nothing of the
// caller's environment is read or written.
inline void useOwnHome()
{
    const passwd* user = ::getpwuid(::getuid());
    const QByteArray home = user ? QByteArray(user->pw_dir) : QByteArray("/nonexistent");
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace standin
