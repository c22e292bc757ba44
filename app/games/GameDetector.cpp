/*
 * Finds which known game the player is running and announces changes. Each timer tick runs scan(),
 * which takes a fresh process snapshot, resolves it to one DetectedGame and emits signals.
 * Built-in profiles are tried first, then installed Steam games, whose folders a pool task reads
 * now and then and hands back through the detector's event loop. The queries by name, such as
 * isRunning and processesFor, start no scan: they answer from the last snapshot and the last
 * folders received, and so find nothing before the first scan.
 */
#include "games/GameDetector.h"

#include "games/GameModel.h"
#include "games/GameProfiles.h"

#include <QMap>
#include <QMutex>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <unistd.h>

namespace {

// With the 3000 ms interval: the first scan and then once a minute.
constexpr int ScansPerSteamLibraryScan = 20;

// resolve() strips these prefixes with mid(2), so both must stay two characters long.
const QLatin1String ProfileKeyPrefix("p:");
const QLatin1String SteamKeyPrefix("s:");
const QLatin1String ExeSuffix(".exe");
const QLatin1String SteamGamesFolder("\\steamapps\\common\\");

QString stemOf(const QString& executable)
{
    // "CS2.exe" becomes "cs2", and so does "cs2"; a bare ".exe" becomes empty, which
    // exeNameMatches refuses.
    QString stem = executable.trimmed().toLower();
    if (stem.endsWith(ExeSuffix))
        stem.chop(ExeSuffix.size());
    return stem;
}

// The process with the most memory, the first in snapshot order among equals.
QString largestProcessName(const QList<ProcessInfo>& processes)
{
    const ProcessInfo* largest = nullptr;
    for (const ProcessInfo& process : processes) {
        if (!largest || process.workingSet > largest->workingSet)
            largest = &process;
    }
    return largest ? largest->exe : QString();
}

GameDetector::CatalogueLookups catalogueLookups(const GameModel* catalogue)
{
    // Without a catalogue the three functions stay empty, and each use tests for that before
    // calling. The lambdas otherwise keep the raw pointer, so the catalogue must outlive the
    // detector's use of them.
    if (catalogue == nullptr)
        return {};
    return {[catalogue](int appId) { return catalogue->nameForAppId(appId); },
            [catalogue](const QString& name) { return catalogue->appIdsFor(name); },
            [catalogue](const QString& name) { return catalogue->catalogueNameFor(name); }};
}

} // namespace

// The pool task's only way back: it holds the link, never the detector. The
// detector's destructor clears the pointer under the lock, so a task either
// posts its result while the detector is certainly alive (Qt then drops the
// posted call if the detector goes before it runs) or finds no detector.
struct GameDetector::SteamScanLink {
    QMutex mutex;
    GameDetector* detector = nullptr;
};

GameDetector::GameDetector(const GameModel* catalogue, QObject* parent)
    : GameDetector(catalogueLookups(catalogue), parent)
{
}

