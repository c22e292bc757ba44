// The window's start and idle cost, as a player meets them, with the real
// entry (the entry harness) on the display given in DISPLAY:
//
//   start  the launcher's CLOCK_MONOTONIC just before the fork, to the
//          window's first frame on screen; N starts signed out, then N with a
//          saved session (signed in at start against the service stand-in),
//          timed to the first frame and to the dashboard's first frame. The
//          program runs as an account made for the run, so the session lands
//          in a home of its own.
//   idle   in the route lab (root): signed in, the lab's game playing and its
//          route on by itself; every page shown once; then the process's CPU
//          time over S seconds with the window shown on the routes page,
//          minimised, and hidden as in the tray, and its memory
//          (/proc/<pid>/smaps_rollup) at the end of each of those minutes;
//          with the frames drawn and the threads that spent the time.
//
//          Beside the starts, the window left alone for S seconds signed
//          out on the sign-in page, and signed in on the dashboard with no
//          game and no route.
//
//   bench_window [--starts N] [--idle-seconds S] [--only start|idle] [--scenegraph software|opengl]
//
// Without --scenegraph the program picks its scene graph itself, as a player's
// would; the other one is there to compare.
//
// The idle phase starts the lab's game, a program named like a profile's
// game: run it under flock /tmp/quorvel-lab.lock.
#include "AuthEndpoints.h"
#include "HarnessProcess.h"
#include "RouteLab.h"
#include "StandInProcess.h"
#include "ThrowawayAccount.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <ctime>
#include <optional>

#include <unistd.h>

