// quorvel-demo-session: signs the service stand-in's demo account in through
// the application's own sign-in and saves the session where the application
// restores it from, so the local run opens signed in.
//
//   QUORVEL_API_URL=http://127.0.0.1:<port> quorvel-demo-session
//
// A saved session that is already there is left alone, whoever it belongs
// to, unless the stand-in refuses it: one it never issued (saved against
// another service, or before its state file went) would only open Quorvel
// signed out, since the application clears a refused session at start. Only
// a stand-in on this computer is asked: the demo account exists nowhere else.
// Exits with 0 once a session is saved or when one was there, 1 when the
// sign-in or the save fails, 2 without a loopback QUORVEL_API_URL.

#include "AuthEndpoints.h"
#include "account/AuthController.h"
#include "account/SessionStore.h"
#include "common/SystemAppClock.h"
#include "service/ApiClient.h"
#include "service/ApiResponse.h"
#include "settings/AppConfig.h"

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
// The saved session's token, under the key the application saves it with.
const char SavedTokenKey[] = "token";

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

// The stand-in's answer to the check the application makes of a saved
// session at start: true only when it refuses the token (401 or 403), which
// is when the application would clear it. No answer, or one that cannot be
// read as a token, is no refusal.
bool standInRefuses(ApiClient& api, const QVariantMap& saved)
{
    const QString token = saved.value(QLatin1String(SavedTokenKey)).toString();
    if (token.isEmpty())
        return false;
    int status = 0;
    QEventLoop loop;
    api.setToken(token);
    api.get(QStringLiteral("/api/auth/verify"), [&](const ApiResponse& response) {
        status = response.status;
        loop.quit();
    });
    loop.exec();
    api.setToken({});
    return status == 401 || status == 403;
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
    ApiClient api(&config);
    if (QFile::exists(store.filePath())) {
        if (!standInRefuses(api, store.load())) {
            out << "a saved session is already in " << store.filePath() << "; left as it is" << Qt::endl;
            return 0;
        }
        out << "the stand-in refuses the session saved in " << store.filePath()
            << " (saved against another service, or before the stand-in's state went); the demo account signs in"
            << Qt::endl;
        store.clear();
    }

    const SystemAppClock clock;
    AuthController auth(&api, &store, clock);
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
