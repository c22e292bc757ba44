// The program's entry with test doubles around it: a recording deep-clean mode,
// isolated instance names, and a line on standard output for each thing a test
// waits for ("ready ...", "show-requested", "deep-clean ...", "authenticated=<0|1>",
// "auth-error <text>", "qml-warning <text>", "tray-host <0|1>", "window shown|minimized|hidden" at each change of the
// window's visibility, "dragged <dx> <dy>", "boost active=<0|1> game=<name>", "update state=<word> error=<text>",
// "update progress <fraction>", "update about-to-install", "restart" once the
// program would start again after an installed update, "capture state=<word>" at each
// change of the capture's state, "desktop-open <url>" for each address handed to the desktop,
// which opens nothing). Commands on standard input, one a
// line, act as the user or the system would: "close" (a request to close the
// window), "show" (what a second start asks), "drag <dx> <dy>" (a left-button
// drag on the title bar), "click <objectName>" (a left click in the middle of
// the first shown item of that name, as TourCommands.h finds it; "clicked
// <objectName> <0|1>" says whether it was there), "screenshot <path>", "report <description>" (the report flow of
// the window, sent with its screenshot: "report-sent <id>" or "report-error
// <text>"), "update-cancel" (the update bar's cancel), "quit", and those of
// TourCommands.h ("type", "key", "text", "press", "a11y"). The boost sees the
// machine only when QUORVEL_HARNESS_BOOST is 1, so runs of other tests never
// boost the stand-in games that tests beside them start; otherwise it sees an
// empty process table. Likewise the route turns on by itself for a running
// game only when QUORVEL_HARNESS_AUTOCONNECT is 1; otherwise the automatic
// route is switched off before anything starts. QUORVEL_HARNESS_LOGIN_EMAIL and _PASSWORD sign in as the
// user would on the window, and save the session unless QUORVEL_HARNESS_LOGIN_REMEMBER is 0. With QUORVEL_HARNESS_FRAMES=1 the window's frames are timed for the start-up
// benchmark: "frame first <ns>" at the first frame on screen and "frame dashboard <ns>" at the first that shows
// the dashboard, on CLOCK_MONOTONIC (the launcher's clock too), then "scenegraph <software|opengl>"; "frames" answers
// "frames <count>" so far.
// "minimize" and "hide" put the window away as a window manager or the tray would;
// "winid" answers "winid <number>", the window's id on its display.
// QUORVEL_HARNESS_PROC_ROOT points the boost's /proc at a fixture (a meminfo, no process).
// QUORVEL_HARNESS_READY_MS is how long a start waits for sluicer's READY, so
// that a tour can hold a start as long as an administrator prompt stays open.
#include "DesktopOpenRecorder.h"
#include "HarnessOutput.h"
#include "TourCommands.h"
#include "account/AuthController.h"
#include "boost/BoostController.h"
#include "boost/LinuxBoostSystem.h"
#include "composition/Composition.h"
#include "composition/Entry.h"
#include "diagnostics/BugReporter.h"
#include "settings/AppConfig.h"
#include "shell/AppShell.h"
#include "sluicer/CaptureController.h"
#include "updates/PackageInstallLauncher.h"
#include "updates/UpdateController.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <optional>

#include <unistd.h>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