namespace {

// The bound of a single wait, not of a whole run: a start that goes through six waits for output
// may take several of these before it fails. The wait for the lab's route allows three times as
// long.
constexpr int LongWaitMs = 60000;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// These targets feed the printed "met" or "MISSED" alone. A missed target leaves the exit code at
// 0; a step that could not be carried out, or a route that did not stay on, makes it ExitFailed.
constexpr double TargetFirstFrameMs = 1000;
constexpr double TargetDashboardMs = 1500;
constexpr double TargetShownRoutesCpuPercent = 10;
constexpr double TargetIdleCpuPercent = 1;
constexpr double TargetResidentMiB = 150;

// Clicked in this order by the idle phase, which stops at the first button that does not answer
// "clicked <name> 1". A renamed button therefore has to be renamed here too.
const QStringList PageButtons = {"navHome",     "navRoutes",  "navGames",   "navBoost",  "navSessions",
                                 "navHistory",  "navNetwork", "navAccount", "navSettings"};

QTextStream& out()
{
    // One stream for the whole program, since two QTextStreams on stdout would buffer apart and
    // could mix up their order. Text stays in its buffer until Qt::endl flushes it.
    static QTextStream stream(stdout);
    return stream;
}

qint64 monotonicNs()
{
    // This clock is common to all processes of the machine, so a stamp the harness prints can be
    // subtracted from one taken here. A timer that counts from its own start could not be compared
    // across the two.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QByteArray readAll(const QString& path)
{
    // An unreadable file looks the same as an empty one. The /proc readers below depend on that,
    // as a process or thread may end between being listed and being read.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString loadAverage()
{
    // The line holds more than the three averages: "0.52 0.58 0.59 1/467 12345" gives "0.52 0.58
    // 0.59". An unreadable file splits into a single empty field and gives "?".
    const QList<QByteArray> fields = readAll(QStringLiteral("/proc/loadavg")).split(' ');
    return fields.size() < 3 ? QStringLiteral("?") : QString::fromLatin1(fields[0] + ' ' + fields[1] + ' ' + fields[2]);
}

// Takes its list by value, so sorting leaves the caller's in the order measured, which listed()
// prints. An even count averages the middle two: 900, 700, 800, 1000 sorts to 700, 800, 900, 1000
// and gives 850. An empty list gives -1.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString listed(const QList<double>& values)
{
    QStringList words;
    for (double value : values)
        words.append(QString::number(value, 'f', 0));
    return words.join(QLatin1Char(' '));
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

// The scene graph asked of every run: empty for the program's own choice,
// "software" or "opengl" to compare with the other.
QString& sceneGraphAsked()
{
    // main assigns it through the returned reference, after parsing and before the first run;
    // askSceneGraph() reads it for each process started.
    static QString asked;
    return asked;
}

void askSceneGraph(QProcessEnvironment& env)
{
    // Both variables go first, so that one inherited from the caller's shell cannot decide the
    // scene graph. With nothing asked for, neither is set and the program chooses.
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("QSG_RHI_BACKEND"));
    if (sceneGraphAsked() == QLatin1String("software"))
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    else if (sceneGraphAsked() == QLatin1String("opengl"))
        env.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
}

// --- start ------------------------------------------------------------------

// The harness's stamps on the way to the first frame: main() entered, the
// application and its controllers made, the window's QML loaded.
const QStringList Phases = {QStringLiteral("main"), QStringLiteral("composed"), QStringLiteral("loaded")};

// The lists grow by one entry per successful start, as timeOneStart() appends after all of its
// lines have been found. Times are milliseconds since the launch. Signed-out starts leave
// signedInMs and dashboardMs empty.
struct StartTimes {
    // Keyed by the names in Phases. A phase's time counts from the launch, not from the end of the
    // phase before it.
    QMap<QString, QList<double>> phaseMs;
    QList<double> firstMs;
    // "authenticated=1" read by the launcher: the saved session verified and
    // the window's own handlers of it run, the shell with its pages made.
    QList<double> signedInMs;
    QList<double> dashboardMs;
};

// Times starts of the harness under a throwaway account. prepare() has to succeed first, because
// the other steps use the account it makes. saveSession() changes what later starts find in the
// account's home, so the signed-out runs belong before it and the dashboard runs after it. A step
// that returns false leaves its reason in problem().
class StartBench {
public:
    bool prepare();
    // One start to the frames asked for; false when one never came.
    bool timeOneStart(bool withDashboard, StartTimes& times);
    bool saveSession();
    // One more start, then the window left alone on the sign-in page (or the
    // dashboard, with the saved session) while its CPU is measured.
    bool idleAfterStart(bool withDashboard, int seconds);
    QString problem() const { return m_problem; }

private:
    QProcessEnvironment environment() const;
    // Returns false so that a step can record its reason and leave in one statement.
    bool fail(const QString& problem)
    {
        m_problem = problem;
        return false;
    }

    QTemporaryDir m_folder;
    // Empty until prepare() has checked and opened the folder, since the home's path lies in it.
    // environment() dereferences it without a test.
    std::optional<ThrowawayAccount> m_account;
    std::optional<StandInProcess> m_standIn;
    QString m_apiUrl;
    QString m_harness;
    QString m_demoSession;
    QString m_problem;
};

bool StartBench::prepare()
{
    if (!m_folder.isValid())
        return fail(QStringLiteral("no temporary folder"));
    // The account reaches its home and the programs through this folder; the
    // build folder may be closed to it.
    QFile::setPermissions(m_folder.path(), ThrowawayAccount::ownerOnly() | QFile::ReadOther | QFile::ExeOther);
    m_harness = m_folder.filePath(QStringLiteral("quorvel"));
    m_demoSession = m_folder.filePath(QStringLiteral("demo_session"));
    if (!QFile::copy(HarnessProcess::harnessPath(), m_harness)
        || !QFile::copy(QStringLiteral(DEMO_SESSION_EXECUTABLE), m_demoSession))
        return fail(QStringLiteral("cannot copy the programs"));
    m_account.emplace(m_folder.filePath(QStringLiteral("home")));
    if (!m_account->isValid())
        return fail(QStringLiteral("cannot create the run's account"));
    m_standIn.emplace(m_folder.filePath(QStringLiteral("standin-state.json")));
    m_apiUrl = m_standIn->start();
    if (!m_apiUrl.startsWith(QLatin1String("http://127.0.0.1:")))
        return fail(QStringLiteral("the service stand-in did not start: ") + m_standIn->errors());
    return true;
}

QProcessEnvironment StartBench::environment() const
{
    // The process id keeps the suffix the same for all starts of this run, the demo sign-in
    // included, and different from that of another bench running at the same time.
    QProcessEnvironment env = m_account->environment(QStringLiteral("-bench-%1").arg(::getpid()), m_apiUrl);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUORVEL_HARNESS_FRAMES"), QStringLiteral("1"));
    askSceneGraph(env);
    return env;
}

// The first line starting with each prefix, and when the launcher read it.
class StampedLines {
public:
    // Keeps a reference, so the process has to outlive this object; both users declare it after
    // their HarnessProcess for that reason.
    explicit StampedLines(QProcess& process)
        : m_process(process)
    {
    }
    // The line's text, empty when it never came; lines before `from` are not
    // looked at.
    QString waitFor(const QString& prefix, int timeoutMs = LongWaitMs, qsizetype from = 0);
    // Taken before a command is sent, this is the `from` that makes waitFor() pass over older
    // answers.
    qsizetype count() const { return m_lines.size(); }
    // Takes the exact prefix given to an earlier waitFor(); a prefix that was not waited for, or
    // not found, gives -1.
    qint64 readAt(const QString& prefix) const { return m_readAt.value(prefix, -1); }
    QString all() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QProcess& m_process;
    QStringList m_lines;
    // Runs parallel to m_lines: the entry at an index is when the line at that index was read.
    // Append to both or to neither.
    QList<qint64> m_times;
    QHash<QString, qint64> m_readAt;
};

// Lines are kept and searched again from `from` on every call, so a line that arrived during an
// earlier wait is still found and the waits need not follow the order of the output. With several
// matches the earliest counts.
QString StampedLines::waitFor(const QString& prefix, int timeoutMs, qsizetype from)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // A line still being written stays in the process's buffer until its newline arrives, so a
        // stamp is not parsed half-read.
        while (m_process.canReadLine()) {
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
            // This is the time of reading, not of writing. It serves for lines that carry no stamp
            // of their own, such as "authenticated=1".
            m_times.append(monotonicNs());
        }
        for (qsizetype line = from; line < m_lines.size(); ++line) {
            if (m_lines[line].startsWith(prefix)) {
                m_readAt.insert(prefix, m_times[line]);
                return m_lines[line];
            }
        }
        // Tested after the output was drained and searched, so the last lines of a process that
        // has just ended are still found, and its end cuts the wait short.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return {};
        // Waits in slices of at most 50 ms, so the deadline and the process's state are looked at
        // again even when no output comes. It returns earlier as soon as there is something to
        // read.
        m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 50)));
    }
}

