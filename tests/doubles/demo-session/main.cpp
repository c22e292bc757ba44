// quorvel-demo-session: signs the service stand-in's demo account in through
// the application's own sign-in and saves the session where the application
// restores it from, so the local run opens signed in.
//
//   QUORVEL_API_URL=http://127.0.0.1:<port> quorvel-demo-session
//
// A saved session that is already there is left alone, whoever it belongs
// to, and nothing is sent. Only a stand-in on this computer is asked: the
// demo account exists nowhere else.
// Exits with 0 once a session is saved or when one was there, 1 when the
// sign-in or the save fails, 2 without a loopback QUORVEL_API_URL.

#include "ApiClient.h"
#include "AppConfig.h"
#include "AuthController.h"
#include "AuthEndpoints.h"
#include "SessionStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>
#include <QUrl>

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const char ApiUrlVariable[] = "QUORVEL_API_URL";

bool isStandInAddress(const QString& url)
{
    const QString host = QUrl(url).host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// Runs the sign-in to its end: signed in, or an error to show.
bool signInDemoAccount(AuthController& auth, QTextStream& err)
{
    QEventLoop loop;
    QObject::connect(&auth, &AuthController::authenticatedChanged, &loop, &QEventLoop::quit);
    QObject::connect(&auth, &AuthController::errorChanged, &loop, [&] {
        if (!auth.error().isEmpty())
            loop.quit();
    });
    auth.login(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword(), true);
    loop.exec();
    if (!auth.authenticated())
        err << "the stand-in refused the demo account: " << auth.error() << Qt::endl;
    return auth.authenticated();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);

    AppConfig config;
    // AppConfig falls back to the real service when the variable is missing or refused.
    if (qEnvironmentVariable(ApiUrlVariable) != config.apiBaseUrl() || !isStandInAddress(config.apiBaseUrl())) {
        err << "set " << ApiUrlVariable << " to the stand-in's http://127.0.0.1:<port> address" << Qt::endl;
        return ExitUsage;
    }
    SessionStore store;
    if (store.filePath().isEmpty()) {
        err << "this account has no data folder for a saved session" << Qt::endl;
        return ExitFailed;
    }
    if (QFile::exists(store.filePath())) {
        out << "a saved session is already in " << store.filePath() << "; left as it is" << Qt::endl;
        return 0;
    }

    ApiClient api(&config);
    AuthController auth(&api, &store);
    if (!signInDemoAccount(auth, err))
        return ExitFailed;
    // The controller signs in even when it cannot save; the run needs the file.
    if (store.load().isEmpty()) {
        err << "signed in, but could not save the session in " << store.filePath() << Qt::endl;
        return ExitFailed;
    }
    out << "signed in as " << AuthEndpoints::demoEmail() << "; session saved in " << store.filePath() << Qt::endl;
    return 0;
}