namespace {

int recordingDeepClean(const QStringList& arguments)
{
    if (!arguments.contains(QStringLiteral("--deep-clean")))
        return -1;
    say(QStringLiteral("deep-clean app=%1 args=%2")
            .arg(QCoreApplication::instance() ? QStringLiteral("yes") : QStringLiteral("no"),
                 arguments.mid(1).join(QLatin1Char(' '))));
    return 7;
}

void saveScreenshotAndQuit(QQuickWindow* window, const QString& path)
{
    // The first frames may still be blank while the scene graph warms up.
    QTimer::singleShot(500, window, [window, path] {
        const bool saved = window->grabWindow().save(path);
        say(saved ? QStringLiteral("screenshot saved") : QStringLiteral("screenshot failed"));
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

void followSignIn(Composition& composition)
{
    AuthController& auth = composition.auth();
    QObject::connect(&auth, &AuthController::authenticatedChanged, &auth, [&auth] {
        say(QStringLiteral("authenticated=%1").arg(auth.authenticated() ? 1 : 0));
    });
    QObject::connect(&auth, &AuthController::errorChanged, &auth, [&auth] {
        if (!auth.error().isEmpty())
            say(QStringLiteral("auth-error ") + auth.error());
    });
    const QString email = qEnvironmentVariable("QUORVEL_HARNESS_LOGIN_EMAIL");
    if (!email.isEmpty())
        auth.login(email, qEnvironmentVariable("QUORVEL_HARNESS_LOGIN_PASSWORD"),
                   qEnvironmentVariable("QUORVEL_HARNESS_LOGIN_REMEMBER") != QLatin1String("0"));
}

QString visibilityWord(QWindow::Visibility visibility)
{
    switch (visibility) {
    case QWindow::Hidden:
        return QStringLiteral("hidden");
    case QWindow::Minimized:
        return QStringLiteral("minimized");
    default:
        return QStringLiteral("shown");
    }
}

void followVisibility(QQuickWindow* window)
{
    QObject::connect(window, &QWindow::visibilityChanged, window, [](QWindow::Visibility visibility) {
        say(QStringLiteral("window ") + visibilityWord(visibility));
    });
}

// Presses on an empty stretch of the title bar, moves the pointer by the travel
// and lets go where the pointer then is over the moved window.
void dragTitleBar(QQuickWindow* window, QPoint travel)
{
    if (!QTest::qWaitForWindowExposed(window)) {
        say(QStringLiteral("dragged none"));
        return;
    }
    const QPoint start = window->position();
    const QPoint grip(window->width() / 2, 20);
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QTest::mouseMove(window, grip + travel);
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip);
    // The move reaches the window system asynchronously.
    QDeadlineTimer deadline(3000);
    while (window->position() == start && !deadline.hasExpired())
        QTest::qWait(20);
    const QPoint moved = window->position() - start;
    say(QStringLiteral("dragged %1 %2").arg(moved.x()).arg(moved.y()));
}

void clickItem(QQuickWindow* window, const QString& name)
{
    // Found before the click, which may well hide it.
    QQuickItem* item = tourcommands::shownItemNamed(window->contentItem(), name);
    if (item)
        QTest::mouseClick(window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    say(QStringLiteral("clicked %1 %2").arg(name).arg(item ? 1 : 0));
}

void saveScreenshot(QQuickWindow* window, const QString& path)
{
    const bool saved = window->grabWindow().save(path);
    say(saved ? QStringLiteral("screenshot saved") : QStringLiteral("screenshot failed"));
}

// As the user would: the window grabs itself for the report dialog, then the
// dialog sends with the screenshot attached.
void sendReport(Composition& composition, QQuickWindow* window, const QString& description)
{
    BugReporter& reporter = composition.problemReporter();
    QMetaObject::invokeMethod(window, "openReport");
    QDeadlineTimer deadline(10000);
    while (!reporter.hasScreenshot() && !deadline.hasExpired())
        QTest::qWait(20);
    auto* outcome = new QObject(window);
    QObject::connect(&reporter, &BugReporter::sent, outcome, [outcome](int id) {
        say(QStringLiteral("report-sent %1").arg(id));
        outcome->deleteLater();
    });
    QObject::connect(&reporter, &BugReporter::changed, outcome, [outcome, &reporter] {
        if (reporter.error().isEmpty())
            return;
        say(QStringLiteral("report-error ") + reporter.error());
        outcome->deleteLater();
    });
    reporter.send(QStringLiteral("other"), description, QString(), false, true);
}

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// "phase <name> <ns>" on the same clock, where the start-up benchmark splits
// the time to the first frame.
void stampPhase(const char* name)
{
    if (qEnvironmentVariable("QUORVEL_HARNESS_FRAMES") == QLatin1String("1"))
        say(QStringLiteral("phase %1 %2").arg(QLatin1String(name)).arg(monotonicNs()));
}

// The window's child, so that the commands find it.
struct FrameTiming : QObject {
    std::atomic<qint64> frames{0};
    std::atomic<bool> dashboardSynced{false};
    std::atomic<bool> dashboardShown{false};
};

// Both run on the render thread. While the scene is synchronised the GUI
// thread waits, so the items can be read there; the swap right after is the
// frame that shows what was synchronised.
void timeFrames(QQuickWindow* window)
{
    if (qEnvironmentVariable("QUORVEL_HARNESS_FRAMES") != QLatin1String("1"))
        return;
    stampPhase("loaded");
    auto* timing = new FrameTiming;
    timing->setObjectName(QStringLiteral("harnessFrameTiming"));
    timing->setParent(window);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [window, timing] {
            if (timing->dashboardSynced)
                return;
            timing->dashboardSynced
                = tourcommands::shownItemNamed(window->contentItem(), QStringLiteral("dashboardPage")) != nullptr;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, timing] {
            const qint64 now = monotonicNs();
            if (timing->frames.fetch_add(1) == 0) {
                say(QStringLiteral("frame first %1").arg(now));
                say(QStringLiteral("scenegraph ")
                    + (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                           ? QStringLiteral("software")
                           : QStringLiteral("opengl")));
            }
            if (timing->dashboardSynced && !timing->dashboardShown.exchange(true))
                say(QStringLiteral("frame dashboard %1").arg(now));
        },
        Qt::DirectConnection);
}

bool runWindowStateCommand(const QString& command, QQuickWindow* window)
{
    if (command == QLatin1String("minimize")) {
        window->showMinimized();
    } else if (command == QLatin1String("hide")) {
        window->hide();
    } else if (command == QLatin1String("winid")) {
        say(QStringLiteral("winid %1").arg(window->winId()));
    } else if (command == QLatin1String("frames")) {
        const auto* timing = static_cast<const FrameTiming*>(window->findChild<QObject*>(
            QStringLiteral("harnessFrameTiming"), Qt::FindDirectChildrenOnly));
        say(QStringLiteral("frames %1").arg(timing ? timing->frames.load() : -1));
    } else {
        return false;
    }
    return true;
}

void runCommand(const QString& line, Composition& composition, QQuickWindow* window)
{
    if (runWindowStateCommand(line.trimmed(), window))
        return;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (tourcommands::run(line, window))
        return;
    if (command == QLatin1String("close"))
        window->close();
    else if (command == QLatin1String("show"))
        Q_EMIT composition.shell().showRequested();
    else if (command == QLatin1String("drag") && words.size() == 3)
        dragTitleBar(window, QPoint(words[1].toInt(), words[2].toInt()));
    else if (command == QLatin1String("click") && words.size() == 2)
        clickItem(window, words[1]);
    else if (command == QLatin1String("screenshot") && words.size() == 2)
        saveScreenshot(window, words[1]);
    else if (command == QLatin1String("report") && words.size() > 1)
        sendReport(composition, window, line.section(QLatin1Char(' '), 1));
    else if (command == QLatin1String("update-cancel"))
        composition.updater().cancel();
    else if (command == QLatin1String("quit"))
        composition.shell().quit();
}

void readCommands(Composition& composition, QQuickWindow* window)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, window);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, window, [=, &composition] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            notifier->setEnabled(false);
            return;
        }
        pending->append(buffer, got);
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QString line = QString::fromUtf8(pending->left(end)).trimmed();
            pending->remove(0, end + 1);
            runCommand(line, composition, window);
        }
    });
}