bool StartBench::timeOneStart(bool withDashboard, StartTimes& times)
{
    HarnessProcess run(environment());
    StampedLines lines(run.process());
    // Taken after the environment and the reader are made, so their cost stays out, while all the
    // account does to launch the program is counted.
    const qint64 launched = monotonicNs();
    m_account->start(run, m_harness);
    QStringList phases;
    // A phase that never came leaves an empty string in its place. The check comes later, once the
    // program has been told to quit, so a failed start does not skip the orderly end.
    for (const QString& phase : Phases)
        phases.append(lines.waitFor(QStringLiteral("phase %1 ").arg(phase)));
    const QString first = lines.waitFor(QStringLiteral("frame first "));
    const QString signedIn = withDashboard ? lines.waitFor(QStringLiteral("authenticated=1")) : QString();
    const QString dashboard = withDashboard ? lines.waitFor(QStringLiteral("frame dashboard ")) : QString();
    run.process().write("quit\n");
    run.waitForExit(LongWaitMs);
    // The stamp is the third word, in nanoseconds on the launcher's own clock. With launched at
    // 5000000000000, "frame first 5000900000000" gives 900 ms.
    const auto since = [launched](const QString& line) { return (line.section(' ', 2).toLongLong() - launched) / 1e6; };
    // For the line without a stamp: measured to when the launcher read it, so the delay of the
    // pipe is included.
    const auto readSince = [&](const QString& prefix) { return (lines.readAt(prefix) - launched) / 1e6; };
    // An empty string stands for a line that never came, as a found line holds at least its
    // prefix. Nothing has been appended to `times` yet, so a failed start leaves no partial entry.
    if (phases.contains(QString()) || first.isEmpty() || (withDashboard && (signedIn.isEmpty() || dashboard.isEmpty())))
        return fail(QStringLiteral("no frame came:\n") + lines.all()
                    + QString::fromLocal8Bit(run.process().readAllStandardError()));
    for (qsizetype phase = 0; phase < Phases.size(); ++phase)
        times.phaseMs[Phases[phase]].append(since(phases[phase]));
    times.firstMs.append(since(first));
    if (withDashboard) {
        times.signedInMs.append(readSince(QStringLiteral("authenticated=1")));
        times.dashboardMs.append(since(dashboard));
    }
    return true;
}

bool StartBench::saveSession()
{
    // The tool gets the same account and environment as the window's starts, so the session it
    // saves is where the next start looks for it.
    HarnessProcess tool(environment());
    m_account->start(tool, m_demoSession);
    return tool.waitForExit(LongWaitMs) == 0 || fail(QStringLiteral("the demo account could not sign in"));
}

QString phaseMedians(const StartTimes& times)
{
    // Gives for example "main 20 ms, composed 90 ms, loaded 400 ms", all three from the launch;
    // the difference of two neighbours is roughly what lies between them.
    QStringList words;
    for (const QString& phase : Phases)
        words.append(QStringLiteral("%1 %2 ms").arg(phase).arg(median(times.phaseMs.value(phase)), 0, 'f', 0));
    return words.join(QStringLiteral(", "));
}

