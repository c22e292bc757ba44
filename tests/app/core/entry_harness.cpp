// The program's entry with test doubles around it: a recording deep-clean mode,
// isolated instance names, and a line on standard output for each thing a test
// waits for ("ready ...", "show-requested", "deep-clean ...", "authenticated=<0|1>",
// "auth-error <text>", "boost active=<0|1> game=<name>"). The boost sees the
// machine only when QUORVEL_HARNESS_BOOST is 1, so runs of other tests never
// boost the stand-in games that tests beside them start; otherwise it sees an
// empty process table. QUORVEL_HARNESS_LOGIN_EMAIL and _PASSWORD sign in as the
// user would on the window.
#include "AppConfig.h"
#include "AppShell.h"
#include "AuthController.h"
#include "BoostController.h"
#include "Composition.h"
#include "Entry.h"
#include "boost/LinuxBoostSystem.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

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
        auth.login(email, qEnvironmentVariable("QUORVEL_HARNESS_LOGIN_PASSWORD"));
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

void onWindowLoaded(Composition& composition, QQmlApplicationEngine& engine)
{
    followSignIn(composition);
    followBoost(composition);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    QObject::connect(&composition.shell(), &AppShell::showRequested, [window] {
        say(QStringLiteral("show-requested visible=%1").arg(window && window->isVisible() ? 1 : 0));
    });
    say(QStringLiteral("ready startHidden=%1 visible=%2")
            .arg(composition.config().startHidden ? 1 : 0)
            .arg(window && window->isVisible() ? 1 : 0));
    const QString screenshot = qEnvironmentVariable("QUORVEL_HARNESS_SCREENSHOT");
    if (window && !screenshot.isEmpty())
        saveScreenshotAndQuit(window, screenshot);
}

} // namespace

int main(int argc, char* argv[])
{
    EntryOptions options;
    options.deepCleanMode = recordingDeepClean;
    options.windowLoaded = onWindowLoaded;
    options.boostEnvironment = [] {
        static platform::LinuxBoostSystem nothing({"/nonexistent", "/nonexistent", "/nonexistent"});
        BoostEnvironment environment;
        if (qEnvironmentVariable("QUORVEL_HARNESS_BOOST") != QLatin1String("1"))
            environment.system = &nothing;
        return environment;
    };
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