void followBoost(Composition& composition)
{
    BoostController& boost = composition.boost();
    const auto report = [&boost] {
        say(QStringLiteral("boost active=%1 game=%2").arg(boost.boostActive() ? 1 : 0).arg(boost.boostGame()));
    };
    QObject::connect(&boost, &BoostController::boostChanged, &boost, report);
    // Detection may have boosted a game before the window loaded.
    if (boost.boostActive())
        report();
}

void followUpdater(Composition& composition)
{
    UpdateController& updater = composition.updater();
    QObject::connect(&updater, &UpdateController::stateChanged, &updater, [&updater] {
        say(QStringLiteral("update state=%1 error=%2").arg(updater.state(), updater.error()));
    });
    QObject::connect(&updater, &UpdateController::progressChanged, &updater,
                     [&updater] { say(QStringLiteral("update progress %1").arg(updater.progress())); });
    QObject::connect(&updater, &UpdateController::aboutToInstall, &updater,
                     [] { say(QStringLiteral("update about-to-install")); });
}

void followCapture(Composition& composition)
{
    CaptureController& capture = composition.capture();
    QObject::connect(&capture, &CaptureController::stateChanged, &capture,
                     [&capture] { say(QStringLiteral("capture state=") + capture.state()); });
}

void onWindowLoaded(Composition& composition, QQmlApplicationEngine& engine)
{
    DesktopOpenRecorder::install();
    followSignIn(composition);
    followCapture(composition);
    followUpdater(composition);
    followBoost(composition);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window) {
        followVisibility(window);
        readCommands(composition, window);
        timeFrames(window);
    }
    QObject::connect(&composition.shell(), &AppShell::showRequested, [window] {
        say(QStringLiteral("show-requested visible=%1").arg(window && window->isVisible() ? 1 : 0));
    });
    say(QStringLiteral("tray-host %1").arg(QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0));
    say(QStringLiteral("ready startHidden=%1 visible=%2 window=%3")
            .arg(composition.config().startHidden ? 1 : 0)
            .arg(window && window->isVisible() ? 1 : 0)
            .arg(window ? visibilityWord(window->visibility()) : QStringLiteral("none")));
    const QString screenshot = qEnvironmentVariable("QUORVEL_HARNESS_SCREENSHOT");
    if (window && !screenshot.isEmpty())
        saveScreenshotAndQuit(window, screenshot);
}