bool runStarts(int starts, int idleSeconds)
{
    StartBench bench;
    if (!bench.prepare()) {
        out() << "start: " << bench.problem() << Qt::endl;
        return false;
    }
    StartTimes signedOut;
    StartTimes signedIn;
    out() << "start: load average before " << loadAverage() << Qt::endl;
    for (int start = 0; start < starts; ++start) {
        if (!bench.timeOneStart(false, signedOut)) {
            out() << "start: " << bench.problem() << Qt::endl;
            return false;
        }
    }
    // Has to run before saveSession(): after that the account's window would come up signed in
    // rather than on the sign-in page. Zero seconds skips this measurement.
    if (idleSeconds > 0 && !bench.idleAfterStart(false, idleSeconds)) {
        out() << "idle: " << bench.problem() << Qt::endl;
        return false;
    }
    if (!bench.saveSession()) {
        out() << "start: " << bench.problem() << Qt::endl;
        return false;
    }
    for (int start = 0; start < starts; ++start) {
        if (!bench.timeOneStart(true, signedIn)) {
            out() << "start: " << bench.problem() << Qt::endl;
            return false;
        }
    }
    if (idleSeconds > 0 && !bench.idleAfterStart(true, idleSeconds)) {
        out() << "idle: " << bench.problem() << Qt::endl;
        return false;
    }
    // From here on results are only printed. The function returns true once all starts have
    // succeeded, whatever the verdicts say.
    const double firstFrame = median(signedOut.firstMs);
    out() << "start: load average after " << loadAverage() << "\n"
          << "start: signed out, medians: " << phaseMedians(signedOut) << "\n"
          << "start: first frame, signed out: median " << QString::number(firstFrame, 'f', 0) << " ms ("
          << listed(signedOut.firstMs) << "), target < " << TargetFirstFrameMs << " ms: "
          << verdict(firstFrame < TargetFirstFrameMs) << "\n"
          << "start: saved session, medians: " << phaseMedians(signedIn) << "\n"
          << "start: first frame, saved session: median " << QString::number(median(signedIn.firstMs), 'f', 0)
          << " ms (" << listed(signedIn.firstMs) << ")\n"
          << "start: signed in, shell made (\"authenticated=1\"): median "
          << QString::number(median(signedIn.signedInMs), 'f', 0) << " ms (" << listed(signedIn.signedInMs) << ")\n"
          << "start: dashboard's first frame, saved session: median "
          << QString::number(median(signedIn.dashboardMs), 'f', 0) << " ms (" << listed(signedIn.dashboardMs)
          << "), target < " << TargetDashboardMs << " ms: " << verdict(median(signedIn.dashboardMs) < TargetDashboardMs)
          << Qt::endl;
    return true;
}

// --- idle -------------------------------------------------------------------

struct ProcessCpu {
    // In the kernel's clock ticks, which measureIdle() turns into seconds with _SC_CLK_TCK.
    qint64 ticks = 0;
    QMap<QString, qint64> threadTicks; // by thread name, threads of one name summed
};

// utime + stime of a /proc stat line; the name before them may hold blanks.
qint64 statTicks(const QByteArray& stat)
{
    // Counting starts behind the last ')', because the name may hold blanks and brackets. "12 (a
    // b) S 1 ..." leaves "S 1 ...", where the state, field 3 of the line, has index 0, so utime,
    // field 14, has index 11 and stime index 12. An empty line leaves a single field and gives -1.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// The process's own line also counts threads that have already ended, while the task folder lists
// those still alive. The threads can therefore add up to less than the total.
ProcessCpu cpuOf(qint64 pid)
{
    ProcessCpu cpu;
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    cpu.ticks = statTicks(readAll(folder + QStringLiteral("/stat")));
    const QStringList tasks = QDir(folder + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const QString taskFolder = folder + QStringLiteral("/task/") + task;
        const QString name = QString::fromUtf8(readAll(taskFolder + QStringLiteral("/comm")).trimmed());
        cpu.threadTicks[name] += statTicks(readAll(taskFolder + QStringLiteral("/stat")));
    }
    return cpu;
}

QString memoryOf(qint64 pid)
{
    QStringList kept;
    // The kernel gives kB: "Rss: 153600 kB" becomes "Rss 150.0 MiB". The heading line with the
    // address range matches none of the keys and drops out.
    const QList<QByteArray> lines = readAll(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)).split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray key = line.left(line.indexOf(':'));
        if (key == "Rss" || key == "Pss" || key == "Pss_Anon" || key == "Pss_File" || key == "Anonymous")
            kept.append(QString::fromLatin1(key) + QLatin1Char(' ')
                        + QString::number(line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() / 1024.0,
                                          'f', 1)
                        + QStringLiteral(" MiB"));
    }
    return kept.join(QStringLiteral(", "));
}

