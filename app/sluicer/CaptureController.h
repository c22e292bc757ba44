#pragma once

#include "common/AppClock.h"
#include "common/TranslatableText.h"
#include "settings/ProgramLayout.h"
#include "sluicer/HelperPipe.h"
#include "tickets/TunnelRequest.h"
#include "tickets/TunnelTicket.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AdminPromptCheck;
class GameTcpProxy;
class HelperOutputLines;
class HelperRunWatch;
class QProcess;
class QTimer;

// Where CaptureController finds sluicer and how it starts it. The defaults
// are the installed program's; tests point them at a folder of their own, a
// recording launcher and a throw-away home.
struct CaptureSettings {
    // The installed program's folder of sluicer and its launcher: the only
    // place they are taken from, and only while the administrator alone can
    // change them (platform AdministeredFile). Empty in a development build,
    // which searches applicationFolder instead.
    QString administeredFolder = ProgramLayout::privateFolder();
    // Who must own that folder, its two programs and every folder above it,
    // and where that walk ends; tests stop at a folder of their own.
    unsigned administratorUid = 0;
    QString administeredWalkEnd = QStringLiteral("/");
    // The folder searched for "bin/sluicer", then "sluicer"; empty means the
    // application's own folder.
    QString applicationFolder;
    // The elevation tool and its leading arguments; the launcher beside
    // sluicer and sluicer's arguments follow, each as its own argument.
    QStringList elevationCommand{QStringLiteral("/usr/bin/pkexec")};
    // The bus polkit and logind are asked on whether the tool can show its
    // prompt; empty: the system bus.
    QString adminPromptBus;
    // The launcher's file name, looked for in sluicer's folder.
    QString launcherName = QStringLiteral("sluicer-launch");
    // Whether this process counts as elevated (direct start); default: the
    // effective user is root.
    std::function<bool()> isElevated;
    // Whether the capture layer's prerequisites are there; default: the
    // divert layer's check.
    std::function<bool()> isDriverAvailable;
    // The folder of the run files and the pipe; empty: <data home>/Quorvel/run.
    QString runFolder;
    // The local TCP proxy's listen port and sluicer's query port.
    int proxyPort = 51821;
    int queryPort = 51822;
    // How long a start waits for READY, through elevation and direct.
    int elevatedReadyMs = 60000;
    int directReadyMs = 8000;
};

// Starts, watches and stops sluicer for one tunnel request at a time: checks
// that sluicer and its capture layer are there, starts the local TCP proxy
// when the game has TCP ranges, writes the run files, opens the pipe that
// carries the configuration and launches sluicer, through the elevation
// prompt or directly when this process is root. Then it follows sluicer's
// status and statistics until the session stops or sluicer is lost.
//
// Only the current start counts: READY, statistics and exits of a sluicer
// that is no longer current are ignored, so a late READY after a failed start
// never turns the tunnel on. GUI thread only.
class CaptureController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY errorChanged)
    Q_PROPERTY(QVariantMap stats READ stats NOTIFY statsChanged)
    Q_PROPERTY(bool helperAvailable READ helperAvailable NOTIFY helperChanged)
    Q_PROPERTY(QString helperPath READ helperPath NOTIFY helperChanged)
    // Where sluicer is looked for, and why the one found is refused (the
    // route's error line for it); empty when it is trusted or missing.
    Q_PROPERTY(QString helperSought READ helperSought NOTIFY helperChanged)
    Q_PROPERTY(QString helperRefusal READ helperRefusal NOTIFY helperChanged)
    // Whether a start through the elevation tool can show its prompt: "elevated"
    // (none is needed) or one of AdminPromptCheck's words; "noAgent" once the
    // tool said it found no authentication agent, until a later start shows
    // a prompt.
    Q_PROPERTY(QString adminPrompt READ adminPrompt NOTIFY adminPromptChanged)
    Q_PROPERTY(bool driverAvailable READ driverAvailable NOTIFY helperChanged)
    Q_PROPERTY(bool elevated READ isElevated NOTIFY elevatedChanged)
    Q_PROPERTY(int pathCount READ pathCount NOTIFY pathCountChanged)
    Q_PROPERTY(QString gameServer READ gameServer NOTIFY gameServerChanged)
    Q_PROPERTY(QString tcpNote READ tcpNote NOTIFY tcpNoteChanged)
    Q_PROPERTY(bool tcpNoteIsWarning READ tcpNoteIsWarning NOTIFY tcpNoteChanged)

