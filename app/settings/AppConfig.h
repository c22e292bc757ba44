#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The user's preferences that several controllers and the window share, the
// service's fixed addresses, the start options and the autostart entry.
//
// Settings are read once here and written through at once, each access on a
// fresh native settings object of organisation and application "Quorvel"
// (INI under $XDG_CONFIG_HOME). Whatever cannot be read takes its default. A
// store file that cannot be opened or parsed is never written over, so Qt's
// rewrite cannot drop what it skipped: changes then last for this run only.
// GUI thread only.
class AppConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl WRITE setApiBaseUrl NOTIFY apiBaseUrlChanged)
    Q_PROPERTY(QString updateManifestUrl READ updateManifestUrl NOTIFY apiBaseUrlChanged)
    Q_PROPERTY(int startPage READ startPage CONSTANT)
    Q_PROPERTY(bool devTools READ devTools CONSTANT)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(bool startHidden MEMBER startHidden CONSTANT)
    Q_PROPERTY(QString closeAction READ closeAction WRITE setCloseAction NOTIFY closeActionChanged)
    Q_PROPERTY(bool startWithWindows READ startWithWindows WRITE setStartWithWindows NOTIFY startWithWindowsChanged)
    Q_PROPERTY(bool autoUpdateCheck READ autoUpdateCheck WRITE setAutoUpdateCheck NOTIFY autoUpdateCheckChanged)
    Q_PROPERTY(bool multipath READ multipath WRITE setMultipath NOTIFY multipathChanged)
    Q_PROPERTY(bool reconnectGame READ reconnectGame WRITE setReconnectGame NOTIFY reconnectGameChanged)
    Q_PROPERTY(bool autoRoute READ autoRoute WRITE setAutoRoute NOTIFY autoRouteChanged)
    Q_PROPERTY(int manualRouteId READ manualRouteId WRITE setManualRouteId NOTIFY manualRouteIdChanged)

public:
    explicit AppConfig(QObject* parent = nullptr);
    // autostartFolder: where the autostart entries live; tests pass a folder of their own.
    explicit AppConfig(const QString& autostartFolder, QObject* parent = nullptr);

    // The autostart command: the program's own path in quotes, then --minimized.
    static QString autostartCommand();
    // The autostart entry's name, also the settings organisation and application.
    static QString productName();
    // Whether a settings file may be written: absent, or readable and free of
    // syntax errors. Checked on a private copy, because Qt keeps each parsed
    // settings file per process and reports a parse error only to the first
    // reader after the file changed.
    static bool isSettingsFileIntact(const QString& fileName);

    QString apiBaseUrl() const { return m_apiBaseUrl; }
    // The address is fixed for the run: writing it does nothing.
    void setApiBaseUrl(const QString& url);
    QString updateManifestUrl() const;
    int startPage() const { return m_startPage; }
    bool devTools() const { return false; }
    QString websiteUrl() const;

    // Written once by the entry function from the command line, before the window exists.
    bool startHidden = false;
    // Whether Qt's argument list asks to start hidden: the exact, case-sensitive
    // word "--minimized" anywhere in it (the autostart command gives it).
    static bool startsHidden(const QStringList& qtArguments);

    // "ask", "tray" or "quit".
    QString closeAction() const { return m_closeAction; }
    void setCloseAction(const QString& action);
    // Read live from the autostart entry: true only when it holds exactly autostartCommand().
    bool startWithWindows() const;
    void setStartWithWindows(bool on);
    bool autoUpdateCheck() const { return m_autoUpdateCheck; }
    void setAutoUpdateCheck(bool on);
    bool multipath() const { return m_multipath; }
    void setMultipath(bool on);
    bool reconnectGame() const { return m_reconnectGame; }
    void setReconnectGame(bool on);
    bool autoRoute() const { return m_autoRoute; }
    void setAutoRoute(bool on);
    // -1: no route chosen by hand.
    int manualRouteId() const { return m_manualRouteId; }
    void setManualRouteId(int id);

signals:
    // Never emitted: the address does not change during a run.
    void apiBaseUrlChanged();
    void closeActionChanged();
    void startWithWindowsChanged();
    void autoUpdateCheckChanged();
    void multipathChanged();
    void reconnectGameChanged();
    void autoRouteChanged();
    void manualRouteIdChanged();

public:
    // https with a host, or http to a loopback host; never a user, password, query or fragment.
    Q_INVOKABLE bool isValidApiUrl(const QString& url) const;
    Q_INVOKABLE QString defaultApiBaseUrl() const;
    Q_INVOKABLE void resetApiBaseUrl() {}

private:
    void load();
    void applyApiUrlOverride();
    void writeSetting(const QString& key, const QVariant& value);
    void setFlag(bool& member, bool value, const QString& key, void (AppConfig::*changed)());

    QString m_autostartFolder;
    QString m_apiBaseUrl;
    int m_startPage = 0;
    QString m_closeAction = QStringLiteral("ask");
    bool m_autoUpdateCheck = true;
    bool m_multipath = true;
    bool m_reconnectGame = true;
    bool m_autoRoute = true;
    int m_manualRouteId = -1;
};