// The same Rss that memoryOf() prints, as a number to hold against the target. Gives -1 when the
// file cannot be read or has no such line.
double residentMiB(qint64 pid)
{
    const QList<QByteArray> lines = readAll(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() / 1024.0;
    }
    return -1;
}

// sluicer, started by the application, among its children.
qint64 childNamed(qint64 pid, const QByteArray& name)
{
    // The kernel lists children by the thread that started them, and this reads the main thread's
    // list; a child started from another thread would not be found. With no children the split
    // leaves one empty name, whose path matches no process, and the result is -1.
    const QList<QByteArray> children =
        readAll(QStringLiteral("/proc/%1/task/%1/children").arg(pid)).trimmed().split(' ');
    for (const QByteArray& child : children) {
        if (readAll(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child))).trimmed() == name)
            return child.toLongLong();
    }
    return -1;
}

// Drives the window in the lab by lines on its standard input and output. Output is collected by a
// signal, so waits have to keep the event loop turning, which QTest::qWaitFor does; a blocking
// wait like that of StampedLines would stop everything else on this thread.
class LabWindow {
public:
    LabWindow(RouteLab& lab, const QString& program, const QString& home);
    ~LabWindow();
    bool waitFor(const QString& line, int timeoutMs = LongWaitMs);
    bool command(const QString& line, const QString& answer);
    qint64 pid() const { return m_process.processId(); }
    QString transcript() const { return m_lines.join(QLatin1Char('\n')); }
    // "frames <n>" asked now, or -1.
    qint64 frames();

private:
    QProcess m_process;
    QStringList m_lines;
};

LabWindow::LabWindow(RouteLab& lab, const QString& program, const QString& home)
{
    // Starts from the caller's environment, then moves the home and the XDG folders into a
    // temporary one, so settings and caches of the account running the bench are neither read nor
    // changed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_API_URL"), lab.serviceUrl());
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("QUORVEL_HARNESS_SUFFIX"), QStringLiteral("-bench-idle-%1").arg(::getpid()));
    env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_EMAIL"), AuthEndpoints::demoEmail());
    env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_PASSWORD"), AuthEndpoints::demoPassword());
    // Root's own saved session stays as it was.
    env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_REMEMBER"), QStringLiteral("0"));
    env.insert(QStringLiteral("QUORVEL_HARNESS_AUTOCONNECT"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUORVEL_HARNESS_FRAMES"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUORVEL_LOOPBACK_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUORVEL_REFERENCE_HOSTS"), QStringLiteral("127.0.0.1,127.0.0.1,127.0.0.1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QUORVEL_LANG"));
    askSceneGraph(env);
    m_process.setProcessEnvironment(env);
    // Errors go straight to the bench's own stderr, which keeps them out of the lines that answers
    // are looked for in.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Connected before the start so that no early line is missed. The handler writes to m_lines,
    // so this object must not be moved or copied while the process lives.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    });
    // Returns without waiting. A program that could not be started shows up later, as a waitFor()
    // that runs out of time.
    m_process.start(program, {});
}

LabWindow::~LabWindow()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first, so the program can end its route and its child in its own way; after a minute it
    // is killed. The last wait collects the killed process. All of this happens while m_lines
    // still exists, since output may arrive to the end.
    m_process.write("quit\n");
    if (!m_process.waitForFinished(LongWaitMs))
        m_process.kill();
    m_process.waitForFinished(LongWaitMs);
}

// Compares whole lines, not prefixes, and accepts one that came before the call.
bool LabWindow::waitFor(const QString& line, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_lines.contains(line); }, timeoutMs);
}

bool LabWindow::command(const QString& line, const QString& answer)
{
    // Removes earlier answers of the same text, which would satisfy the wait at once. It matters
    // for navRoutes, clicked in the round of pages and again before the measurement, with the same
    // answer both times.
    m_lines.removeAll(answer);
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    return waitFor(answer);
}