public:
    static constexpr int ElevatedReadyMs = 60000;
    static constexpr int DirectReadyMs = 8000;
    // The most a stop holds the GUI thread for a directly started sluicer, in
    // all: SIGTERM and its orderly stop first, then SIGKILL for the rest.
    static constexpr int StopWaitMs = 2000;
    static constexpr int TermGraceMs = 1500;
    // A directly started sluicer's output line longer than this is dropped.
    static constexpr qsizetype MaxOutputLine = 64 * 1024;

    // The clock times a start through elevation and the silence of its
    // stats file; it outlives the controller.
    CaptureController(CaptureSettings settings, const AppClock& clock, QObject* parent = nullptr);
    ~CaptureController() override;

    bool isActive() const { return m_active; }
    bool isBusy() const { return m_busy; }
    QString state() const { return m_state; }
    QString lastError() const { return m_lastError.text(); }
    // lastError as kept: read again, it follows a change of language.
    TranslatableText lastFailure() const { return m_lastError; }
    QVariantMap stats() const { return m_stats; }
    bool helperAvailable() const { return !m_helperPath.isEmpty(); }
    QString helperPath() const { return m_helperPath; }
    QString helperSought() const { return m_helperSought; }
    QString helperRefusal() const { return m_helperRefusal.text(); }
    QString adminPrompt() const;
    bool driverAvailable() const { return m_driverAvailable; }
    bool isElevated() const { return m_elevated; }
    int pathCount() const { return m_pathCount; }
    QString gameServer() const { return m_gameServer; }
    QString tcpNote() const { return m_tcpNote; }
    bool tcpNoteIsWarning() const { return m_tcpNoteIsWarning; }

    // Once it answers true (the program is quitting) no start is made.
    void setQuittingCheck(std::function<bool()> isQuitting) { m_isQuitting = std::move(isQuitting); }

    Q_INVOKABLE void recheck();
    // Stops sluicer, running or starting; safe at any time.
    Q_INVOKABLE void stop();
    // The language changed: the texts kept are announced again, to be read
    // in it.
    void retranslate();

    // True when sluicer was launched (READY comes later); false when a check
    // failed (the reason is in lastError) or a start or session is under way
    // (then nothing at all happens).
    bool start(TunnelRequest request);
    void pushRenewedTickets(const QList<TunnelTicket>& tickets);
    void updateTcpTicket(const TunnelTicket& ticket);
    // "address:port" of the game's TCP connections the proxy carries, sorted;
    // empty unless active with the proxy running.
    QStringList tcpConnections() const;

    // The run folder (<data home>/Quorvel/run, 0700), made when missing;
    // empty when it cannot be made or is not safely ours.
    static QString runDirectory(const QString& folder = {});

Q_SIGNALS:
    void activeChanged();
    void busyChanged();
    void stateChanged();
    void errorChanged();
    void statsChanged();
    void helperChanged();
    void adminPromptChanged();
    void elevatedChanged();
    void pathCountChanged();
    void gameServerChanged();
    void tcpNoteChanged();
    // A launched sluicer failed: its start ended without READY, or it was
    // lost while active. lastError says why. Emitted last, once this object
    // is in its error state, so a receiver may stop it at once. A start
    // refused at its checks says so by its return value instead.
    void failed();

private:
    void createWatchers(const AppClock& clock);
    bool checkRequest(const TunnelRequest& request);
    QString launcherPath() const;
    QString untrustedHelperStep() const;
    void keepUsableEntries(TunnelRequest& request) const;
    bool startTcpProxy(TunnelRequest& request);
    bool writeRunFiles();
    bool openPipe(TunnelRequest& request);
    void launchElevated(const QStringList& arguments);
    void launchDirect(const QStringList& arguments);

    void onElevationFinished(quint64 generation, int exitCode, bool crashed, const std::string& errorOutput);
    void onElevationError(quint64 generation);
    void onHelperOutput(QProcess* process);
    void onHelperFinished(QProcess* process, int exitCode);
    void onHelperError(QProcess* process);
    void onPipeBroken();
    void onReady();
    void onReadyTimeout();
    void onWatchFailed(const TranslatableText& text);
    void onOutputLine(const QString& line);

    void finishStart(bool success, const TranslatableText& text);
    void helperLost(const TranslatableText& text);
    void requestStop();
    void removeRunFiles();
    void endHelperProcess();
    void retireElevation();
    void applyStatLine(const QString& line);
    void clearStats();
    void updateTcpNote();
    void setActive(bool active);
    void setBusy(bool busy);
    void setPathCount(int count);
    void setGameServer(const QString& server);
    void setLastError(const TranslatableText& text);
    void setState(const QString& state);
    void fail(const TranslatableText& text);
    void setAgentMissing(bool missing);
    bool proxyRuns() const;
    bool isElevatedNow() const;
    QString expectedRunFolder() const;

    CaptureSettings m_settings;
    std::function<bool()> m_isQuitting;
    GameTcpProxy* m_proxy = nullptr;
    HelperPipe* m_pipe = nullptr;
    QTimer* m_readyTimer = nullptr;
    HelperRunWatch* m_runWatch = nullptr;
    QPointer<QProcess> m_helperProcess;
    QPointer<QProcess> m_elevationProcess;
    // Counts starts and stops; an elevation prompt of an older one is ignored.
    quint64 m_generation = 0;
    std::unique_ptr<HelperOutputLines> m_output;
    QString m_statusPath;
    QString m_statsPath;
    bool m_viaElevation = false;
    bool m_active = false;
    bool m_busy = false;
    QString m_state = QStringLiteral("parado");
    TranslatableText m_lastError;
    QVariantMap m_stats;
    QString m_helperPath;
    QString m_helperSought;
    TranslatableText m_helperRefusal;
    AdminPromptCheck* m_adminPrompt = nullptr;
    // The elevation tool said it found no authentication agent.
    bool m_agentMissing = false;
    bool m_driverAvailable = false;
    bool m_elevated = false;
    int m_pathCount = 0;
    QString m_gameServer;
    QString m_tcpNote;
    bool m_tcpNoteIsWarning = false;
};
