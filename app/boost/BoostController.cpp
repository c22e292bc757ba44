/*
 * Frees memory, boosts the running game and clears junk files for the interface, keeping state in
 * members and slow work on worker threads. Work is handed to a pool with copies of what it needs,
 * and its continuation comes back to the controller to update the members and emit the signals.
 * The automatic, manual and deep frees share m_freeing and end, unless cancelled, in
 * recordFreeResult. Boost applies and restores queue on a pool of one thread, and
 * m_boostGeneration tells a late result from the current one. Scans and cleans keep each other out
 * through m_scanning and m_cleaning.
 */
#include "boost/BoostController.h"

#include "boost/GameModeLink.h"
#include "common/MomentText.h"

#include "base/FolderWalk.h"
#include "base/KnownFolders.h"
#include "boost/GamingSwitchStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLocale>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int SampleIntervalMs = 2000;
// The pause between the end of a trim and the second memory reading, so that the figures have time
// to settle.
constexpr int FreeResultDelayMs = 400;
// Counted from the start of the last automatic free. Samples come every 2 seconds, so without it a
// load that stays above the threshold would start one free after another.
constexpr int AutoFreeSpacingSeconds = 300;
constexpr int HistoryLimit = 20;
constexpr int ThresholdMin = 50;
constexpr int ThresholdMax = 95;
constexpr double BytesPerGb = 1024.0 * 1024.0 * 1024.0;
constexpr double BytesPerMb = 1024.0 * 1024.0;
// Must stay a multiple of 4: randomToken fills whole 32-bit words, and 30 would leave the last 2
// bytes unset.
constexpr int TokenBytes = 32;
// Also the pace at which the token file is looked for and its time renewed while the password
// prompt is open.
constexpr std::chrono::milliseconds PromptPoll{250};

const QString DetailSeparator = QStringLiteral(" \u00B7 ");

// The game-mode switch's value in the gaming switches' own store, under the
// name the store has always kept it by.
const std::string GameBarStore = "Software\\Microsoft\\GameBar";
const std::string GameModeValue = "AutoGameModeEnabled";

QString defaultDeepCleanFolder()
{
    // No known data folder gives an empty string, which prepareDeepClean later answers with false
    // instead of working on a relative path.
    const std::string product = platform::productFolder(platform::KnownFolder::LocalAppData, "Quorvel");
    return product.empty() ? QString() : QFile::decodeName(product.c_str()) + QStringLiteral("/deep-clean");
}

QString defaultGamingSwitchesFile()
{
    // The generic location carries no application name, so the path stays the same whichever
    // program of the product asks for it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Quorvel/gaming-switches.ini");
}

QString randomToken()
{
    // Left uninitialised because the next step overwrites all of it: 32 bytes are 8 words of 4
    // bytes. The hex form has 64 characters, which makes it fit for a file name and a command-line
    // argument alike.
    QByteArray bytes(TokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), TokenBytes / sizeof(quint32));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

BoostController::BoostController(BoostEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_systemBoost(m_environment.system)
{
    // Empty paths in the environment mean the user's real places; a caller that sets them keeps
    // the controller away from those.
    if (m_environment.deepCleanFolder.isEmpty())
        m_environment.deepCleanFolder = defaultDeepCleanFolder();
    if (m_environment.gamingSwitchesFile.isEmpty())
        m_environment.gamingSwitchesFile = defaultGamingSwitchesFile();
    // The defaults here count until the first saveOptions, which writes all the option keys at
    // once. The history is loaded here too but saved by recordFreeResult.
    QSettings settings;
    settings.beginGroup(QStringLiteral("boost"));
    m_autoFree = settings.value(QStringLiteral("autoFree"), false).toBool();
    m_autoFreeThreshold = settings.value(QStringLiteral("autoFreeThreshold"), 85).toInt();
    m_boostEnabled = settings.value(QStringLiteral("enabled"), true).toBool();
    m_freeOnBoost = settings.value(QStringLiteral("freeOnBoost"), true).toBool();
    m_highPriority = settings.value(QStringLiteral("highPriority"), true).toBool();
    m_noPowerThrottling = settings.value(QStringLiteral("noPowerThrottling"), true).toBool();
    m_powerPlan = settings.value(QStringLiteral("powerPlan"), true).toBool();
    m_calmBackground = settings.value(QStringLiteral("calmBackground"), false).toBool();
    m_performanceCores = settings.value(QStringLiteral("performanceCores"), false).toBool();
    m_cleanUnchecked = settings.value(QStringLiteral("cleanUnchecked")).toStringList();
    m_freeHistory = settings.value(QStringLiteral("history")).toList();
    settings.endGroup();

    // One thread makes this pool a queue: applies and restores run in the order they were asked
    // for, and m_systemBoost is never worked on by two tasks at a time. With a second thread a
    // restore could overtake the apply it has to undo.
    m_boostPool.setMaxThreadCount(1);
    m_sampleTimer.setInterval(SampleIntervalMs);
    connect(&m_sampleTimer, &QTimer::timeout, this, &BoostController::sampleMemory);
    m_sampleTimer.start();
    // Gives the interface figures at once instead of after the first 2 seconds.
    sampleMemory();
    buildCleanItems();
    m_gameMode = std::make_unique<GameModeLink>(m_environment.gameModeBus);
    connect(m_gameMode.get(), &GameModeLink::stateChanged, this, &BoostController::onGameModeChanged);
    // Reading the power plan may take seconds: asked on the boost's thread.
    QtConcurrent::run(&m_boostPool, [system = m_environment.system] {
        return SystemBoost::missingSteps(system);
    }).then(this, [this](const QStringList& keys) { setUnavailableSteps(keys); });
}

// Whatever is still applied is put back before the controller goes, the
// power plan included: the one wait on the boost's thread, at the very end.
BoostController::~BoostController()
{
    // Queued behind any apply still waiting, so the restore has the last word. The wait that
    // follows also keeps m_systemBoost alive for the tasks that hold a bare pointer to it.
    queueRestore();
    m_boostPool.waitForDone();
    m_trimPool.waitForDone();
}

QDateTime BoostController::now() const
{
    // A clock given by the environment replaces the system's, both for the spacing of automatic
    // frees and for the moments in the history.
    return m_environment.now ? m_environment.now() : QDateTime::currentDateTime();
}

bool BoostController::elevated() const
{
    return SystemBoost::isElevated(m_environment.system);
}

bool BoostController::hasPowerThrottling() const
{
    return SystemBoost::throttlesProcesses(m_environment.system);
}

// ---- options ----

void BoostController::saveOptions()
{
    // Writes the whole set whichever option changed, the unticked clean-up categories included, so
    // setCleanChecked ends here as well.
    QSettings settings;
    settings.beginGroup(QStringLiteral("boost"));
    settings.setValue(QStringLiteral("autoFree"), m_autoFree);
    settings.setValue(QStringLiteral("autoFreeThreshold"), m_autoFreeThreshold);
    settings.setValue(QStringLiteral("enabled"), m_boostEnabled);
    settings.setValue(QStringLiteral("freeOnBoost"), m_freeOnBoost);
    settings.setValue(QStringLiteral("highPriority"), m_highPriority);
    settings.setValue(QStringLiteral("noPowerThrottling"), m_noPowerThrottling);
    settings.setValue(QStringLiteral("powerPlan"), m_powerPlan);
    settings.setValue(QStringLiteral("calmBackground"), m_calmBackground);
    settings.setValue(QStringLiteral("performanceCores"), m_performanceCores);
    settings.setValue(QStringLiteral("cleanUnchecked"), m_cleanUnchecked);
    settings.endGroup();
    emit optionsChanged();
}

// Shared path of the plain setters: store, save, announce. With reapply set, an active boost is
// applied again with the full set of options, not just the one that changed; without an active
// boost the value waits for the next game.
template <typename Value>
void BoostController::setOption(Value& member, Value value, bool reapply)
{
    // An unchanged value ends here, with no write to the settings, no signal and no second apply.
    if (member == value)
        return;
    member = value;
    saveOptions();
    if (reapply && boostActive())
        applyBoost();
}

void BoostController::setAutoFree(bool on)
{
    setOption(m_autoFree, on, false);
}

void BoostController::setAutoFreeThreshold(int percent)
{
    // Out-of-range values are pulled to the nearest end: 40 becomes 50 and 99 becomes 95. The
    // comparison with the old value comes after that, so asking for 99 when 95 is set changes
    // nothing.
    setOption(m_autoFreeThreshold, std::clamp(percent, ThresholdMin, ThresholdMax), false);
}

void BoostController::setFreeOnBoost(bool on)
{
    // No reapply: this is no step of the boost, and onBoostApplied reads it when the steps come
    // back.
    setOption(m_freeOnBoost, on, false);
}

// Does not go through setOption, which acts only on a boost already active. Turning on has to
// start one for a game that was opened meanwhile, and turning off has to undo it.
void BoostController::setBoostEnabled(bool on)
{
    if (m_boostEnabled == on)
        return;
    m_boostEnabled = on;
    saveOptions();
    if (!on)
        restoreBoost();
    else if (!m_currentExe.isEmpty())
        applyBoost();
}

void BoostController::setHighPriority(bool on)
{
    // This option and the four below travel in the BoostOptions that applyBoost builds, so a
    // change reaches a boosted game only through a new apply.
    setOption(m_highPriority, on, true);
}

void BoostController::setNoPowerThrottling(bool on)
{
    setOption(m_noPowerThrottling, on, true);
}

void BoostController::setPowerPlan(bool on)
{
    setOption(m_powerPlan, on, true);
}

void BoostController::setCalmBackground(bool on)
{
    setOption(m_calmBackground, on, true);
}

void BoostController::setPerformanceCores(bool on)
{
    setOption(m_performanceCores, on, true);
}

// ---- memory ----

void BoostController::sampleMemory()
{
    // Runs on the timer and again after a recorded free. At a threshold of 85 a load of exactly 85
    // starts an automatic free, and the next may start 300 seconds later, not at 299. That spacing
    // matters most right after an automatic free: recordFreeResult has just cleared m_freeing, and
    // a load still high would otherwise set off another at once.
    const platform::MemoryFigures figures = SystemBoost::memoryStatus(m_environment.system);
    m_memoryLoad = int(figures.load);
    m_memoryTotalGb = double(figures.total) / BytesPerGb;
    m_memoryUsedGb = double(figures.total - figures.available) / BytesPerGb;
    emit memoryChanged();
    // Without the right to page other programs out an automatic free would
    // reach none; the user's choice stays for when the right is there.
    if (m_autoFree && !m_freeing && m_memoryLoad >= m_autoFreeThreshold && canFreeMemory()
        && (!m_lastAutoFree.isValid() || m_lastAutoFree.secsTo(now()) >= AutoFreeSpacingSeconds))
        startAutoFree();
}

double BoostController::availableMb() const
{
    // Asked afresh instead of taken from the last sample, which may be 2 seconds old and would
    // blur the difference between before and after.
    return double(SystemBoost::memoryStatus(m_environment.system).available) / BytesPerMb;
}

QSet<std::uint32_t> BoostController::skipSet() const
{
    // Built on the controller's thread, since it reads m_boostPid, and then handed to the worker
    // by value. The pid is 0 while no game is boosted.
    return SystemBoost::trimSkipSet(m_boostPid, SystemBoost::processSnapshot(m_environment.system));
}

void BoostController::startAutoFree()
{
    // Stamped at the start and whatever the outcome, so a refused attempt waits out the full
    // spacing too.
    m_lastAutoFree = now();
    // Stays true through the worker and the pause after it, until recordFreeResult clears it. The
    // caller has already checked that no other free is running.
    m_freeing = true;
    emit freeingChanged();
    // Must be read before the trim is queued; read later, memory already released would be missing
    // from the result.
    const double beforeMb = availableMb();
    QtConcurrent::run(&m_trimPool, [skip = skipSet(), system = m_environment.system] {
        const SystemBoost::TrimStats stats = SystemBoost::trimWorkingSets(skip, system);
        SystemBoost::purgeStandbyList(system);
        return stats;
    }).then(this, [this, beforeMb](SystemBoost::TrimStats stats) {
        // An empty Text converts to false, so the same value serves as the detail to show and as
        // the sign that the free was not turned away. With no refusal an automatic free shows no
        // detail.
        const Text refusal = trimRefusal(stats);
        scheduleFreeResult(QStringLiteral("auto"), beforeMb, refusal, !refusal);
    });
}

// The free the user asks for, and also the one that follows a boost; both enter the history as
// "manual". Unlike the automatic one it does not ask canFreeMemory first, so a lack of rights
// shows up as a refusal in the result line. It leaves the automatic spacing untouched.
void BoostController::freeMemory()
{
    if (m_freeing)
        return;
    m_freeing = true;
    emit freeingChanged();
    const double beforeMb = availableMb();
    QtConcurrent::run(&m_trimPool, [skip = skipSet(), system = m_environment.system] {
        const SystemBoost::TrimStats stats = SystemBoost::trimWorkingSets(skip, system);
        SystemBoost::purgeStandbyList(system);
        return stats;
    }).then(this, [this, beforeMb](SystemBoost::TrimStats stats) {
        const Text refusal = trimRefusal(stats);
        // A refusal takes the place of the count. Otherwise 12 trimmed out of 80 reads "12 de 80
        // programas", put together when shown so that it follows the language.
        const Text detail = refusal ? refusal : Text([stats] {
            return tr("%1 de %2 programas").arg(stats.trimmed).arg(stats.processes);
        });
        scheduleFreeResult(QStringLiteral("manual"), beforeMb, detail, !refusal);
    });
}

bool BoostController::canFreeMemory() const
{
    return SystemBoost::mayTrimOthers(m_environment.system);
}

QString BoostController::lastFreeText() const
{
    // The text is made at each call from a stored function, which lets retranslate renew it just
    // by emitting the signal. Before the first free there is no function, and the answer is an
    // empty string.
    return m_lastFree ? m_lastFree() : QString();
}

// Why a trim reached no program, when every one that qualified refused; empty
// when any was trimmed or none refused. Without root the kernel lets no
// program page another one out.
BoostController::Text BoostController::trimRefusal(const SystemBoost::TrimStats& stats)
{
    // One trimmed program is enough: 3 trimmed and 50 refused is still a free that was made.
    if (stats.trimmed > 0)
        return {};
    // Missing rights are named before missing support, so when both counts are above zero the user
    // reads the cause that rights could remedy.
    if (stats.notPermitted > 0)
        return [] { return tr("não foi possível: requer administrador"); };
    if (stats.unsupported > 0)
        return [] { return tr("Indisponível neste sistema"); };
    // Nothing trimmed and nothing refused means no program qualified. Callers take the empty
    // answer as a free that was made, and it goes into the history.
    return {};
}

void BoostController::scheduleFreeResult(const QString& source, double beforeMb, const Text& detail,
    bool reachedAny)
{
    // The timer belongs to this object, so a controller destroyed during the pause drops the call.
    // m_freeing is still true here and keeps a second free from mixing its effect into the
    // measurement.
    QTimer::singleShot(FreeResultDelayMs, this, [this, source, beforeMb, detail, reachedAny] {
        recordFreeResult(source, beforeMb, detail, reachedAny);
    });
}

void BoostController::recordFreeResult(const QString& source, double beforeMb, const Text& detail,
    bool reachedAny)
{
    // Memory that came free while the trim reached nothing was not its doing.
    const double freedMb = availableMb() - beforeMb;
    // A gain of 1 MB or less counts as none. From 4000 MB to 4512.4 the result is 512.4 and reads
    // as 512 MB freed; from 4000 to 4000.8 the memory counts as already lean. A negative
    // difference, when programs took more meanwhile, lands there too.
    const bool freed = reachedAny && freedMb > 1;
    // Has to be cleared before the signal and the new sample below, since both look at it or at
    // what depends on it.
    m_freeing = false;
    // Keeps the figures and not the finished sentence, so the line can be worded again in another
    // language.
    m_lastFree = [reachedAny, freed, freedMb, detail] {
        const QString text = !reachedAny ? tr("Memória não liberada")
            : freed                      ? tr("%1 liberados").arg(formatMegabytes(freedMb))
                                         : tr("Memória já estava enxuta");
        const QString more = detail ? detail() : QString();
        return more.isEmpty() ? text : text + DetailSeparator + more;
    };
    // A free that reached no program made none: the result line says why,
    // and the list keeps only the frees that were made.
    if (reachedAny) {
        const QDateTime at = now();
        // The moment is kept twice: "when" is the text to show, "at" the ISO form from which
        // rewriteHistoryMoments makes that text again. A free that gained nothing worth naming
        // shows a dash as its amount.
        const QVariantMap entry{
            {QStringLiteral("when"), momentText(at)},
            {QStringLiteral("at"), at.toString(Qt::ISODate)},
            {QStringLiteral("source"), source},
            {QStringLiteral("freed"), freed ? formatMegabytes(freedMb) : QStringLiteral("\u2014")},
        };
        // Newest first, so the cut takes the oldest: the 21st entry goes. It is a loop because the
        // list read from the settings is not cut on loading and may be longer.
        m_freeHistory.prepend(entry);
        while (m_freeHistory.size() > HistoryLimit)
            m_freeHistory.removeLast();
        // Saved on its own under the same group the constructor reads, as saveOptions leaves the
        // history out.
        QSettings().setValue(QStringLiteral("boost/history"), m_freeHistory);
    }
    emit freeingChanged();
    sampleMemory();
}

// Each entry's moment in the current language's form; an entry kept by an
// older version, with no moment of its own, keeps the text it had.
void BoostController::rewriteHistoryMoments()
{
    // Changes the list in memory only; the new texts reach the settings when the next free is
    // recorded and the whole list is written.
    for (QVariant& item : m_freeHistory) {
        QVariantMap entry = item.toMap();
        const QDateTime at = QDateTime::fromString(entry.value(QStringLiteral("at")).toString(), Qt::ISODate);
        if (!at.isValid())
            continue;
        entry.insert(QStringLiteral("when"), momentText(at));
        // toMap gave a copy, so without this assignment the change would be lost. The other loops
        // that edit entries of a list follow the same pattern.
        item = entry;
    }
}

QString BoostController::formatMegabytes(double mb)
{
    // From 1024 up the amount is shown in GB with one decimal in the locale's form: 1536 gives 1.5
    // GB. The test is on the unrounded figure, so 1023.6 still reads "1024 MB".
    if (mb >= 1024)
        return QLocale().toString(mb / 1024, 'f', 1) + QStringLiteral(" GB");
    // Rounds half up and never shows less than zero: 0.4 gives 0 MB, 0.5 gives 1 MB and -30 gives
    // 0 MB.
    return QString::number(qint64(std::floor(std::max(mb, 0.0) + 0.5))) + QStringLiteral(" MB");
}

QString BoostController::cleanAmount(double mb, qint64 files)
{
    // Compares the texts, not the numbers, so the wording with a file count appears exactly when
    // the amount would read as zero. 12 files of 0.3 MB in all give "12 arquivos (menos de 1 MB)",
    // while 0.6 MB gives "1 MB". With no files the plain zero is right.
    if (files <= 0 || formatMegabytes(mb) != formatMegabytes(0))
        return formatMegabytes(mb);
    return files == 1 ? tr("1 arquivo (menos de 1 MB)") : tr("%1 arquivos (menos de 1 MB)").arg(files);
}

// ---- deep clean ----

bool BoostController::prepareDeepClean(QString& token, QString& tokenPath)
{
    // Starts from an emptied folder, so token and result files of an earlier run are gone, and
    // leaves one new token file in it. Any failed step answers false, and token and tokenPath
    // count only when the answer is true.
    const QString folder = m_environment.deepCleanFolder;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // A link in the folder's place goes as a link: its target is not ours to empty.
    if (QFileInfo(folder).isSymLink())
        QFile::remove(folder);
    else
        QDir(folder).removeRecursively();
    // The folder was just removed and has to be made again. mkpath leaves the permissions to the
    // process's mask, hence the explicit owner-only mode; if it cannot be set, the preparation
    // fails.
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // One random text serves three times: as the file's name, as its contents and as the argument
    // of the elevated copy.
    token = randomToken();
    // The elevated copy takes no step through a link: those above the product
    // folder, the user's own, are resolved here.
    const std::string named = platform::FolderWalk::resolveLinksAbove(QFile::encodeName(folder).toStdString(), 2);
    if (named.empty())
        return false;
    tokenPath = QFile::decodeName(named.c_str()) + QLatin1Char('/') + token + QStringLiteral(".token");
    QFile file(tokenPath);
    // NewOnly makes the open fail if something already has that name, instead of writing into a
    // file not made here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // Hex digits take one byte each in Latin-1, so a full write is 64 bytes.
    const QByteArray bytes = token.toLatin1();
    return file.write(bytes) == bytes.size();
}

void BoostController::deepClean()
{
    // Shares the flag with the ordinary frees, since two at once would count each other's memory.
    if (m_freeing)
        return;
    QString token;
    QString tokenPath;
    if (!prepareDeepClean(token, tokenPath)) {
        // m_freeing was not set yet, so there is nothing to undo. The signal is still needed to
        // have the result line read again.
        m_lastFree = [] { return tr("Não foi possível preparar a limpeza profunda."); };
        emit freeingChanged();
        return;
    }
    // Beside the token file, under the resolved folder and with the same random name;
    // runElevatedDeepClean looks for the copy's answer there.
    const QString resultPath = QFileInfo(tokenPath).path() + QLatin1Char('/') + token + QStringLiteral(".json");
    m_freeing = true;
    emit freeingChanged();
    const double beforeMb = availableMb();
    // The running copy cannot see which game is boosted, so the pids to leave alone go along as
    // one argument such as "812,4410". With none the argument is "0", because --skip must be
    // followed by a value.
    QStringList skipList;
    for (const std::uint32_t pid : skipSet())
        skipList.append(QString::number(pid));
    const QStringList arguments{QStringLiteral("--deep-clean"), QDir::toNativeSeparators(tokenPath),
        QStringLiteral("--token"), token, QStringLiteral("--skip"),
        skipList.isEmpty() ? QStringLiteral("0") : skipList.join(QLatin1Char(','))};
    // The application starts itself again with the --deep-clean argument unless the environment
    // names another program.
    const QString exe = QDir::toNativeSeparators(m_environment.deepCleanProgram.isEmpty()
            ? QCoreApplication::applicationFilePath()
            : m_environment.deepCleanProgram);
    const ElevatedWait wait{m_environment.deepCleanPromptMs, m_environment.deepCleanWaitMs};
    // Goes to the global pool, not to m_trimPool or m_boostPool: the password prompt may stay open
    // for long, and neither a boost nor the destructor's wait should hang on it.
    QtConcurrent::run([elevation = m_environment.elevation, exe, arguments, resultPath, tokenPath, wait] {
        return runElevatedDeepClean(elevation, exe, arguments, resultPath, tokenPath, wait);
    }).then(this, [this, beforeMb](const DeepCleanRun& run) { onDeepCleaned(run, beforeMb); });
}

namespace {

// The copy deletes its token file as it starts, so the file's going marks
// the end of the prompt, however long the user took over the password. Until
// then the file is kept fresh: the copy refuses a token older than two
// minutes, and a slow password is no stale token.
platform::ElevationLauncher::Run awaitElevatedCopy(const platform::ElevationLauncher::Process& process,
    const QString& tokenPath, BoostController::ElevatedWait wait)
{
    using platform::ElevationLauncher;
    // Limits the prompt alone. Once the token file is gone the work gets its own full workMs, so
    // time spent on the password is not taken from the cleaning.
    const QDeadlineTimer prompt(wait.promptMs);
    for (;;) {
        const ElevationLauncher::Run run = ElevationLauncher::wait(process, PromptPoll);
        if (run.outcome != ElevationLauncher::Outcome::Running)
            return run;
        // The answer of this longer wait may still be Running, when the copy needs more than
        // workMs; the caller deals with that.
        if (!QFile::exists(tokenPath))
            return ElevationLauncher::wait(process, std::chrono::milliseconds(wait.workMs));
        // Gives up with the outcome still Running. The check comes after the look at the file, so
        // a copy that began just before the limit is still waited for.
        if (prompt.hasExpired())
            return run;
        QFile token(tokenPath);
        // ExistingOnly matters: the copy may delete the file between the check above and this
        // open. Creating it again would hide that the prompt has ended, and the loop would run
        // until the limit.
        if (token.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            token.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
}

} // namespace

BoostController::DeepCleanRun BoostController::runElevatedDeepClean(const platform::ElevationSettings& elevation,
    const QString& exe, const QStringList& arguments, const QString& resultPath, const QString& tokenPath,
    ElevatedWait wait)
{
    // Blocks for as long as the prompt and the work take, so it belongs on a worker thread. It
    // uses nothing of the controller, only what it is given.
    std::vector<std::string> vector;
    for (const QString& argument : arguments)
        vector.push_back(argument.toStdString());
    const platform::ElevationLauncher launcher(elevation);
    const auto process = launcher.start(exe.toStdString(), vector);
    platform::ElevationLauncher::Run run;
    if (process) {
        run = awaitElevatedCopy(*process, tokenPath, wait);
        // A limit ran out. The process is not ended from here, only handed over to be collected
        // when it finishes, and the thread is free again.
        if (run.outcome == platform::ElevationLauncher::Outcome::Running)
            platform::ElevationLauncher::reapWhenDone(*process);
    }
    // Also covers the cases in which the copy never ran. A copy that starts after the limit finds
    // no token file left.
    QFile::remove(tokenPath);
    if (run.outcome == platform::ElevationLauncher::Outcome::Refused)
        return {DeepCleanRun::Cancelled, {}, run.refusal};
    if (run.outcome == platform::ElevationLauncher::Outcome::NotStarted)
        return {};
    // From here the result file decides and not the outcome of the process: a copy that ran out of
    // time or ended without writing it gives NoAnswer.
    QFile file(resultPath);
    if (!file.open(QIODevice::ReadOnly))
        return {DeepCleanRun::NoAnswer, {}, {}};
    const DeepCleanResult result = DeepCleanResult::fromJson(file.readAll());
    file.close();
    // Read once and removed, since no later run would look for this name.
    file.remove();
    return {DeepCleanRun::Done, result, {}};
}

// What the elevation tool said it refused for; a plain cancel for a dismissed
// prompt or a tool that could not start.
BoostController::Text BoostController::deepCleanRefusal(const std::optional<platform::ElevationRefusal>& refusal)
{
    using Kind = platform::ElevationRefusal::Kind;
    // The checks go from the causes with a text of their own to the general one at the end, which
    // also serves when there is no refusal at all.
    if (refusal && refusal->kind == Kind::NotAuthorised)
        return [] { return tr("Limpeza profunda cancelada: a senha de administrador não foi aceita. Tente de novo."); };
    if (refusal && refusal->kind == Kind::NoAgent) {
        return [] {
            return tr("Limpeza profunda cancelada: nenhum pedido de permissão de administrador pôde ser mostrado, "
                      "pois falta um agente de autenticação do polkit nesta sessão.");
        };
    }
    // The sentence has a place for the reason, so a failure without one falls through to the plain
    // text instead of showing empty brackets.
    if (refusal && refusal->kind == Kind::Failed && !refusal->reason.empty()) {
        // The reason is copied into the function because m_lastFree keeps it long after the run it
        // came from is gone.
        return [reason = QString::fromStdString(refusal->reason)] {
            return tr("Limpeza profunda cancelada: o pedido de permissão de administrador falhou (%1).").arg(reason);
        };
    }
    return [] { return tr("Limpeza profunda cancelada (precisa da permissão de administrador)."); };
}

QString BoostController::deepCleanDetail(const DeepCleanResult& result)
{
    // The program count is always there, the other parts only when the copy reports them done: 42
    // with both gives "42 programas · lista de espera · cache de arquivos".
    QStringList parts{tr("%1 programas").arg(result.trimmed)};
    if (result.standby)
        parts.append(tr("lista de espera"));
    if (result.fileCache)
        parts.append(tr("cache de arquivos"));
    return parts.join(DetailSeparator);
}

void BoostController::onDeepCleaned(const DeepCleanRun& run, double beforeMb)
{
    switch (run.outcome) {
    case DeepCleanRun::Cancelled:
        // A cancelled run schedules no result, so the flag has to be cleared here or no further
        // free could start. The other two outcomes leave that to recordFreeResult, which measures
        // the memory again.
        m_freeing = false;
        m_lastFree = deepCleanRefusal(run.refusal);
        emit freeingChanged();
        return;
    case DeepCleanRun::NoAnswer:
        scheduleFreeResult(QStringLiteral("deep"), beforeMb, [] { return tr("sem resposta"); });
        return;
    case DeepCleanRun::Done:
        scheduleFreeResult(QStringLiteral("deep"), beforeMb, [result = run.result] { return deepCleanDetail(result); });
        return;
    }
}

// ---- game boost ----

void BoostController::setRunningGame(const QString& game, const QString& exe)
{
    // The same game reported again changes nothing, and the program's path may differ in case.
    // Without this check a repeated report would apply the boost and free memory each time.
    if (game == m_currentGame && exe.compare(m_currentExe, Qt::CaseInsensitive) == 0)
        return;
    // Remembered even while the boost is switched off, so that setBoostEnabled can boost a game
    // that is already open.
    m_currentGame = game;
    m_currentExe = exe;
    if (game.isEmpty() || exe.isEmpty())
        restoreBoost();
    else if (m_boostEnabled)
        applyBoost();
    // Outside the branches on purpose: game mode has its own switch and follows the game whether
    // or not the boost is enabled.
    updateGameMode();
}

void BoostController::applyBoost()
{
    if (m_currentExe.isEmpty())
        return;
    const std::uint32_t pid = SystemBoost::findProcessId(m_currentExe, player(), m_environment.system);
    if (pid == 0)
        return;
    // Game and pid are set before the worker has done anything, while m_stepsBack stays false
    // until the results arrive. In between no step rows are built.
    m_boostGame = m_currentGame;
    m_boostPid = pid;
    m_stepsBack = false;
    // Marks this apply as the current one. If two options change quickly, applies 5 and 6 are both
    // queued, and the results of 5 are dropped because the counter already stands at 6.
    const quint64 generation = ++m_boostGeneration;
    // A copy of the options as they are now, so a setter called while the task waits cannot change
    // what it applies; that setter queues an apply of its own.
    const BoostOptions options{m_highPriority, m_noPowerThrottling, m_powerPlan, m_calmBackground, m_performanceCores};
    QtConcurrent::run(&m_boostPool, [boost = &m_systemBoost, pid, exe = m_currentExe, options,
                                        system = m_environment.system] {
        // What this system lacks, asked again with each boost: a power
        // daemon may have come since.
        return std::pair(boost->apply(pid, exe, options), SystemBoost::missingSteps(system));
    }).then(this, [this, generation](const std::pair<QList<BoostStepResult>, QStringList>& done) {
        // Taken even from an outdated apply: what the system lacks does not depend on the game or
        // the options.
        setUnavailableSteps(done.second);
        onBoostApplied(generation, done.first);
    });
}

void BoostController::onBoostApplied(quint64 generation, const QList<BoostStepResult>& results)
{
    // A newer apply or a restore came in between; showing these results would describe a state
    // that is no longer wanted.
    if (generation != m_boostGeneration)
        return;
    m_stepResults = results;
    m_stepsBack = true;
    updateBoostSteps();
    emit boostChanged();
    // Comes after the steps so the game is already in the skip set through m_boostPid. If another
    // free is running, freeMemory returns without doing anything. An apply repeated for a changed
    // option passes here too.
    if (m_freeOnBoost)
        freeMemory();
}

void BoostController::restoreBoost()
{
    // Must be read before the members below are cleared, as it decides whether the interface hears
    // of a change.
    const bool wasActive = boostActive();
    // Makes the results of any apply still on its way outdated, so they cannot bring the step rows
    // back after this call.
    ++m_boostGeneration;
    // Queued even when nothing shows as applied: an apply asked a moment ago
    // may still be on its way.
    queueRestore();
    m_boostPid = 0;
    m_boostGame.clear();
    m_boostSteps.clear();
    m_stepResults.clear();
    m_stepsBack = false;
    if (wasActive)
        emit boostChanged();
}

// Nothing waits for a restore but the destructor, through the pool.
void BoostController::queueRestore()
{
    // The future is dropped on purpose, as nobody needs the answer. The bare pointer holds because
    // the destructor waits for this pool.
    std::ignore = QtConcurrent::run(&m_boostPool, [boost = &m_systemBoost] { boost->restore(); });
}

void BoostController::updateBoostSteps()
{
    // Built anew from m_stepResults, which hold keys and states but no texts. The same call
    // therefore serves new results, a change of game mode and a change of language.
    m_boostSteps.clear();
    for (const BoostStepResult& step : m_stepResults) {
        QString state;
        switch (step.state) {
        case BoostStepResult::Applied:
            // The background step covers many programs, so it shows how many were calmed, such as
            // "12 acalmados"; the other steps are simply on.
            state = step.key == QLatin1String("background") ? tr("%1 acalmados").arg(step.count) : tr("Ativo");
            break;
        case BoostStepResult::AlreadySo:
            state = tr("Já estava");
            break;
        case BoostStepResult::Refused:
            state = tr("Linux recusou");
            break;
        // Whether the platform lacks the setting or this machine does, it
        // is the one thing to the player: not available here.
        case BoostStepResult::NotOnThisSystem:
        default:
            state = tr("Indisponível neste sistema");
            break;
        }
        // A setting that already had the wanted value counts as ok, just like one applied now.
        m_boostSteps.append(QVariantMap{{QStringLiteral("label"), stepLabel(step.key)},
            {QStringLiteral("state"), state},
            {QStringLiteral("ok"), step.state == BoostStepResult::Applied || step.state == BoostStepResult::AlreadySo}});
    }
    // Game mode tunes the boosted game beside these steps, and counts
    // among them while the daemon holds or refuses it.
    const GameModeLink::State gameMode = m_gameMode->state();
    // Waits for m_stepsBack so that the game mode row does not stand alone before the others
    // arrive. Idle and Absent add no row.
    if (m_stepsBack && (gameMode == GameModeLink::State::Held || gameMode == GameModeLink::State::Refused)) {
        const bool held = gameMode == GameModeLink::State::Held;
        m_boostSteps.append(QVariantMap{{QStringLiteral("label"), stepLabel(QStringLiteral("gamemode"))},
            {QStringLiteral("state"), held ? tr("Ativo") : tr("gamemoded recusou")},
            {QStringLiteral("ok"), held}});
    }
}

void BoostController::setUnavailableSteps(QStringList keys)
{
    // Sorted so that only the contents count: "power, plan" and "plan, power" compare equal and
    // emit nothing.
    keys.sort();
    if (keys == m_unavailableSteps)
        return;
    m_unavailableSteps = keys;
    emit unavailableStepsChanged();
}

void BoostController::onGameModeChanged()
{
    emit tweaksChanged();
    // While the results are still out there is nothing to rebuild; onBoostApplied will read the
    // daemon's state itself.
    if (m_stepsBack) {
        updateBoostSteps();
        emit boostChanged();
    }
}

QString BoostController::stepLabel(const QString& key)
{
    if (key == QLatin1String("priority"))
        return tr("Prioridade alta");
    if (key == QLatin1String("power"))
        return tr("Sem economia de energia");
    if (key == QLatin1String("plan"))
        return tr("Perfil de desempenho");
    if (key == QLatin1String("background"))
        return tr("Apps em segundo plano");
    if (key == QLatin1String("cores"))
        return tr("Núcleos de desempenho");
    if (key == QLatin1String("gamemode"))
        return tr("Modo de jogo (GameMode)");
    // An unknown key is shown as it is, so a step without a label still has a name in its row.
    return key;
}

void BoostController::retranslate()
{
    // The categories are asked for again only for their texts and matched by key. Sizes, file
    // counts and ticks stay in the items, where a call to buildCleanItems would reset the sizes.
    QHash<QString, PcCleaner::Category> byKey;
    for (const PcCleaner::Category& category : PcCleaner::categories(m_environment.cleanRoots))
        byKey.insert(category.key, category);
    for (QVariant& item : m_cleanItems) {
        QVariantMap map = item.toMap();
        const auto found = byKey.constFind(map.value(QStringLiteral("key")).toString());
        // A category no longer listed, or one without a label, keeps the text it had.
        if (found == byKey.constEnd() || found->label.isEmpty())
            continue;
        map.insert(QStringLiteral("label"), found->label);
        map.insert(QStringLiteral("detail"), found->detail);
        item = map;
    }
    emit cleanChanged();
    // Has to come before the signal, which makes the interface read the history and the last
    // result again.
    rewriteHistoryMoments();
    emit freeingChanged();
    if (boostActive()) {
        updateBoostSteps();
        emit boostChanged();
    }
    emit tweaksChanged();
}

// ---- gaming switches ----

std::uint32_t BoostController::player() const
{
    // The user whose processes are searched for the game: the one running this program, unless the
    // environment names another.
    return m_environment.player.value_or(::getuid());
}

bool BoostController::gameModeOn() const
{
    // Opened anew for each question and not cached, so a value another program wrote to the file
    // is seen.
    const platform::GamingSwitchStore store(m_environment.gamingSwitchesFile.toStdString());
    return store.read(GameBarStore, GameModeValue) != 0u;
}

void BoostController::setGameModeOn(bool on)
{
    const platform::GamingSwitchStore store(m_environment.gamingSwitchesFile.toStdString());
    // The write comes first because both the signal's listeners and updateGameMode read the switch
    // back from the store.
    store.write(GameBarStore, GameModeValue, on ? 1 : 0);
    emit tweaksChanged();
    updateGameMode();
}

bool BoostController::gameModeAvailable() const
{
    return m_gameMode->available();
}

QString BoostController::gameModeNote() const
{
    switch (m_gameMode->state()) {
    case GameModeLink::State::Absent:
        return tr("Indisponível: o gamemode não está instalado ou não responde");
    case GameModeLink::State::Held:
        return tr("Ativo: o gamemoded cuida do jogo aberto");
    case GameModeLink::State::Refused:
        return tr("O gamemoded recusou o jogo aberto");
    case GameModeLink::State::Idle:
        // Idle shares the text after the switch, which also gives the function an answer for a
        // value outside the four cases.
        break;
    }
    return tr("O gamemoded ajusta o sistema enquanto o jogo roda");
}

// The daemon holds the running game while the switch is on; a game whose
// process is not found, or none, lets go of whatever it held.
void BoostController::updateGameMode()
{
    const bool wanted = gameModeOn() && !m_currentGame.isEmpty() && !m_currentExe.isEmpty();
    // A process id of 0 means hold nothing, so the same call also releases the game when the
    // switch goes off or the game closes.
    m_gameMode->hold(wanted ? SystemBoost::findProcessId(m_currentExe, player(), m_environment.system) : 0);
}

// ---- clean-up ----

void BoostController::buildCleanItems()
{
    m_cleanItems.clear();
    for (const PcCleaner::Category& category : PcCleaner::categories(m_environment.cleanRoots)) {
        // A size of -1 marks a category not scanned yet, apart from one scanned and found empty.
        // Since the settings list the unticked keys, a category not seen before starts ticked.
        m_cleanItems.append(QVariantMap{{QStringLiteral("key"), category.key},
            {QStringLiteral("label"), category.label},
            {QStringLiteral("detail"), category.detail},
            {QStringLiteral("mb"), -1.0},
            {QStringLiteral("files"), 0},
            {QStringLiteral("checked"), !m_cleanUnchecked.contains(category.key)}});
    }
}

double BoostController::cleanSelectedMb() const
{
    double total = 0;
    for (const QVariant& item : m_cleanItems) {
        const QVariantMap map = item.toMap();
        const double mb = map.value(QStringLiteral("mb")).toDouble();
        // The test for more than zero keeps the -1 of unscanned categories out of the sum: 120, -1
        // and 30 give 150.
        if (map.value(QStringLiteral("checked")).toBool() && mb > 0)
            total += mb;
    }
    return total;
}

void BoostController::setCleanChecked(const QString& key, bool checked)
{
    for (QVariant& item : m_cleanItems) {
        QVariantMap map = item.toMap();
        if (map.value(QStringLiteral("key")).toString() == key) {
            map.insert(QStringLiteral("checked"), checked);
            item = map;
        }
    }
    // Removed before it may be added, so unticking the same key twice leaves it in the list once.
    m_cleanUnchecked.removeAll(key);
    if (!checked)
        m_cleanUnchecked.append(key);
    saveOptions();
    emit cleanChanged();
}

qint64 BoostController::cleanSelectedFiles() const
{
    qint64 total = 0;
    for (const QVariant& item : m_cleanItems) {
        const QVariantMap map = item.toMap();
        if (map.value(QStringLiteral("checked")).toBool())
            total += std::max(map.value(QStringLiteral("files")).toLongLong(), qint64(0));
    }
    return total;
}

void BoostController::setSizes(const PcCleaner::Sizes& sizes)
{
    // Touches only the figures. A tick changed while the scan was running stays as the user left
    // it.
    for (QVariant& item : m_cleanItems) {
        QVariantMap map = item.toMap();
        const PcCleaner::Usage usage = sizes.value(map.value(QStringLiteral("key")).toString());
        map.insert(QStringLiteral("mb"), double(usage.bytes) / BytesPerMb);
        map.insert(QStringLiteral("files"), usage.files);
        item = map;
    }
}

void BoostController::scanFiles()
{
    // A scan and a clean keep each other out, as sizes read halfway through a deletion would be
    // wrong at once.
    if (m_scanning || m_cleaning)
        return;
    m_scanning = true;
    m_cleanText = tr("Analisando...");
    emit cleanChanged();
    // A quick scan can end before its continuation is attached, which would then
    // run inside this call; `scanning` is promised to hold until it returns.
    QtConcurrent::run([roots = m_environment.cleanRoots] { return PcCleaner::scanSizes(roots); })
        .then(this, [this](const PcCleaner::Sizes& sizes) {
            QMetaObject::invokeMethod(this, [this, sizes] { onScanned(sizes); }, Qt::QueuedConnection);
        });
}

void BoostController::onScanned(const PcCleaner::Sizes& sizes)
{
    // The sizes go in first because the sentence below sums them, over the categories ticked at
    // this moment and not when the scan began.
    setSizes(sizes);
    m_scanning = false;
    m_cleanText = tr("%1 podem ser apagados").arg(cleanAmount(cleanSelectedMb(), cleanSelectedFiles()));
    emit cleanChanged();
}

void BoostController::cleanFiles()
{
    if (m_scanning || m_cleaning)
        return;
    // The ticks are collected here and handed over by value, so changes made during the clean do
    // not alter what is deleted.
    QSet<QString> keys;
    for (const QVariant& item : m_cleanItems) {
        const QVariantMap map = item.toMap();
        if (map.value(QStringLiteral("checked")).toBool())
            keys.insert(map.value(QStringLiteral("key")).toString());
    }
    // Nothing ticked ends here, before m_cleaning is set, so no state has to be undone.
    if (keys.isEmpty())
        return;
    m_cleaning = true;
    m_cleanText = tr("Limpando...");
    emit cleanChanged();
    // As with the scan: `cleaning` holds until this call has returned.
    QtConcurrent::run([keys, roots = m_environment.cleanRoots] { return PcCleaner::cleanCategories(keys, roots); })
        .then(this, [this](const PcCleaner::Result& result) {
            QMetaObject::invokeMethod(this, [this, result] { onCleaned(result); }, Qt::QueuedConnection);
        });
}

void BoostController::onCleaned(const PcCleaner::Result& result)
{
    m_cleaning = false;
    // States what was really deleted, from the result, and not the sizes of the last scan. Files
    // that could not be removed are added as a count when there are any.
    QString text = tr("%1 apagados").arg(cleanAmount(double(result.bytes) / BytesPerMb, result.files));
    if (result.failed != 0)
        text += tr(" · %1 em uso ficaram").arg(result.failed);
    m_cleanText = text;
    emit cleanChanged();
    // Brings the sizes up to date after the deletion. m_scanning is not set for it, so the
    // interface shows no second scan, and the sentence travels along to be put back.
    QtConcurrent::run([roots = m_environment.cleanRoots] { return PcCleaner::scanSizes(roots); })
        .then(this, [this, text](const PcCleaner::Sizes& sizes) { onRescanned(sizes, text); });
}

void BoostController::onRescanned(const PcCleaner::Sizes& sizes, const QString& text)
{
    setSizes(sizes);
    // Keeps the message about what was deleted, where onScanned would have replaced it with what
    // can still be deleted.
    m_cleanText = text;
    emit cleanChanged();
}