qint64 LabWindow::frames()
{
    // The answer's number differs from time to time, so old ones are removed by their prefix;
    // otherwise a count from the last measurement could be taken for the new one.
    m_lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("frames ")); });
    m_process.write("frames\n");
    QString answer;
    (void)QTest::qWaitFor([&] {
        for (const QString& line : std::as_const(m_lines)) {
            if (line.startsWith(QLatin1String("frames ")))
                answer = line;
        }
        return !answer.isEmpty();
    }, LongWaitMs);
    return answer.isEmpty() ? -1 : answer.section(' ', 1).toLongLong();
}

// One idle state's results; -1 marks a value that was not measured.
struct IdleFigures {
    double cpuPercent = -1;
    double residentMiB = -1;
    double framesPerSecond = -1;
};

// CPU of the application (and, beside it, sluicer's) over `seconds`, the
// frames it drew, where its time went, and its memory at the end.
IdleFigures measureIdle(const QString& label, qint64 pid, const std::function<qint64()>& frames, int seconds)
{
    // Looked up once and used for both readings. Without a route there may be no such child, and
    // then its share is printed as not found.
    const qint64 sluicer = childNamed(pid, "sluicer");
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const QString loadBefore = loadAverage();
    // The frame count is asked before the first CPU reading and again after the last, so the wait
    // for an answer stays outside the timed span and the work of answering outside the CPU figure.
    const qint64 framesBefore = frames();
    const ProcessCpu before = cpuOf(pid);
    const qint64 sluicerBefore = sluicer > 0 ? cpuOf(sluicer).ticks : 0;
    const qint64 started = monotonicNs();
    // Keeps this thread's event loop running while it waits, so what lives on it goes on being
    // served and the window's output is still taken in.
    QTest::qWait(seconds * 1000);
    const ProcessCpu after = cpuOf(pid);
    const qint64 sluicerAfter = sluicer > 0 ? cpuOf(sluicer).ticks : 0;
    // The time that really passed, as the wait may overrun; percentages and frame rates are
    // divided by this, not by `seconds`.
    const double wall = (monotonicNs() - started) / 1e9;
    const qint64 framesAfter = frames();
    // A share of one core: 30 ticks at 100 a second are 0.3 s, which over 60 s is 0.5 %. A process
    // busy on two cores would show 200 %.
    const auto percent = [&](qint64 ticks) { return 100.0 * double(ticks) / double(ticksPerSecond) / wall; };

    IdleFigures figures{percent(after.ticks - before.ticks), residentMiB(pid), (framesAfter - framesBefore) / wall};
    QStringList threads;
    for (auto it = after.threadTicks.cbegin(); it != after.threadTicks.cend(); ++it) {
        // A thread name that appeared during the span has no earlier value and counts from 0.
        // Names that spent nothing are left out of the list.
        const qint64 spent = it.value() - before.threadTicks.value(it.key());
        if (spent > 0)
            threads.append(QStringLiteral("%1 %2%").arg(it.key()).arg(percent(spent), 0, 'f', 2));
    }
    out() << "idle, " << label << ": CPU " << QString::number(figures.cpuPercent, 'f', 2) << " % of a core over "
          << QString::number(wall, 'f', 1) << " s, " << framesAfter - framesBefore << " frames ("
          << QString::number(figures.framesPerSecond, 'f', 1) << " a second); load average "
          << loadBefore << " -> " << loadAverage() << "\n"
          << "idle, " << label << ": threads: " << (threads.isEmpty() ? QStringLiteral("none") : threads.join(", "))
          << "\n"
          << "idle, " << label << ": sluicer CPU "
          << (sluicer > 0 ? QString::number(percent(sluicerAfter - sluicerBefore), 'f', 2) + QStringLiteral(" %")
                          : QStringLiteral("(not found)"))
          << "\n"
          << "idle, " << label << ": memory at the end: " << memoryOf(pid) << Qt::endl;
    return figures;
}

