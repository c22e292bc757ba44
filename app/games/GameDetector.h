#pragma once

#include "games/DetectedGame.h"
#include "games/ProcessInfo.h"
#include "games/SteamLibrary.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class GameModel;
class QTimer;
struct GameProfile;

// Finds the game the user plays. Each scan takes a process snapshot and decides
// on one running game: a game profile whose executable runs (voice chat and
// browsers never count), else the Steam game whose install folder holds the
// running processes with the most memory. Published as `runningGame` and
// `runningProcess`; `scanned` follows every scan. Also answers, from the last
// snapshot, whether a game runs, where its Steam folders are and which
// processes are its own. Only the player's own processes (this program's real
// user's) count for any of it.
//
// GUI thread only. The Steam library scan runs on the global thread pool at the
// first scan and every 20th after it, and its result is used from the next scan on.
class GameDetector : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString runningGame READ runningGame NOTIFY runningGameChanged)
    Q_PROPERTY(QString runningProcess READ runningProcess NOTIFY runningGameChanged)

public:
    using NameForAppId = std::function<QString(int appId)>;            // empty when unknown
    using AppIdsFor = std::function<QList<int>(const QString& name)>;  // the row's Steam ids
    using CatalogueNameFor = std::function<QString(const QString& name)>; // the row's name; empty when none
    // What the detector asks the game catalogue. Any lookup may be empty:
    // without the first two the Steam part is off; without the third a
    // profile game is reported under the profile's own name.
    struct CatalogueLookups {
        NameForAppId nameForAppId;
        AppIdsFor appIdsFor;
        CatalogueNameFor catalogueNameFor;
    };
    // Seams for tests and benchmarks; the defaults read the live system.
    using ProcessSource = std::function<QList<ProcessInfo>()>;
    using SteamLibraryScan = std::function<SteamFolders()>;

    // Names games as the catalogue does, so the running game is the same row
    // everywhere; without a catalogue, as no lookups do.
    explicit GameDetector(const GameModel* catalogue, QObject* parent = nullptr);
    explicit GameDetector(CatalogueLookups lookups = {}, QObject* parent = nullptr);
    ~GameDetector() override;

    void setProcessSource(ProcessSource source);
    // Must be safe to run on a pool thread.
    void setSteamLibraryScan(SteamLibraryScan scan);

    // Scans once now, then every intervalMs.
    void start(int intervalMs);
    bool started() const { return m_started; }

    Q_INVOKABLE void scan();
    // From the last snapshot; applications count here.
    Q_INVOKABLE bool isRunning(const QString& name) const;
    // Distinct Steam install folders of the game's Steam ids (path normal form, ending in "\").
    QStringList processDirsFor(const QString& name) const;
    QSet<quint32> processesFor(const QString& name) const;

    QString runningGame() const { return m_current.name; }
    QString runningProcess() const { return m_current.process; }
    const DetectedGame& detectedGame() const { return m_current; }

    // The name rule of detection: `name` (lower case) is a process of the
    // executable stem (lower case, ".exe" removed).
    static bool exeNameMatches(const QString& name, const QString& stem);
    // Installers, crash reporters, anti-cheat launchers and embedded browsers
    // that run from a game's folder but are not the game.
    static bool isExcludedSteamProcess(const QString& exe);

signals:
    void runningGameChanged();
    void scanned();

private:
    struct SteamScanLink;
    void startSteamLibraryScan();
    void takeSteamFolders(const SteamFolders& folders);
    void takeSnapshot();
    DetectedGame resolve() const;
    DetectedGame profileGame(const GameProfile& profile, const QString& process) const;
    DetectedGame steamGame(int appId) const;
    QString matchedProfileProcess(const GameProfile& profile) const;
    int bestSteamApp(int previousId) const;
    QList<ProcessInfo> steamProcessesOf(int appId) const;
    QList<ProcessInfo> steamProcessesFor(const QString& name) const;

    QTimer* m_timer = nullptr;
    bool m_started = false;
    int m_scanCount = 0;
    QList<ProcessInfo> m_processes;
    QSet<QString> m_runningNames;
    SteamFolders m_steamFolders;
    bool m_steamScanRunning = false;
    std::shared_ptr<SteamScanLink> m_steamScanLink;
    NameForAppId m_nameForAppId;
    AppIdsFor m_appIdsFor;
    CatalogueNameFor m_catalogueNameFor;
    ProcessSource m_processSource;
    quint32 m_user = 0; // the player: this program's real user
    SteamLibraryScan m_steamLibraryScan;
    DetectedGame m_current;
};