GameDetector::GameDetector(CatalogueLookups lookups, QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_steamScanLink(std::make_shared<SteamScanLink>())
    , m_nameForAppId(std::move(lookups.nameForAppId))
    , m_appIdsFor(std::move(lookups.appIdsFor))
    , m_catalogueNameFor(std::move(lookups.catalogueNameFor))
    , m_processSource(takeProcessSnapshot)
    , m_user(::getuid())
    , m_steamLibraryScan([] { return steamGameFolders(); })
{
    // The timer is only connected here; nothing is scanned until start() or a direct call of
    // scan().
    connect(m_timer, &QTimer::timeout, this, &GameDetector::scan);
    m_steamScanLink->detector = this;
}

GameDetector::~GameDetector()
{
    // Waits for a task that is just posting its result, but not for one still reading the library,
    // since that work is done outside the lock.
    const QMutexLocker lock(&m_steamScanLink->mutex);
    m_steamScanLink->detector = nullptr;
}

void GameDetector::setProcessSource(ProcessSource source)
{
    // Takes effect at the next scan; the snapshot already held stays as it is.
    m_processSource = std::move(source);
}

void GameDetector::setSteamLibraryScan(SteamLibraryScan scan)
{
    m_steamLibraryScan = std::move(scan);
}

void GameDetector::start(int intervalMs)
{
    m_started = true;
    // The first scan runs inside this call, so the signals can fire before start() returns;
    // connect to them first.
    scan();
    m_timer->start(intervalMs);
}

void GameDetector::scan()
{
    const int n = m_scanCount++;
    // Due at scans 0, 20, 40 and so on. If the previous library read is still running then, the
    // turn is skipped and the next chance comes 20 scans later.
    if (n % ScansPerSteamLibraryScan == 0 && !m_steamScanRunning)
        startSteamLibraryScan();
    // The snapshot must come first, as resolve() only reads what it stored. A library read begun
    // just above arrives later through the event loop, so the very first scan knows no Steam
    // folders.
    takeSnapshot();
    const DetectedGame found = resolve();
    // All three fields are compared, so a changed name or process is announced even when the key
    // is the same.
    if (found != m_current) {
        // Stored before the signal, so that a slot asking for the current game gets the new one.
        m_current = found;
        emit runningGameChanged();
    }
    emit scanned();
}

void GameDetector::startSteamLibraryScan()
{
    if (!m_steamLibraryScan)
        return;
    // Set before the task starts and cleared in takeSteamFolders, which the queued call runs on
    // the detector's thread; the flag therefore needs no lock.
    m_steamScanRunning = true;
    // The task gets its own copies of the link and the scan function, so replacing the function or
    // destroying the detector does not disturb it.
    QThreadPool::globalInstance()->start([link = m_steamScanLink, scanLibrary = m_steamLibraryScan] {
        const SteamFolders folders = scanLibrary();
        const QMutexLocker lock(&link->mutex);
        if (GameDetector* detector = link->detector) {
            QMetaObject::invokeMethod(
                detector, [detector, folders] { detector->takeSteamFolders(folders); }, Qt::QueuedConnection);
        }
    });
}

void GameDetector::takeSteamFolders(const SteamFolders& folders)
{
    // The new map replaces the old one whole, so a game that is no longer installed disappears
    // from it.
    m_steamFolders = folders;
    m_steamScanRunning = false;
}

void GameDetector::takeSnapshot()
{
    m_processes = m_processSource ? m_processSource() : QList<ProcessInfo>();
    // Another account's program named like a game is not the player's game:
    // it would turn the route on, and carry its traffic, on the player's ticket.
    const quint32 user = m_user;
    // Filtering comes before the name set is built, so every later match sees this user's
    // processes only.
    m_processes.removeIf([user](const ProcessInfo& process) { return !isUsersProcess(process, user); });
    m_runningNames.clear();
    m_runningNames.reserve(m_processes.size());
    for (const ProcessInfo& process : m_processes)
        m_runningNames.insert(process.exe);
}

DetectedGame GameDetector::resolve() const
{
    const QString previousKey = m_current.key;
    const QString previousProfile = previousKey.startsWith(ProfileKeyPrefix) ? previousKey.mid(2) : QString();
    // "s:730" gives 730; a profile key or an empty one gives 0, which means no previous Steam
    // game.
    const int previousAppId = previousKey.startsWith(SteamKeyPrefix) ? previousKey.mid(2).toInt() : 0;

    // The first running profile in table order is only remembered, because the previously reported
    // one may still come later in the loop and takes precedence.
    const GameProfile* first = nullptr;
    QString firstProcess;
    for (const GameProfile& profile : builtInGameProfiles()) {
        if (profile.isApp)
            continue;
        const QString process = matchedProfileProcess(profile);
        if (process.isEmpty())
            continue;
        // The game reported before keeps its place while it runs.
        if (profile.key == previousProfile)
            return profileGame(profile, process);
        if (!first) {
            first = &profile;
            firstProcess = process;
        }
    }
    if (first)
        return profileGame(*first, firstProcess);
    // Reached only when no game profile matched, so a profile beats a Steam game whatever their
    // memory.
    const int appId = bestSteamApp(previousAppId);
    return appId != 0 ? steamGame(appId) : DetectedGame();
}

DetectedGame GameDetector::profileGame(const GameProfile& profile, const QString& process) const
{
    // Reported under the catalogue row's name ("GTA V / FiveM (GTA RP)" rather
    // than the profile's "GTA V / FiveM"): the pages, the session and the quick
    // access look games up by the name reported here.
    QString name = m_catalogueNameFor ? m_catalogueNameFor(profile.name) : QString();
    if (name.isEmpty())
        name = profile.name;
    return {ProfileKeyPrefix + profile.key, name, process};
}

DetectedGame GameDetector::steamGame(int appId) const
{
    // The name may be empty, and the process too when none is left in the game's folder.
    return {SteamKeyPrefix + QString::number(appId), m_nameForAppId ? m_nameForAppId(appId) : QString(),
            largestProcessName(steamProcessesOf(appId))};
}

QString GameDetector::matchedProfileProcess(const GameProfile& profile) const
{
    // Two passes: an exact name of any listed executable wins over a looser match of an earlier
    // one. The first pass returns the profile's spelling, the second the process's own.
    const QStringList executables = profileExecutables(profile);
    for (const QString& executable : executables) {
        if (m_runningNames.contains(executable.toLower()))
            return executable;
    }
    for (const QString& executable : executables) {
        const QString stem = stemOf(executable);
        for (const ProcessInfo& process : m_processes) {
            if (exeNameMatches(process.exe, stem))
                return process.exe;
        }
    }
    return {};
}

bool GameDetector::exeNameMatches(const QString& name, const QString& stem)
{
    // Both arguments must already be in lower case, and an empty stem would otherwise be a prefix
    // of every name.
    if (stem.isEmpty())
        return false;
    // A native Linux executable carries no suffix: "cs2" is cs2.exe's game.
    if (name == stem || (name.size() == stem.size() + ExeSuffix.size() && name.startsWith(stem)
                         && name.endsWith(ExeSuffix)))
        return true;
    if (name.size() <= stem.size() || !name.startsWith(stem))
        return false;
    // What follows the stem decides: "cs2-launcher" and "cs2_x64.exe" match, while "cs20.exe" does
    // not, as a digit continues the word.
    const QChar next = name.at(stem.size());
    if (next == QLatin1Char(' ') || next == QLatin1Char('-') || next == QLatin1Char('_'))
        return true;
    // After a dot more than a four-character ending is needed: "cs2.x64.exe" has 8 characters left
    // and matches, "cs2.dll" has 4 and does not.
    return next == QLatin1Char('.') && name.size() - stem.size() > 4;
}

bool GameDetector::isExcludedSteamProcess(const QString& exe)
{
    // Helpers that may sit in a game's folder: crash reporters, anti-cheat, installers and browser
    // parts. Counting them would show a game as running because of its helper alone. Entries must
    // be in lower case, as they are compared with the lowered name; "UnityCrashHandler64.exe" is
    // caught by its prefix.
    static const QLatin1String prefixes[] = {
        QLatin1String("unitycrashhandler"), QLatin1String("crashpad_handler"), QLatin1String("crashreportclient"),
        QLatin1String("crashreporter"), QLatin1String("crashhandler"), QLatin1String("crash_reporter"),
        QLatin1String("crashsender"), QLatin1String("bugsplat"), QLatin1String("errorreporter"),
        QLatin1String("easyanticheat"), QLatin1String("eac_launcher"), QLatin1String("start_protected_game"),
        QLatin1String("beservice"), QLatin1String("battleye"), QLatin1String("vc_redist"),
        QLatin1String("vcredist"), QLatin1String("dxsetup"), QLatin1String("dxwebsetup"),
        QLatin1String("dotnetfx"), QLatin1String("ndp4"), QLatin1String("oalinst"), QLatin1String("physx"),
        QLatin1String("unins0"), QLatin1String("uninstall"), QLatin1String("cefsharp.browsersubprocess"),
        QLatin1String("cefsubprocess"), QLatin1String("steamwebhelper"), QLatin1String("steamservice"),
        QLatin1String("steamerrorreporter"), QLatin1String("ue4prereqsetup"), QLatin1String("ueprereqsetup"),
        QLatin1String("uploader"), QLatin1String("qtwebengineprocess"),
    };
    const QString lower = exe.toLower();
    for (const QLatin1String& prefix : prefixes) {
        if (lower.startsWith(prefix))
            return true;
    }
    return false;
}

int GameDetector::bestSteamApp(int previousId) const
{
    if (!m_nameForAppId || m_steamFolders.isEmpty())
        return 0;
    // Ordered by id: folders are tried in id order, and equal weights keep the lower id.
    QMap<int, quint64> weights;
    for (const ProcessInfo& process : m_processes) {
        if (process.path.isEmpty() || isExcludedSteamProcess(process.exe) || !process.path.contains(SteamGamesFolder))
            continue;
        for (auto folder = m_steamFolders.cbegin(); folder != m_steamFolders.cend(); ++folder) {
            if (process.path.startsWith(folder.value())) {
                // The added 1 gives a process with a working set of 0 some weight.
                weights[folder.key()] += process.workingSet + 1;
                // A process counts for one game only, the lowest id whose folder holds it.
                break;
            }
        }
    }
    int bestId = 0;
    quint64 bestWeight = 0;
    for (auto weight = weights.cbegin(); weight != weights.cend(); ++weight) {
        // An app the lookup has no name for is passed over, however much memory it holds.
        if ((bestId == 0 || weight.value() > bestWeight) && !m_nameForAppId(weight.key()).isEmpty()) {
            bestId = weight.key();
            bestWeight = weight.value();
        }
    }
    // A game that was reported stays until another one holds twice its memory.
    // (best / 2 < previous is best < 2 * previous without the overflow.)
    if (previousId > 0 && previousId != bestId && weights.contains(previousId)
        && bestWeight / 2 < weights.value(previousId))
        return previousId;
    // With the previous game at 300, a best of 500 does not get here, since 250 is below 300; a
    // best of 600 does, since 300 is not.
    return bestId;
}

QList<ProcessInfo> GameDetector::steamProcessesOf(int appId) const
{
    QList<ProcessInfo> found;
    const QString folder = m_steamFolders.value(appId);
    // An id that is not installed has no folder, and an empty prefix would match every process
    // with a path.
    if (folder.isEmpty())
        return found;
    for (const ProcessInfo& process : m_processes) {
        if (!process.path.isEmpty() && process.path.startsWith(folder) && !isExcludedSteamProcess(process.exe))
            found.append(process);
    }
    return found;
}

QList<ProcessInfo> GameDetector::steamProcessesFor(const QString& name) const
{
    QList<ProcessInfo> found;
    if (!m_appIdsFor)
        return found;
    // One name can stand for several Steam ids, and the processes of all of them are gathered.
    for (const int appId : m_appIdsFor(name))
        found.append(steamProcessesOf(appId));
    return found;
}

bool GameDetector::isRunning(const QString& name) const
{
    if (name.trimmed().isEmpty())
        return false;
    const GameProfile* profile = gameProfileFor(name);
    // A profile that is not running does not settle it: the same name may still be running from
    // its Steam folder.
    if (profile && !matchedProfileProcess(*profile).isEmpty())
        return true;
    return !steamProcessesFor(name).isEmpty();
}

QStringList GameDetector::processDirsFor(const QString& name) const
{
    QStringList folders;
    if (!m_appIdsFor)
        return folders;
    for (const int appId : m_appIdsFor(name)) {
        // These are install folders from the last library read, listed whether or not the game is
        // running; ids that are not installed are skipped.
        const QString folder = m_steamFolders.value(appId);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QSet<quint32> GameDetector::processesFor(const QString& name) const
{
    QSet<quint32> pids;
    if (const GameProfile* profile = gameProfileFor(name)) {
        // Stems are worked out once, before the walk over the processes. Unlike
        // matchedProfileProcess, this collects every matching process instead of stopping at the
        // first.
        QStringList stems;
        for (const QString& executable : profileExecutables(*profile))
            stems.append(stemOf(executable));
        for (const ProcessInfo& process : m_processes) {
            for (const QString& stem : stems) {
                if (exeNameMatches(process.exe, stem)) {
                    pids.insert(process.pid);
                    break;
                }
            }
        }
    }
    // A process found both by profile and by folder is kept once, as the result is a set.
    for (const ProcessInfo& process : steamProcessesFor(name))
        pids.insert(process.pid);
    return pids;
}