bool StartBench::idleAfterStart(bool withDashboard, int seconds)
{
    HarnessProcess run(environment());
    StampedLines lines(run.process());
    m_account->start(run, m_harness);
    const QString shown = lines.waitFor(withDashboard ? QStringLiteral("frame dashboard ") : QStringLiteral("frame first "));
    if (shown.isEmpty())
        return fail(QStringLiteral("the window did not show:\n") + lines.all());
    // This line is for the report alone, so it gets two seconds and its absence is no failure. It
    // may have come before the frame; the search starts at the first line again.
    const QString sceneGraph = lines.waitFor(QStringLiteral("scenegraph "), 2000);
    out() << "idle: " << (sceneGraph.isEmpty() ? QStringLiteral("scenegraph not said") : sceneGraph) << Qt::endl;
    // The start's own work (the catalogue, the covers, the first checks) settles.
    QTest::qWait(3000);
    const auto frames = [&] {
        // Remembers how many lines there are before asking, so the answer to the first "frames" is
        // not found again for the second.
        const qsizetype from = lines.count();
        run.process().write("frames\n");
        return lines.waitFor(QStringLiteral("frames "), LongWaitMs, from).section(' ', 1).toLongLong();
    };
    const QString label = withDashboard ? QStringLiteral("signed in, dashboard, no game, no route")
                                        : QStringLiteral("signed out, sign-in page");
    const IdleFigures figures = measureIdle(label, run.process().processId(), frames, seconds);
    // The verdict is printed and does not decide the result: a window that showed and was measured
    // counts as done even when it misses the target.
    out() << "idle: CPU " << label << " " << QString::number(figures.cpuPercent, 'f', 2) << " % of a core, target < "
          << TargetIdleCpuPercent << " %: " << verdict(figures.cpuPercent < TargetIdleCpuPercent) << Qt::endl;
    run.process().write("quit\n");
    run.waitForExit(LongWaitMs);
    return true;
}

// Lays out the program with sluicer in a bin folder next to it. `program` is set even when a later
// step fails, so callers go by the result; the chain stops at the first failure.
bool installBesideSluicer(const QTemporaryDir& folder, QString& program)
{
    program = folder.filePath(QStringLiteral("quorvel"));
    return QDir(folder.path()).mkpath(QStringLiteral("bin"))
        && QFile::copy(QStringLiteral(QUORVEL_ENTRY_HARNESS), program)
        && QFile::copy(QStringLiteral(QUORVEL_SLUICER), folder.filePath(QStringLiteral("bin/sluicer")));
}

bool runIdle(int seconds)
{
    RouteLab lab({.gameStandIn = QStringLiteral(QUORVEL_GAME_STANDIN), .stateFile = {}, .gameEchoes = true});
    if (!lab.start()) {
        out() << "idle: " << lab.errorString() << Qt::endl;
        return false;
    }
    // The application finds sluicer beside itself, as installed.
    QTemporaryDir installed;
    // Both folders and the lab are declared before the window, so the window is destroyed first:
    // the program has quit before its files, its home and its services go away.
    QTemporaryDir home;
    QString program;
    if (!installed.isValid() || !home.isValid() || !installBesideSluicer(installed, program)) {
        out() << "idle: cannot install the program beside sluicer" << Qt::endl;
        return false;
    }
    LabWindow window(lab, program, home.path());
    // The game is started once the window is signed in; when the sign-in fails, startGame() is not
    // called at all.
    if (!window.waitFor(QStringLiteral("authenticated=1")) || !lab.startGame()) {
        out() << "idle: not signed in, or no game: " << lab.errorString() << "\n" << window.transcript() << Qt::endl;
        return false;
    }
    // Traffic at the exit relay is the proof that the route works. Counting from here, at least
    // six more datagrams have to arrive: with 10 so far, the wait ends at 16.
    const int viaExit = lab.datagramsFrom(RouteLab::exitRelayAddress());
    if (!QTest::qWaitFor([&] { return lab.datagramsFrom(RouteLab::exitRelayAddress()) > viaExit + 5; },
                         3 * LongWaitMs)) {
        out() << "idle: the route did not go on\n" << window.transcript() << Qt::endl;
        return false;
    }
    out() << "idle: the route is on" << Qt::endl;
    // Visiting all pages first makes the later memory figures include them, and keeps the cost of
    // making them out of the CPU measurements.
    for (const QString& button : PageButtons) {
        if (!window.command(QStringLiteral("click ") + button, QStringLiteral("clicked %1 1").arg(button))) {
            out() << "idle: no " << button << Qt::endl;
            return false;
        }
        QTest::qWait(1500);
    }
    // The round ended on the settings page, so go back to the page to be measured and give it five
    // seconds to come to rest.
    window.command(QStringLiteral("click navRoutes"), QStringLiteral("clicked navRoutes 1"));
    QTest::qWait(5000);
    const auto frames = [&window] { return window.frames(); };
    const IdleFigures shown = measureIdle(QStringLiteral("shown on the routes page"), window.pid(), frames, seconds);
    window.command(QStringLiteral("minimize"), QStringLiteral("window minimized"));
    QTest::qWait(3000);
    const IdleFigures minimised = measureIdle(QStringLiteral("minimised"), window.pid(), frames, seconds);
    window.command(QStringLiteral("hide"), QStringLiteral("window hidden"));
    QTest::qWait(3000);
    // Counted just before the last measurement, so "still on" means that traffic passed while the
    // window was hidden, not merely at some earlier time.
    const int beforeHidden = lab.datagramsFrom(RouteLab::exitRelayAddress());
    // The hidden state comes last, and its memory is the one held against the target: by then all
    // pages have been shown and all states gone through.
    const IdleFigures hidden = measureIdle(QStringLiteral("hidden, as in the tray"), window.pid(), frames, seconds);
    const bool routeStayedOn = lab.datagramsFrom(RouteLab::exitRelayAddress()) > beforeHidden;
    // Without a window manager (a virtual display) a minimised window stays
    // mapped and keeps drawing its updates, which a desktop would not show;
    // the tray's hidden window is the put-away state measured against the target.
    out() << "idle: route still on at the end: " << (routeStayedOn ? "yes" : "NO") << "\n"
          << "idle: CPU shown on the routes page " << QString::number(shown.cpuPercent, 'f', 2)
          << " % of a core, target < " << TargetShownRoutesCpuPercent << " %: "
          << verdict(shown.cpuPercent < TargetShownRoutesCpuPercent) << ", "
          << QString::number(shown.framesPerSecond, 'f', 1) << " frames a second\n"
          << "idle: CPU in the tray " << QString::number(hidden.cpuPercent, 'f', 2) << " % of a core, target < "
          << TargetIdleCpuPercent << " %: " << verdict(hidden.cpuPercent < TargetIdleCpuPercent)
          << " (minimised: " << QString::number(minimised.cpuPercent, 'f', 2) << " %)\n"
          << "idle: resident memory after every page " << QString::number(hidden.residentMiB, 'f', 1)
          << " MiB, target < " << TargetResidentMiB << " MB: " << verdict(hidden.residentMiB < TargetResidentMiB)
          << Qt::endl;
    // Of the measured results, this is the one that can fail the phase. CPU in the tray means
    // little if the route had stopped, while a missed target is left to the reader.
    return routeStayedOn;
}

} // namespace

