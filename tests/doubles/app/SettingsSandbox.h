#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// Points the per-user and system-wide configuration folders at a temporary
// folder. Qt fixes the settings paths on first use, so the sandbox is made in
// main before the application object exists and lives as long as the tests.
class SettingsSandbox {
public:
    SettingsSandbox()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("xdg"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
        const QString runtime = path(QStringLiteral("runtime"));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qunsetenv("QUORVEL_API_URL");
        qunsetenv("QUORVEL_LANG");
        // The boost asks the session bus for the game-mode daemon: a test gets
        // no bus (the runtime folder above holds none) unless it starts its own.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // A folder below the sandbox, made on first use.
    QString path(const QString& relative) const
    {
        const QString folder = m_root.filePath(relative);
        QDir().mkpath(folder);
        return folder;
    }

    // The native settings file of an organisation and application of the same name.
    QString userSettingsFile(const QString& product = QStringLiteral("Quorvel")) const
    {
        return path(QStringLiteral("config/") + product) + QLatin1Char('/') + product + QLatin1String(".conf");
    }
    QString systemSettingsFile(const QString& product) const
    {
        return path(QStringLiteral("xdg/") + product) + QLatin1Char('/') + product + QLatin1String(".conf");
    }

    // Qt re-reads a settings file only when its size or time changed: every
    // write gets a time of its own so equal sizes cannot hide new contents.
    static bool writeFile(const QString& fileName, const QByteArray& bytes)
    {
        static int writes = 0;
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        const QDateTime stamp = QDateTime::currentDateTimeUtc().addSecs(++writes);
        return file.open(QIODevice::ReadWrite)
            && file.setFileTime(stamp, QFileDevice::FileModificationTime);
    }

    static QByteArray readFile(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Makes the path hold nothing: no file, no folder.
    static void clear(const QString& fileName)
    {
        QFile::remove(fileName);
        QDir(fileName).removeRecursively();
    }

private:
    QTemporaryDir m_root;
};

// QTEST_MAIN with the sandbox made before the application object.
#define QUORVEL_SANDBOXED_TEST_MAIN(TestObject, Application) \
    int main(int argc, char* argv[]) \
    { \
        SettingsSandbox sandbox; \
        Application app(argc, argv); \
        TestObject test(sandbox); \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }
