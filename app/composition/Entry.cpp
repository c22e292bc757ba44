#include "composition/Entry.h"

#include "base/HeapPolicy.h"
#include "composition/Composition.h"
#include "settings/ProgramLayout.h"
#include "settings/Theme.h"
#include "shell/AppShell.h"
#include "shell/CachedNetworkFactory.h"
#include "shell/LegacyMigration.h"
#include "shell/QuitSignalNotifier.h"
#include "shell/SceneGraphChoice.h"
#include "shell/WindowFit.h"

#include <QApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>

#include <memory>
#include <optional>

namespace {

constexpr char applicationVersion[] = QUORVEL_VERSION;

QStringList localArguments(int argc, char** argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void setIdentity(QGuiApplication& app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(applicationVersion));
    // The desktop finds the entry, and with it the icon, by this name under
    // Wayland, where the window carries no icon of its own.
    QGuiApplication::setDesktopFileName(AppShell::DesktopId);
    app.setWindowIcon(AppShell::windowIcon());
}

// The path of the program that is installed now, not of the file this process
// was started from, which the package has just replaced.
void startAgain()
{
    const QString program = ProgramLayout::isDevelopmentBuild() ? QCoreApplication::applicationFilePath()
                                                                : ProgramLayout::installedProgram();
    QProcess::startDetached(program, {});
}

int runWindow(const EntryOptions& options, bool& restart);

// The window declares its own size; on a small screen (1366 × 768) that
// would put its bottom under the panel, out of reach. The window has not been
// drawn yet, so it opens at the fitted place.
void fitToScreen(const QQmlApplicationEngine& engine)
{
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window == nullptr || window->screen() == nullptr)
        return;
    window->setGeometry(WindowFit::opening(window->size(), window->minimumSize(),
                                           window->screen()->availableGeometry()));
}

} // namespace

int runEntry(int& argc, char** argv, const EntryOptions& options)
{
    if (options.deepCleanMode) {
        const int result = options.deepCleanMode(localArguments(argc, argv));
        if (result >= 0)
            return result;
    }

    // Before anything sizeable is allocated.
    platform::HeapPolicy::returnLargeBlocks();

    // A widgets application: the tray icon falls back to Qt Widgets' XEmbed
    // icon where the desktop offers no StatusNotifier host.
    QApplication app(argc, argv);
    setIdentity(app);
    migrateLegacyInstall();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    SceneGraphChoice::apply();
    Theme::installFontFallbacks();

    bool restart = false;
    const int exitCode = runWindow(options, restart);
    // Only now is the single instance free for the program that follows.
    if (restart)
        options.restart ? options.restart() : startAgain();
    return exitCode;
}

namespace {

int runWindow(const EntryOptions& options, bool& restart)
{
    AppShell shell(options.instanceNames.value_or(AppShell::defaultNames()));
    if (!shell.acquireSingleInstance())
        return 0;
    QuitSignalNotifier quitSignals;
    QObject::connect(&quitSignals, &QuitSignalNotifier::quitRequested, &shell, &AppShell::quit);

    auto composition = std::make_unique<Composition>(shell, QCoreApplication::arguments(),
        options.boostEnvironment ? options.boostEnvironment() : BoostEnvironment{},
        options.captureSettings ? options.captureSettings() : CaptureSettings{});
    if (options.composed)
        options.composed(*composition);

    // The factory must outlive the engine, which calls it from its loader threads.
    auto engine = std::make_unique<QQmlApplicationEngine>();
    auto factory = std::make_unique<CachedNetworkFactory>();
    engine->setNetworkAccessManagerFactory(factory.get());
    composition->attachEngine(*engine);

    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->load(options.window);

    int exitCode = -1;
    if (!engine->rootObjects().isEmpty()) {
        fitToScreen(*engine);
        composition->runStartupActions();
        if (options.windowLoaded)
            options.windowLoaded(*composition, *engine);
        exitCode = QApplication::exec();
    }
    restart = composition->restartRequested();

    engine.reset();
    factory.reset();
    composition.reset();
    return exitCode;
}

} // namespace