int main(int argc, char* argv[])
{
    // Needed before any process is started or waited for: QProcess signals and QTest's waits work
    // through the application's event dispatcher.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption startsOption(QStringLiteral("starts"), QStringLiteral("Starts of each kind."),
                                          QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption secondsOption(QStringLiteral("idle-seconds"), QStringLiteral("Seconds of each idle state."),
                                           QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("start or idle."), QStringLiteral("PHASE"));
    const QCommandLineOption sceneGraphOption(QStringLiteral("scenegraph"),
                                              QStringLiteral("software or opengl; the program's own choice when not given."),
                                              QStringLiteral("NAME"));
    parser.addOptions({startsOption, secondsOption, onlyOption, sceneGraphOption});
    // Ends the program itself on --help or an unknown option; what follows can rely on known
    // options but has to check their values.
    parser.process(app);
    const QString only = parser.value(onlyOption);
    sceneGraphAsked() = parser.value(sceneGraphOption);
    // Checked before anything is created, so a wrong call leaves no account or lab behind. Both
    // phases need root and a display, hence one test for all cases, with an exit code apart from
    // that of a failed run.
    if (::geteuid() != 0 || qEnvironmentVariableIsEmpty("DISPLAY")
        || (!only.isEmpty() && only != QLatin1String("start") && only != QLatin1String("idle"))
        || (!sceneGraphAsked().isEmpty() && sceneGraphAsked() != QLatin1String("software")
            && sceneGraphAsked() != QLatin1String("opengl"))) {
        out() << "bench_window runs as root on a display (DISPLAY): an account of its own, the route lab" << Qt::endl;
        return ExitUsage;
    }
    out() << "bench_window: " << QDateTime::currentDateTimeUtc().toString(Qt::ISODate) << ", "
          << QThread::idealThreadCount() << " CPUs, scene graph "
          << (sceneGraphAsked().isEmpty() ? QStringLiteral("of the program's choice") : sceneGraphAsked()) << Qt::endl;
    bool passed = true;
    // The phase stands left of && so that it runs whatever `passed` holds. The idle call below is
    // written the same way: a failed start phase does not skip it, and the failure is still kept.
    if (only.isEmpty() || only == QLatin1String("start"))
        passed = runStarts(parser.value(startsOption).toInt(), parser.value(secondsOption).toInt()) && passed;
    // Last: the lab keeps this thread in its game host.
    if (only.isEmpty() || only == QLatin1String("idle"))
        passed = runIdle(parser.value(secondsOption).toInt()) && passed;
    return passed ? 0 : ExitFailed;
}