// QUORVEL_HARNESS_UPDATE_ELEVATION names the elevation stand-in, and
// QUORVEL_HARNESS_UPDATE_INSTALLER the elevated installer, that an update
// goes through; without them it goes through the product's own.
void useUpdateElevation(Composition& composition)
{
    const QString elevation = qEnvironmentVariable("QUORVEL_HARNESS_UPDATE_ELEVATION");
    if (elevation.isEmpty())
        return;
    PackageInstallLauncher::Settings settings;
    settings.elevationCommand = elevation.split(QLatin1Char(' '));
    settings.installerPath = qEnvironmentVariable("QUORVEL_HARNESS_UPDATE_INSTALLER");
    settings.requireAdministered = false;
    composition.updater().setInstallerLauncher(std::make_unique<PackageInstallLauncher>(settings, nullptr));
}

// QUORVEL_HARNESS_CAPTURE_ELEVATION names an elevation stand-in (a program,
// no arguments) that every start of sluicer goes through, root or not, as
// where this program runs without administrator rights.
void useElevationStandIn(CaptureSettings& settings)
{
    const QString elevation = qEnvironmentVariable("QUORVEL_HARNESS_CAPTURE_ELEVATION");
    if (elevation.isEmpty())
        return;
    settings.elevationCommand = {elevation};
    settings.isElevated = [] { return false; };
}

} // namespace

int main(int argc, char* argv[])
{
    stampPhase("main");
    // Anything our own QML says (an unknown name, a binding or type error)
    // becomes a line the tests fail on.
    static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("qrc:/qt/qml/Quorvel/")))
            say(QStringLiteral("qml-warning ") + message);
        defaultHandler(type, context, message);
    });

    EntryOptions options;
    options.deepCleanMode = recordingDeepClean;
    options.windowLoaded = onWindowLoaded;
    options.boostEnvironment = [] {
        // A fixture's /proc (QUORVEL_HARNESS_PROC_ROOT: a meminfo and no
        // process) gives the boost page figures without the machine's processes.
        static const std::string procRoot = qEnvironmentVariableIsEmpty("QUORVEL_HARNESS_PROC_ROOT")
            ? std::string("/nonexistent")
            : qEnvironmentVariable("QUORVEL_HARNESS_PROC_ROOT").toStdString();
        static platform::LinuxBoostSystem nothing({procRoot, "/nonexistent", "/nonexistent"});
        BoostEnvironment environment;
        if (qEnvironmentVariable("QUORVEL_HARNESS_BOOST") != QLatin1String("1"))
            environment.system = &nothing;
        return environment;
    };
    options.adjustCapture = [](CaptureSettings& settings) {
        const int readyMs = qEnvironmentVariableIntValue("QUORVEL_HARNESS_READY_MS");
        if (readyMs > 0)
            settings.directReadyMs = settings.elevatedReadyMs = readyMs;
        useElevationStandIn(settings);
    };
    options.composed = [](Composition& composition) {
        stampPhase("composed");
        if (qEnvironmentVariable("QUORVEL_HARNESS_AUTOCONNECT") != QLatin1String("1"))
            composition.autoConnect().setEnabled(false);
        useUpdateElevation(composition);
    };
    options.restart = [] { say(QStringLiteral("restart")); };
    const QString window = qEnvironmentVariable("QUORVEL_HARNESS_WINDOW");
    if (!window.isEmpty())
        options.window = QUrl(window);
    const QString suffix = qEnvironmentVariable("QUORVEL_HARNESS_SUFFIX");
    if (!suffix.isEmpty()) {
        AppShell::Names names = AppShell::defaultNames();
        for (QString& guard : names.guards)
            guard += suffix;
        names.server += suffix;
        options.instanceNames = names;
    }
    return runEntry(argc, argv, options);
}
