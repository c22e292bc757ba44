#pragma once

#include <QProcessEnvironment>
#include <QString>

// What a window started on the route lab's game host needs whatever it does
// there: the lab's service, a home of its own (the saved session and
// settings), an instance suffix of its own, no image fetched from a public
// host, a display when there is one, and the language left to the caller.
inline QProcessEnvironment labWindowEnvironment(const QString& serviceUrl, const QString& home, const QString& suffix)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_API_URL"), serviceUrl);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("QUORVEL_HARNESS_SUFFIX"), suffix);
    // The catalogue's covers live on a public host.
    environment.insert(QStringLiteral("QUORVEL_LOOPBACK_ONLY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        qEnvironmentVariableIsEmpty("DISPLAY") ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QUORVEL_LANG"));
    return environment;
}
