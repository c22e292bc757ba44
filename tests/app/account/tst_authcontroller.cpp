#include "AuthEndpoints.h"
#include "ManualAppClock.h"
#include "ServiceStandIn.h"
#include "SettingsSandbox.h"
#include "account/AuthController.h"
#include "account/SessionStore.h"
#include "desktop/DataProtection.h"
#include "service/ApiClient.h"
#include "service/DeviceIdentity.h"
#include "settings/AppConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

// What a row does to the service (and the saved session) before the call under test.
using Setup = std::function<void(ServiceStandIn &, AuthEndpoints &, SessionStore &)>;
Q_DECLARE_METATYPE(Setup)
using Call = std::function<void(AuthController &)>;
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(std::vector<ScriptedReply>)

namespace {

const QString NoConnection = QStringLiteral("Sem conexão com o servidor. Verifique a internet e tente de novo.");
const QString InvalidReply = QStringLiteral("Resposta inválida do servidor.");
const QString SessionExpired = QStringLiteral("Sua sessão expirou. Entre de novo.");
const QString AccountElsewhere = QStringLiteral("Sua conta foi aberta em outro computador.");
const QString BrowserTimedOut = QStringLiteral("O tempo para entrar pelo navegador acabou. Tente de novo.");
const QString SignedOutEverywhere = QStringLiteral("Você saiu da conta em todos os aparelhos.");
const QString PasswordChanged = QStringLiteral("Senha alterada. Os outros aparelhos saíram da conta.");
// In an expectation: the network layer's own text for an HTTP error, which
// the client shows when the service gives none. Not empty and none of ours.
const QString NetworkText = QStringLiteral("<network layer text>");

const QString OldToken = QStringLiteral("old-saved-token");

constexpr std::chrono::milliseconds FastPoll{10};
constexpr std::chrono::milliseconds FastPause{10};
// Stands in for the client's 10 s transfer time-out.
constexpr int ShortTransferTimeoutMs = 300;

bool errorTextMatches(const QString &actual, const QString &expected)
{
    if (expected != NetworkText)
        return actual == expected;
    const QStringList ours{NoConnection, InvalidReply, QStringLiteral("Falha ao entrar."),
                           QStringLiteral("Falha ao registrar."),
                           QStringLiteral("Não foi possível abrir o navegador agora."),
                           QStringLiteral("Não foi possível entrar. Tente de novo."),
                           QStringLiteral("Não foi possível trocar a senha agora.")};
    return !actual.isEmpty() && !ours.contains(actual);
}

#define VERIFY_ERROR_TEXT(actual, expected) \
    QVERIFY2(errorTextMatches(actual, expected), qPrintable(QStringLiteral("got \"%1\", expected \"%2\"").arg(actual, expected)))

QVariantMap session(const QString &token, const QVariantMap &user = {})
{
    return {{QStringLiteral("token"), token}, {QStringLiteral("user"), user}};
}

ScriptedReply signedInReply(const QString &token, const QString &email)
{
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("token"), token},
                                                {QStringLiteral("user"), QJsonObject{{QStringLiteral("email"), email}}}});
}

bool writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Setup answerAlways(const QByteArray &method, const QString &path, const ScriptedReply &reply)
{
    return [method, path, reply](ServiceStandIn &s, AuthEndpoints &, SessionStore &) {
        s.script(method, path, reply, ServiceStandIn::Repeat::Always);
    };
}

// The body as sent, without the device fields (checked on their own).
QJsonObject withoutDevice(QJsonObject body)
{
    body.remove(QStringLiteral("deviceId"));
    body.remove(QStringLiteral("components"));
    return body;
}

} // namespace

class TestAuthController : public QObject
{
    Q_OBJECT

public:
    explicit TestAuthController(SettingsSandbox &sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();
    void cleanup();

    void passwordSignIn_data();
    void passwordSignIn();
    void twoFactorStep();
    void requestBodiesNameTheDevice_data();
    void requestBodiesNameTheDevice();
    void secondSignInWhileBusySendsNothing();
    void replyNeverComes();
    void registration_data();
    void registration();

    void logoutEndsTheSessionHere();
    void logoutWhileSignedOutStillClears();
    void accountActionsFollowTheSignIn();
    void logoutEverywhere();
    void signingOutComesFirst_data();
    void signingOutComesFirst();
    void passwordChange_data();
    void passwordChange();
    void passwordChangeNeedsASignIn();
    void passwordReplyAfterSignOutKeepsTheUserOut();
    void sessionRejection_data();
    void sessionRejection();
    void sessionRejectionWhileSignedOutIsIgnored();

    void browserSignInThroughThePage();
    void browserPollsUntilTheUserFinishes();
    void browserStartReply_data();
    void browserStartReply();
    void browserStartFailure_data();
    void browserStartFailure();
    void browserPollOutcome_data();
    void browserPollOutcome();
    void browserDeadline_data();
    void browserDeadline();
    void browserDeadlineIsOnTheWallClock();
    void browserCancelDropsTheLatePoll();
    void browserRestartDropsTheOldPoll();
    void reopenBrowser();
    void browserThatCouldNotOpen();

    void restore_data();
    void restore();
    void restorePausesGrowToTheCap_data();
    void restorePausesGrowToTheCap();
    void restoreRetriesOnItsOwn();
    void cancelAndRetryRestore();
    void signInDuringRestoreDropsTheLateCheck();
    void controllerGoneBeforeTheReply();

private:
    AuthController::Options fastOptions();
    void makeController(AuthController::Options options);
    void signInDemo(bool remember = true);
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    QTimer *timer(const char *name) const;
    // A path that answers 200 for a live session and the service's 401 otherwise.
    void addSessionProbe();
    // Runs a row's setup; false when it failed.
    bool applied(const Setup &setup);

    SettingsSandbox &m_sandbox;
    std::unique_ptr<ServiceStandIn> m_standIn;
    std::unique_ptr<AuthEndpoints> m_accounts;
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<QTemporaryDir> m_dataFolder;
    std::unique_ptr<SessionStore> m_store;
    std::unique_ptr<AuthController> m_auth;
    std::unique_ptr<QNetworkAccessManager> m_web;
    // Pages the controller asked the desktop to open, and what the
    // "browser" does with each: nothing unless a test says so.
    QList<QUrl> m_opened;
    std::function<void(const QUrl &)> m_browser;
    ManualAppClock m_clock;
    // No browser could be started: the desktop answers that it opened nothing.
    bool m_noBrowser = false;
};

void TestAuthController::init()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY2(m_standIn->listen(), qPrintable(m_standIn->errorString()));
    m_accounts = std::make_unique<AuthEndpoints>(*m_standIn);
    qputenv("QUORVEL_API_URL", m_standIn->baseUrl().toUtf8());
    m_config = std::make_unique<AppConfig>(m_sandbox.path(QStringLiteral("autostart")));
    QCOMPARE(m_config->apiBaseUrl(), m_standIn->baseUrl());
    m_api = std::make_unique<ApiClient>(m_config.get());
    m_dataFolder = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<SessionStore>(m_dataFolder->path());
    m_web = std::make_unique<QNetworkAccessManager>();
    m_web->setProxy(QNetworkProxy::NoProxy);
    m_opened.clear();
    m_browser = nullptr;
    m_clock = ManualAppClock();
    m_noBrowser = false;
    makeController(fastOptions());
}

void TestAuthController::cleanup()
{
    m_auth.reset();
    m_web.reset();
    m_store.reset();
    m_dataFolder.reset();
    m_api.reset();
    m_config.reset();
    m_accounts.reset();
    m_standIn.reset();
}

AuthController::Options TestAuthController::fastOptions()
{
    AuthController::Options options;
    options.browserPollInterval = FastPoll;
    options.restorePauseStep = FastPause;
    options.restorePauseCap = 3 * FastPause;
    options.openUrl = [this](const QUrl &url) {
        m_opened.append(url);
        if (m_browser)
            m_browser(url);
        return !m_noBrowser;
    };
    return options;
}

void TestAuthController::makeController(AuthController::Options options)
{
    m_auth.reset();
    m_auth = std::make_unique<AuthController>(m_api.get(), m_store.get(), m_clock, std::move(options));
}

void TestAuthController::signInDemo(bool remember)
{
    m_auth->login(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword(), remember);
    QTRY_VERIFY(m_auth->authenticated());
    m_standIn->clearRecord();
}

QList<RecordedRequest> TestAuthController::requestsTo(const QByteArray &method, const QString &path) const
{
    return m_standIn->requestsTo(method, path);
}

QTimer *TestAuthController::timer(const char *name) const
{
    return m_auth->findChild<QTimer *>(QLatin1String(name));
}

void TestAuthController::addSessionProbe()
{
    AuthEndpoints accounts = *m_accounts;
    m_standIn->setDefaultHandler("GET", QStringLiteral("/api/probe"), [accounts](const RecordedRequest &request) {
        return accounts.sessionRefusal(request).value_or(ScriptedReply::json(200, QJsonObject()));
    });
}

bool TestAuthController::applied(const Setup &setup)
{
    if (setup)
        setup(*m_standIn, *m_accounts, *m_store);
    return !QTest::currentTestFailed();
}

// --- Password sign-in and registration ---------------------------------------

void TestAuthController::passwordSignIn_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QString>("error");
    // "new": the accepted session; "old": the earlier file untouched; "none": no file.
    QTest::addColumn<QString>("savedAfter");

    const QString password = AuthEndpoints::demoPassword();
    const auto answer = [](const ScriptedReply &reply) { return answerAlways("POST", "/api/auth/login", reply); };

    QTest::newRow("accepted and remembered") << Setup() << password << true << true << QString() << "new";
    QTest::newRow("accepted, not remembered: the old file goes")
        << Setup() << password << false << true << QString() << "none";
    QTest::newRow("wrong password: the service's text")
        << Setup() << "wrong-password" << true << false << "E-mail ou senha incorretos." << "old";
    QTest::newRow("429 with a text")
        << answer(ScriptedReply::error(429, QStringLiteral("Muitas tentativas. Aguarde um minuto.")))
        << password << true << false << "Muitas tentativas. Aguarde um minuto." << "old";
    QTest::newRow("401 with a session code while signed out")
        << answer(ScriptedReply::json(401, QJsonObject{{"error", "Sessão expirada."}, {"code", "session_expired"}}))
        << password << true << false << "Sessão expirada." << "old";
    QTest::newRow("500 with an empty body") << answer(ScriptedReply::raw(500, {}, {})) << password << true << false
                                            << NetworkText << "old";
    QTest::newRow("503 whose error is not a text")
        << answer(ScriptedReply::json(503, QJsonObject{{"error", 42}})) << password << true << false << NetworkText
        << "old";
    QTest::newRow("connection closed without a reply")
        << answer(ScriptedReply::closeWithoutReply()) << password << true << false << NoConnection << "old";
    QTest::newRow("accepted, not JSON")
        << answer(ScriptedReply::raw(200, "<html>ok</html>", "text/html")) << password << true << false
        << InvalidReply << "old";
    QTest::newRow("accepted, a JSON array")
        << answer(ScriptedReply::json(200, QJsonDocument(QJsonArray{1, 2}))) << password << true << false
        << InvalidReply << "old";
    QTest::newRow("accepted, token not a text")
        << answer(ScriptedReply::json(200, QJsonObject{{"token", 12345}, {"user", QJsonObject()}})) << password
        << true << false << InvalidReply << "old";
    QTest::newRow("accepted, token breaks the header line")
        << answer(ScriptedReply::json(200, QJsonObject{{"token", "abc\r\nX-Injected: 1"}})) << password << true
        << false << InvalidReply << "old";
    QTest::newRow("accepted, user not an object")
        << answer(ScriptedReply::json(200, QJsonObject{{"token", "tok-1"}, {"user", "demo"}})) << password << true
        << true << QString() << "new";
    QTest::newRow("accepted with a body past the size limit")
        << answer(ScriptedReply::raw(200, R"({"token":"tok-big","pad":")" + QByteArray(17 * 1024 * 1024, 'x') + "\"}",
                                     "application/json"))
        << password << true << false << NetworkText << "old";
}

void TestAuthController::passwordSignIn()
{
    QFETCH(Setup, setup);
    QFETCH(QString, password);
    QFETCH(bool, remember);
    QFETCH(bool, authenticated);
    QFETCH(QString, error);
    QFETCH(QString, savedAfter);

    QVERIFY(m_store->save(session(OldToken)));
    if (!applied(setup))
        return;
    QSignalSpy busy(m_auth.get(), &AuthController::busyChanged);

    m_auth->login(AuthEndpoints::demoEmail(), password, remember);
    QVERIFY(m_auth->busy());
    QTRY_COMPARE(busy.count(), 2);

    QCOMPARE(m_auth->authenticated(), authenticated);
    VERIFY_ERROR_TEXT(m_auth->error(), error);
    QVERIFY(!m_auth->needsTwoFactor());
    const QVariantMap saved = m_store->load();
    if (authenticated) {
        QVERIFY(!m_api->token().isEmpty());
        QCOMPARE(m_auth->user().value("email").toString(),
                 m_auth->user().isEmpty() ? QString() : AuthEndpoints::demoEmail());
    } else {
        QVERIFY(m_api->token().isEmpty());
        QVERIFY(m_auth->user().isEmpty());
    }
    if (savedAfter == QLatin1String("new"))
        QCOMPARE(saved, session(m_api->token(), m_auth->user()));
    else if (savedAfter == QLatin1String("old"))
        QCOMPARE(saved, session(OldToken));
    else
        QVERIFY(!QFile::exists(m_store->filePath()));
}

void TestAuthController::twoFactorStep()
{
    m_accounts->requireTwoFactor(AuthEndpoints::demoEmail(), QStringLiteral("123456"));
    const QString email = AuthEndpoints::demoEmail();
    const QString password = AuthEndpoints::demoPassword();
    const auto sentCode = [this] {
        return requestsTo("POST", "/api/auth/login").last().json().object().value("totpCode");
    };

    // The first refusal asks for the code: no error, the page asks.
    m_auth->login(email, password);
    QTRY_VERIFY(!m_auth->busy());
    QVERIFY(m_auth->needsTwoFactor());
    QCOMPARE(m_auth->error(), QString());
    QVERIFY(sentCode().isUndefined());

    // A refused code shows the service's text; blanks never reach it.
    m_auth->login(email, password, true, QStringLiteral(" 65 43\t21 "));
    QTRY_VERIFY(!m_auth->busy());
    QCOMPARE(sentCode().toString(), QStringLiteral("654321"));
    QVERIFY(m_auth->needsTwoFactor());
    QCOMPARE(m_auth->error(), QStringLiteral("Código de verificação incorreto."));

    // A code of blanks only is no code.
    m_auth->login(email, password, true, QStringLiteral("   "));
    QTRY_VERIFY(!m_auth->busy());
    QVERIFY(sentCode().isUndefined());
    QCOMPARE(m_auth->error(), QStringLiteral("Digite o código de verificação."));

    m_auth->cancelTwoFactor();
    QVERIFY(!m_auth->needsTwoFactor());
    QCOMPARE(m_auth->error(), QString());

    m_auth->login(email, password);
    QTRY_VERIFY(!m_auth->busy());
    QVERIFY(m_auth->needsTwoFactor());
    QCOMPARE(m_auth->error(), QString());

    m_auth->login(email, password, true, QStringLiteral("123 456"));
    QTRY_VERIFY(m_auth->authenticated());
    QVERIFY(!m_auth->needsTwoFactor());
    QCOMPARE(m_auth->error(), QString());
    QVERIFY(m_accounts->isLive(m_api->token()));
}

void TestAuthController::requestBodiesNameTheDevice_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");

    QTest::newRow("sign-in, e-mail as typed")
        << Call([](AuthController &a) { a.login(" Someone@Example.com", "pw", false); }) << "/api/auth/login"
        << QJsonObject{{"email", " Someone@Example.com"}, {"password", "pw"}, {"manterConectado", false},
                       {"client", "desktop"}};
    QTest::newRow("sign-in with a code")
        << Call([](AuthController &a) { a.login("a@b.c", "pw", true, " 12 34 "); }) << "/api/auth/login"
        << QJsonObject{{"email", "a@b.c"}, {"password", "pw"}, {"manterConectado", true}, {"client", "desktop"},
                       {"totpCode", "1234"}};
    QTest::newRow("registration")
        << Call([](AuthController &a) { a.registerUser("n@b.c", "senha-longa", "Nome"); }) << "/api/auth/register"
        << QJsonObject{{"email", "n@b.c"}, {"password", "senha-longa"}, {"username", "Nome"}, {"client", "desktop"}};
    QTest::newRow("browser start") << Call([](AuthController &a) { a.loginWithBrowser("discord"); })
                                   << "/api/auth/browser/start" << QJsonObject{{"provider", "discord"}};
}

void TestAuthController::requestBodiesNameTheDevice()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);

    call(*m_auth);
    QTRY_COMPARE(requestsTo("POST", path).size(), 1);
    const RecordedRequest request = requestsTo("POST", path).first();
    const QJsonObject sent = request.json().object();
    QCOMPARE(withoutDevice(sent), body);
    QCOMPARE(sent.value("deviceId").toString(), DeviceIdentity::deviceId());
    QCOMPARE(sent.value("components").toObject(), DeviceIdentity::deviceComponents());
    QVERIFY(!request.hasHeader("Authorization"));
    QTRY_VERIFY(!m_auth->busy());
}

void TestAuthController::secondSignInWhileBusySendsNothing()
{
    m_standIn->script("POST", "/api/auth/login", signedInReply("tok-slow", "slow@b.c").withDelay(300ms),
                      ServiceStandIn::Repeat::Once);
    QSignalSpy errors(m_auth.get(), &AuthController::errorChanged);

    m_auth->login(QStringLiteral("slow@b.c"), QStringLiteral("pw"));
    m_auth->login(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword());
    m_auth->registerUser(QStringLiteral("n@b.c"), QStringLiteral("senha-longa"), QStringLiteral("N"));
    m_auth->loginWithBrowser(QString());
    QCOMPARE(m_api->pendingCount(), 1);

    QTRY_VERIFY(m_auth->authenticated());
    QCOMPARE(m_api->token(), QStringLiteral("tok-slow"));
    QCOMPARE(requestsTo("POST", "/api/auth/login").size(), 1);
    QCOMPARE(requestsTo("POST", "/api/auth/register").size(), 0);
    QCOMPARE(requestsTo("POST", "/api/auth/browser/start").size(), 0);
    QCOMPARE(errors.count(), 0);
}

// The client's own transfer time-out ends the wait, shortened here.
void TestAuthController::replyNeverComes()
{
    m_api->setJsonTimeoutMs(ShortTransferTimeoutMs);
    m_standIn->script("POST", "/api/auth/login", ScriptedReply::neverAnswer(), ServiceStandIn::Repeat::Always);

    m_auth->login(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword());
    QVERIFY(m_auth->busy());
    QTRY_VERIFY(!m_auth->busy());
    QCOMPARE(m_auth->error(), NoConnection);
    QVERIFY(!m_auth->authenticated());
}

void TestAuthController::registration_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QString>("error");

    const auto answer = [](const ScriptedReply &reply) { return answerAlways("POST", "/api/auth/register", reply); };
    const QString email = QStringLiteral("nova@quorvel.local");

    QTest::newRow("new account, signed in and remembered")
        << Setup() << email << "senha-forte-1" << true << QString();
    QTest::newRow("e-mail taken") << Setup() << AuthEndpoints::demoEmail() << "senha-forte-1" << false
                                  << "Este e-mail já tem uma conta.";
    QTest::newRow("weak password")
        << Setup() << email << "curta" << false << "A senha precisa de pelo menos 8 caracteres.";
    QTest::newRow("connection closed without a reply")
        << answer(ScriptedReply::closeWithoutReply()) << email << "senha-forte-1" << false << NoConnection;
    QTest::newRow("server error without a text")
        << answer(ScriptedReply::raw(502, "Bad Gateway", "text/plain")) << email << "senha-forte-1" << false
        << NetworkText;
    QTest::newRow("accepted without a token")
        << answer(ScriptedReply::json(201, QJsonObject{{"user", QJsonObject{{"email", "nova@quorvel.local"}}}}))
        << email << "senha-forte-1" << false << InvalidReply;
}

void TestAuthController::registration()
{
    QFETCH(Setup, setup);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, authenticated);
    QFETCH(QString, error);

    if (!applied(setup))
        return;
    m_auth->registerUser(email, password, QStringLiteral("Nova"));
    QVERIFY(m_auth->busy());
    QTRY_VERIFY(!m_auth->busy());

    QCOMPARE(m_auth->authenticated(), authenticated);
    VERIFY_ERROR_TEXT(m_auth->error(), error);
    if (authenticated) {
        QCOMPARE(m_auth->user().value("name").toString(), QStringLiteral("Nova"));
        QCOMPARE(m_store->load(), session(m_api->token(), m_auth->user()));
        QVERIFY(m_accounts->passwordMatches(email, password));
    } else {
        QVERIFY(m_api->token().isEmpty());
        QVERIFY(!QFile::exists(m_store->filePath()));
    }
}

// --- Signing out, the password and rejected sessions ---------------------------

void TestAuthController::logoutEndsTheSessionHere()
{
    signInDemo();
    const QString token = m_api->token();
    QSignalSpy user(m_auth.get(), &AuthController::userChanged);

    m_auth->logout();
    QVERIFY(!m_auth->authenticated());
    QVERIFY(m_auth->user().isEmpty());
    QCOMPARE(user.count(), 1);
    QVERIFY(m_api->token().isEmpty());
    QVERIFY(!QFile::exists(m_store->filePath()));
    QCOMPARE(m_auth->error(), QString());

    QTRY_COMPARE(requestsTo("POST", "/api/auth/logout").size(), 1);
    QCOMPARE(requestsTo("POST", "/api/auth/logout").first().header("Authorization"), "Bearer " + token.toUtf8());
    QTRY_VERIFY(!m_accounts->isLive(token));
}

void TestAuthController::logoutWhileSignedOutStillClears()
{
    QVERIFY(m_store->save(session(OldToken)));
    m_auth->logout();
    QCOMPARE(m_api->pendingCount(), 0);
    QVERIFY(!QFile::exists(m_store->filePath()));
    QVERIFY(!m_auth->authenticated());
}

void TestAuthController::signingOutComesFirst_data()
{
    QTest::addColumn<bool>("everywhere");
    QTest::newRow("here") << false;
    QTest::newRow("everywhere") << true;
}

// What belongs to the account (its route) ends while the token still works
// and before the sign-out request goes; signed out, there is nothing to end.
void TestAuthController::signingOutComesFirst()
{
    QFETCH(bool, everywhere);
    const auto signOut = [this, everywhere] { everywhere ? m_auth->logoutEverywhere() : m_auth->logout(); };
    QStringList seen;
    // The connections end with the case, ahead of the locals they write into.
    const QObject caseScope;
    connect(m_auth.get(), &AuthController::signingOut, &caseScope, [&] {
        seen << QStringLiteral("signing out: %1 %2 %3")
                    .arg(m_auth->authenticated())
                    .arg(!m_api->token().isEmpty())
                    .arg(m_api->pendingCount());
    });
    signInDemo();
    const int pendingBefore = m_api->pendingCount();
    signOut();
    QCOMPARE(seen, QStringList{QStringLiteral("signing out: 1 1 %1").arg(pendingBefore)});
    seen.clear();
    signOut();
    QCOMPARE(seen, QStringList());
}

// What depends on the account runs on each sign-in, or on each sign-out,
// and never in the other state.
void TestAuthController::accountActionsFollowTheSignIn()
{
    QStringList ran;
    const QObject caseScope;
    connect(m_auth.get(), &AuthController::authenticatedChanged, &caseScope,
            m_auth->whileSignedIn([&ran] { ran << QStringLiteral("in"); }));
    connect(m_auth.get(), &AuthController::authenticatedChanged, &caseScope,
            m_auth->whileSignedOut([&ran] { ran << QStringLiteral("out"); }));
    const auto asked = [this, &ran] {
        m_auth->whileSignedIn([&ran] { ran << QStringLiteral("asked in"); })();
        m_auth->whileSignedOut([&ran] { ran << QStringLiteral("asked out"); })();
    };

    asked();
    signInDemo();
    asked();
    m_auth->logout();
    signInDemo();
    QCOMPARE(ran, (QStringList{"asked out", "in", "asked in", "out", "in"}));
}

void TestAuthController::logoutEverywhere()
{
    // Signed out: nothing at all.
    QVERIFY(m_store->save(session(OldToken)));
    QSignalSpy errors(m_auth.get(), &AuthController::errorChanged);
    QSignalSpy user(m_auth.get(), &AuthController::userChanged);
    m_auth->logoutEverywhere();
    QCOMPARE(m_api->pendingCount(), 0);
    QCOMPARE(errors.count() + user.count(), 0);
    QCOMPARE(m_store->load(), session(OldToken));

    signInDemo();
    const QString here = m_api->token();
    const QString otherDevice = m_accounts->signIn(AuthEndpoints::demoEmail());

    m_auth->logoutEverywhere();
    QVERIFY(!m_auth->authenticated());
    QCOMPARE(m_auth->error(), SignedOutEverywhere);
    QVERIFY(m_api->token().isEmpty());
    QVERIFY(!QFile::exists(m_store->filePath()));
    QTRY_COMPARE(requestsTo("POST", "/api/auth/logout-all").size(), 1);
    QTRY_VERIFY(!m_accounts->isLive(otherDevice));
    QVERIFY(!m_accounts->isLive(here));
}

void TestAuthController::passwordChange_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("currentPassword");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("newToken");

    const auto answer = [](const ScriptedReply &reply) { return answerAlways("POST", "/api/auth/password", reply); };
    const QString current = AuthEndpoints::demoPassword();

    QTest::newRow("changed, remembered: the file gets the new token")
        << Setup() << true << current << true << PasswordChanged << true;
    QTest::newRow("changed, not remembered: still no file")
        << Setup() << false << current << true << PasswordChanged << true;
    QTest::newRow("wrong current password")
        << Setup() << true << "not-the-password" << false << "Senha atual incorreta." << false;
    QTest::newRow("connection closed without a reply")
        << answer(ScriptedReply::closeWithoutReply()) << true << current << false << NetworkText << false;
    QTest::newRow("server error without a text")
        << answer(ScriptedReply::raw(500, {}, {})) << true << current << false << NetworkText << false;
    QTest::newRow("accepted without a token")
        << answer(ScriptedReply::json(200, QJsonObject())) << true << current << true << PasswordChanged << false;
    QTest::newRow("accepted with an unusable token")
        << answer(ScriptedReply::json(200, QJsonObject{{"token", "two words"}})) << true << current << true
        << PasswordChanged << false;
}

void TestAuthController::passwordChange()
{
    QFETCH(Setup, setup);
    QFETCH(bool, remember);
    QFETCH(QString, currentPassword);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(bool, newToken);

    signInDemo(remember);
    const QString before = m_api->token();
    if (!applied(setup))
        return;
    QSignalSpy finished(m_auth.get(), &AuthController::passwordChangeFinished);

    m_auth->changePassword(currentPassword, QStringLiteral("senha-nova-123"));
    QVERIFY(!m_auth->busy());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), ok);
    VERIFY_ERROR_TEXT(finished.first().at(1).toString(), message);

    QVERIFY(m_auth->authenticated());
    QCOMPARE(m_api->token() != before, newToken);
    if (newToken)
        QVERIFY(m_accounts->isLive(m_api->token()));
    if (remember)
        QCOMPARE(m_store->load(), session(m_api->token(), m_auth->user()));
    else
        QVERIFY(!QFile::exists(m_store->filePath()));
}

void TestAuthController::passwordChangeNeedsASignIn()
{
    QSignalSpy finished(m_auth.get(), &AuthController::passwordChangeFinished);
    m_auth->changePassword(AuthEndpoints::demoPassword(), QStringLiteral("senha-nova-123"));
    QCOMPARE(m_api->pendingCount(), 0);
    QCOMPARE(finished.count(), 0);
}

// The new token belongs to the session that asked for it.
void TestAuthController::passwordReplyAfterSignOutKeepsTheUserOut()
{
    signInDemo();
    m_standIn->script("POST", "/api/auth/password",
                      ScriptedReply::json(200, QJsonObject{{"token", "tok-after"}}).withDelay(200ms),
                      ServiceStandIn::Repeat::Once);
    QSignalSpy finished(m_auth.get(), &AuthController::passwordChangeFinished);

    m_auth->changePassword(AuthEndpoints::demoPassword(), QStringLiteral("senha-nova-123"));
    m_auth->logout();
    QTRY_COMPARE(finished.count(), 1);

    QVERIFY(!m_auth->authenticated());
    QVERIFY(m_api->token().isEmpty());
    QVERIFY(!QFile::exists(m_store->filePath()));
}

void TestAuthController::sessionRejection_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("duringRestore");
    QTest::addColumn<QString>("error");

    QTest::newRow("signed in, account opened elsewhere") << true << false << AccountElsewhere;
    QTest::newRow("signed in, session expired") << false << false << SessionExpired;
    QTest::newRow("restoring, account opened elsewhere") << true << true << AccountElsewhere;
    QTest::newRow("restoring, session expired") << false << true << SessionExpired;
}

// Another controller's request meets the rejection; the user is signed out.
void TestAuthController::sessionRejection()
{
    QFETCH(bool, replaced);
    QFETCH(bool, duringRestore);
    QFETCH(QString, error);

    addSessionProbe();
    const QString email = AuthEndpoints::demoEmail();
    if (duringRestore) {
        QVERIFY(m_store->save(session(m_accounts->signIn(email))));
        m_standIn->script("GET", "/api/auth/verify", ScriptedReply::raw(503, {}, {}), ServiceStandIn::Repeat::Always);
        m_auth->restore();
        QTRY_VERIFY(m_auth->serverUnreachable());
    } else {
        signInDemo();
    }
    QSignalSpy replacedSpy(m_auth.get(), &AuthController::sessionReplaced);
    if (replaced)
        m_accounts->signInElsewhere(email);
    else
        m_accounts->expireSessions(email);

    m_api->get(QStringLiteral("/api/probe"), nullptr);
    QTRY_VERIFY(m_api->token().isEmpty());
    QCOMPARE(m_auth->error(), error);
    QVERIFY(!m_auth->authenticated());
    QVERIFY(!m_auth->reconnecting());
    QVERIFY(!timer("restoreTimer")->isActive());
    QVERIFY(!QFile::exists(m_store->filePath()));
    QCOMPARE(replacedSpy.count(), replaced ? 1 : 0);
}

void TestAuthController::sessionRejectionWhileSignedOutIsIgnored()
{
    QVERIFY(m_store->save(session(OldToken)));
    QSignalSpy replaced(m_auth.get(), &AuthController::sessionReplaced);
    QSignalSpy errors(m_auth.get(), &AuthController::errorChanged);

    emit m_api->sessionRejected(QStringLiteral("session_replaced"));
    emit m_api->sessionRejected(QStringLiteral("session_expired"));
    QCOMPARE(replaced.count(), 0);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(m_store->load(), session(OldToken));
}

// --- Browser sign-in ----------------------------------------------------------

// End to end: the "browser" fetches the stand-in's page, which completes the
// sign-in for the demo account; the next poll brings the session.
void TestAuthController::browserSignInThroughThePage()
{
    m_browser = [this](const QUrl &url) { m_web->get(QNetworkRequest(url)); };
    QStringList urlsShown;
    const QObject caseScope;
    connect(m_auth.get(), &AuthController::browserChanged, &caseScope,
            [this, &urlsShown] { urlsShown.append(m_auth->browserUrl()); });

    m_auth->loginWithBrowser(QStringLiteral("google"));
    QVERIFY(m_auth->busy());
    QTRY_VERIFY(m_auth->authenticated());

    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(urlsShown.first(), m_opened.first().toString());
    QCOMPARE(m_opened.first().path(), QStringLiteral("/auth/browser/") + m_accounts->lastBrowserSignIn());
    QVERIFY(!m_auth->browserPending());
    QVERIFY(m_auth->browserUrl().isEmpty());
    QVERIFY(!timer("pollTimer")->isActive());
    QCOMPARE(m_auth->user().value("email").toString(), AuthEndpoints::demoEmail());
    QCOMPARE(m_store->load(), session(m_api->token(), m_auth->user()));

    const QJsonObject poll = requestsTo("POST", "/api/auth/browser/poll").last().json().object();
    QCOMPARE(poll.value("id").toString(), m_accounts->lastBrowserSignIn());
    QVERIFY(!poll.value("pollToken").toString().isEmpty());
    QCOMPARE(poll.value("deviceId").toString(), DeviceIdentity::deviceId());
    QCOMPARE(poll.value("components").toObject(), DeviceIdentity::deviceComponents());
}

void TestAuthController::browserPollsUntilTheUserFinishes()
{
    constexpr int waitingPolls = 40;
    QStringList codes;
    const QObject caseScope;
    connect(m_auth.get(), &AuthController::browserChanged, &caseScope,
            [this, &codes] { codes.append(m_auth->browserCode()); });

    m_auth->loginWithBrowser(QString());
    QTRY_VERIFY(m_auth->browserPending());
    QVERIFY(!m_auth->busy());
    QVERIFY(!m_auth->browserCode().isEmpty());
    QTRY_VERIFY(requestsTo("POST", "/api/auth/browser/poll").size() >= waitingPolls);
    QVERIFY(!m_auth->authenticated());
    QCOMPARE(m_auth->error(), QString());

    QVERIFY(m_accounts->completeBrowserSignIn(m_accounts->lastBrowserSignIn(), AuthEndpoints::demoEmail()));
    QTRY_VERIFY(m_auth->authenticated());
    // Saved, although the browser path takes no remember flag.
    QCOMPARE(m_store->load().value("token").toString(), m_api->token());
    QCOMPARE(codes.size(), 2);
    QCOMPARE(codes.last(), QString());
}

void TestAuthController::browserStartReply_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("pending");

    const QJsonObject valid{{"url", "https://sign-in.example/desktop?c=1"},
                            {"id", "b-1"},
                            {"pollToken", "p-1"},
                            {"code", "QRV-42"},
                            {"expiresIn", 600}};
    const auto with = [&valid](const QString &key, const QJsonValue &value) {
        QJsonObject reply = valid;
        if (value.isUndefined())
            reply.remove(key);
        else
            reply.insert(key, value);
        return reply;
    };
    const auto url = [&with](const char *text) { return with("url", QString::fromUtf8(text)); };

    QTest::newRow("https page") << valid << true;
    QTest::newRow("http on localhost with a port") << url("http://localhost:8080/sign-in") << true;
    QTest::newRow("http on 127.0.0.1") << url("http://127.0.0.1/sign-in") << true;
    QTest::newRow("http on the IPv6 loopback") << url("http://[::1]:9000/sign-in") << true;
    QTest::newRow("no code to show") << with("code", QJsonValue::Undefined) << true;

    QTest::newRow("upper-case scheme") << url("HTTPS://sign-in.example/") << false;
    QTest::newRow("http elsewhere") << url("http://sign-in.example/") << false;
    QTest::newRow("host only begins like localhost") << url("http://localhost.other.example/") << false;
    QTest::newRow("localhost as user info") << url("http://localhost@other.example/") << false;
    QTest::newRow("https with user info") << url("https://user:secret@sign-in.example/") << false;
    QTest::newRow("https without a host") << url("https:///sign-in") << false;
    QTest::newRow("not a web address") << url("file:///etc/passwd") << false;
    QTest::newRow("script address") << url("javascript:alert(1)") << false;
    QTest::newRow("blank inside") << url("https://sign-in.example/a b") << false;
    QTest::newRow("empty page") << url("") << false;
    QTest::newRow("page not a text") << with("url", 7) << false;
    QTest::newRow("no page") << with("url", QJsonValue::Undefined) << false;
    QTest::newRow("no id") << with("id", QJsonValue::Undefined) << false;
    QTest::newRow("empty id") << with("id", "") << false;
    QTest::newRow("id not a text") << with("id", 17) << false;
    QTest::newRow("no poll token") << with("pollToken", QJsonValue::Undefined) << false;
    QTest::newRow("empty poll token") << with("pollToken", "") << false;
}

void TestAuthController::browserStartReply()
{
    QFETCH(QJsonObject, reply);
    QFETCH(bool, pending);

    m_standIn->reply("POST", "/api/auth/browser/start", 200, reply);
    m_standIn->reply("POST", "/api/auth/browser/poll", 202, QJsonObject());
    QSignalSpy changed(m_auth.get(), &AuthController::browserChanged);

    m_auth->loginWithBrowser(QString());
    QTRY_VERIFY(!m_auth->busy());

    QCOMPARE(m_auth->browserPending(), pending);
    QCOMPARE(changed.count(), pending ? 1 : 0);
    QCOMPARE(timer("pollTimer")->isActive(), pending);
    if (pending) {
        QCOMPARE(m_auth->error(), QString());
        QCOMPARE(m_auth->browserUrl(), reply.value("url").toString());
        QCOMPARE(m_auth->browserCode(), reply.value("code").toString());
        QCOMPARE(m_opened, QList<QUrl>{QUrl(reply.value("url").toString())});
    } else {
        QCOMPARE(m_auth->error(), InvalidReply);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_auth->browserUrl().isEmpty());
    }
}

void TestAuthController::browserStartFailure_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("error");

    QTest::newRow("connection closed without a reply") << ScriptedReply::closeWithoutReply() << NoConnection;
    QTest::newRow("refused with a text")
        << ScriptedReply::error(503, QStringLiteral("Em manutenção.")) << QStringLiteral("Em manutenção.");
    QTest::newRow("refused without a text") << ScriptedReply::raw(500, {}, {}) << NetworkText;
    QTest::newRow("accepted, not JSON") << ScriptedReply::raw(200, "ok", "text/plain") << InvalidReply;
    QTest::newRow("accepted, empty") << ScriptedReply::raw(204, {}, {}) << InvalidReply;
}

void TestAuthController::browserStartFailure()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, error);

    m_standIn->script("POST", "/api/auth/browser/start", reply, ServiceStandIn::Repeat::Always);
    m_auth->loginWithBrowser(QStringLiteral("google"));
    QTRY_VERIFY(!m_auth->busy());
    VERIFY_ERROR_TEXT(m_auth->error(), error);
    QVERIFY(!m_auth->browserPending());
    QVERIFY(m_opened.isEmpty());
}

void TestAuthController::browserPollOutcome_data()
{
    QTest::addColumn<std::vector<ScriptedReply>>("polls");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QString>("error");

    // Qt sends a request once more when its connection closes before an
    // answer, so a missing reply takes two closed connections.
    const ScriptedReply closed = ScriptedReply::closeWithoutReply();
    QTest::newRow("waits through 202, no reply, 429 and 5xx, then signs in")
        << std::vector<ScriptedReply>{ScriptedReply::json(202, QJsonObject{{"status", "pending"}}), closed, closed,
                                      ScriptedReply::error(429, "slow_down"), ScriptedReply::raw(500, {}, {}),
                                      ScriptedReply::error(503, "busy"), signedInReply("tok-browser", "b@b.c")}
        << true << QString();
    QTest::newRow("refused with the service's text")
        << std::vector<ScriptedReply>{ScriptedReply::error(404, QStringLiteral("Entrada recusada."))} << false
        << QStringLiteral("Entrada recusada.");
    QTest::newRow("refused without a text")
        << std::vector<ScriptedReply>{ScriptedReply::raw(403, {}, {})} << false << NetworkText;
    QTest::newRow("401 with a session code")
        << std::vector<ScriptedReply>{ScriptedReply::json(401, QJsonObject{{"error", "Não autorizado."},
                                                                           {"code", "session_expired"}})}
        << false << QStringLiteral("Não autorizado.");
    QTest::newRow("accepted without a token")
        << std::vector<ScriptedReply>{ScriptedReply::json(200, QJsonObject{{"user", QJsonObject()}})} << false
        << InvalidReply;
    QTest::newRow("accepted, not JSON")
        << std::vector<ScriptedReply>{ScriptedReply::raw(200, "done", "text/plain")} << false << InvalidReply;
}

void TestAuthController::browserPollOutcome()
{
    QFETCH(std::vector<ScriptedReply>, polls);
    QFETCH(bool, authenticated);
    QFETCH(QString, error);

    for (const ScriptedReply &poll : polls)
        m_standIn->script("POST", "/api/auth/browser/poll", poll, ServiceStandIn::Repeat::Once);
    // A fast refusal can start and end the wait between two looks, so record
    // every state it passes through instead of looking for the pending one.
    bool wasPending = false;
    QObject observer;
    connect(m_auth.get(), &AuthController::browserChanged, &observer,
            [&] { wasPending = wasPending || m_auth->browserPending(); });
    m_auth->loginWithBrowser(QString());
    QTRY_VERIFY(wasPending);

    QTRY_VERIFY(!m_auth->browserPending());
    QVERIFY(!timer("pollTimer")->isActive());
    QCOMPARE(m_auth->authenticated(), authenticated);
    VERIFY_ERROR_TEXT(m_auth->error(), error);
    QCOMPARE(QFile::exists(m_store->filePath()), authenticated);
}

void TestAuthController::browserDeadline_data()
{
    QTest::addColumn<QJsonValue>("expiresIn");
    // Milliseconds after the start at which polling still goes on; -1: not checked.
    QTest::addColumn<qint64>("liveAt");
    // Milliseconds after the start at which the next tick ends it; -1: never.
    QTest::addColumn<qint64>("endsAt");

    QTest::newRow("absent: ten minutes") << QJsonValue(QJsonValue::Undefined) << qint64(599'000) << qint64(600'001);
    QTest::newRow("60 seconds, the deadline itself still polls") << QJsonValue(60) << qint64(60'000) << qint64(60'001);
    QTest::newRow("a text is no number") << QJsonValue("60") << qint64(61'000) << qint64(600'001);
    QTest::newRow("a fraction is no whole number") << QJsonValue(60.5) << qint64(61'000) << qint64(600'001);
    QTest::newRow("zero") << QJsonValue(0) << qint64(0) << qint64(1);
    QTest::newRow("already past: the first tick ends it") << QJsonValue(-5) << qint64(-1) << qint64(0);
    QTest::newRow("too large to count in milliseconds saturates")
        << QJsonValue(qint64(9'300'000'000'000'000)) << qint64(9'000'000'000'000'000) << qint64(-1);
}

void TestAuthController::browserDeadline()
{
    QFETCH(QJsonValue, expiresIn);
    QFETCH(qint64, liveAt);
    QFETCH(qint64, endsAt);

    QJsonObject start{{"url", "https://sign-in.example/"}, {"id", "b-1"}, {"pollToken", "p-1"}, {"code", "C"}};
    if (!expiresIn.isUndefined())
        start.insert("expiresIn", expiresIn);
    m_standIn->reply("POST", "/api/auth/browser/start", 200, start);
    m_standIn->reply("POST", "/api/auth/browser/poll", 202, QJsonObject());
    const auto polls = [this] { return requestsTo("POST", "/api/auth/browser/poll").size(); };

    m_auth->loginWithBrowser(QString());
    // Opened once pending; a deadline already past may end it at the first tick.
    QTRY_COMPARE(m_opened.size(), 1);
    if (liveAt >= 0) {
        m_clock.advanceToMs(liveAt);
        const qsizetype before = polls();
        QTRY_VERIFY(polls() >= before + 2);
        QVERIFY(m_auth->browserPending());
    }
    if (endsAt >= 0) {
        m_clock.advanceToMs(endsAt);
        QTRY_VERIFY(!m_auth->browserPending());
        QCOMPARE(m_auth->error(), BrowserTimedOut);
        QVERIFY(!timer("pollTimer")->isActive());
    }
}

// The deadline is kept on the wall clock: the system's time set past it ends
// the sign-in at the next tick, though no time has passed.
void TestAuthController::browserDeadlineIsOnTheWallClock()
{
    const QJsonObject start{{"url", "https://sign-in.example/"}, {"id", "b-1"}, {"pollToken", "p-1"},
                            {"code", "C"}, {"expiresIn", 60}};
    m_standIn->reply("POST", "/api/auth/browser/start", 200, start);
    m_standIn->reply("POST", "/api/auth/browser/poll", 202, QJsonObject());

    m_auth->loginWithBrowser(QString());
    QTRY_COMPARE(m_opened.size(), 1);
    QVERIFY(m_auth->browserPending());
    m_clock.stepWallMs(60'001);
    QTRY_VERIFY(!m_auth->browserPending());
    QCOMPARE(m_auth->error(), BrowserTimedOut);
}

void TestAuthController::browserCancelDropsTheLatePoll()
{
    m_standIn->script("POST", "/api/auth/browser/poll", signedInReply("tok-late", "late@b.c").withDelay(200ms),
                      ServiceStandIn::Repeat::Once);
    m_auth->loginWithBrowser(QString());
    QTRY_COMPARE(requestsTo("POST", "/api/auth/browser/poll").size(), 1);
    QSignalSpy changed(m_auth.get(), &AuthController::browserChanged);
    QSignalSpy errors(m_auth.get(), &AuthController::errorChanged);

    m_auth->cancelBrowserLogin();
    QVERIFY(!m_auth->browserPending());
    QCOMPARE(changed.count(), 1);
    QTRY_COMPARE(m_api->pendingCount(), 0);

    QVERIFY(!m_auth->authenticated());
    QVERIFY(m_api->token().isEmpty());
    QCOMPARE(errors.count(), 0);
    QCOMPARE(requestsTo("POST", "/api/auth/browser/poll").size(), 1);
}

void TestAuthController::browserRestartDropsTheOldPoll()
{
    m_standIn->script("POST", "/api/auth/browser/poll", signedInReply("tok-old", "old@b.c").withDelay(200ms),
                      ServiceStandIn::Repeat::Once);
    m_auth->loginWithBrowser(QString());
    QTRY_COMPARE(requestsTo("POST", "/api/auth/browser/poll").size(), 1);
    const QString first = m_accounts->lastBrowserSignIn();

    m_auth->loginWithBrowser(QStringLiteral("discord"));
    QVERIFY(!m_auth->browserPending());
    QTRY_VERIFY(m_auth->browserPending());
    const QString second = m_accounts->lastBrowserSignIn();
    QVERIFY(second != first);

    // The old sign-in's reply carries a session, and is dropped.
    QTRY_VERIFY(requestsTo("POST", "/api/auth/browser/poll").size() >= 2);
    QVERIFY(!m_auth->authenticated());
    QVERIFY(m_auth->browserPending());

    QVERIFY(m_accounts->completeBrowserSignIn(second, AuthEndpoints::demoEmail()));
    QTRY_VERIFY(m_auth->authenticated());
    QCOMPARE(m_auth->user().value("email").toString(), AuthEndpoints::demoEmail());
}

void TestAuthController::reopenBrowser()
{
    m_auth->reopenBrowser();
    QVERIFY(m_opened.isEmpty());

    m_auth->loginWithBrowser(QString());
    QTRY_VERIFY(m_auth->browserPending());
    m_auth->reopenBrowser();
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened.at(1), m_opened.at(0));

    m_auth->cancelBrowserLogin();
    m_auth->reopenBrowser();
    QCOMPARE(m_opened.size(), 2);
}

// With no browser to open the page, the sign-in goes on (the user can open
// the address by hand) and says that nothing opened, until a browser does.
void TestAuthController::browserThatCouldNotOpen()
{
    m_noBrowser = true;
    QSignalSpy changes(m_auth.get(), &AuthController::browserChanged);
    m_auth->loginWithBrowser(QString());
    QTRY_VERIFY(m_auth->browserPending());
    QCOMPARE(changes.size(), 1);
    QVERIFY(!m_auth->browserOpened());
    QCOMPARE(m_auth->browserUrl(), m_opened.constFirst().toString());
    QVERIFY(timer("pollTimer")->isActive());

    m_auth->reopenBrowser();
    QCOMPARE(changes.size(), 1);
    QVERIFY(!m_auth->browserOpened());

    m_noBrowser = false;
    m_auth->reopenBrowser();
    QCOMPARE(changes.size(), 2);
    QVERIFY(m_auth->browserOpened());

    m_auth->cancelBrowserLogin();
    QVERIFY(!m_auth->browserOpened());
    m_auth->loginWithBrowser(QString());
    QTRY_VERIFY(m_auth->browserPending());
    QVERIFY(m_auth->browserOpened());
}

// --- Restoring the saved session ------------------------------------------------

void TestAuthController::restore_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("verifies");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QString>("error");
    // "kept": the bytes are unchanged; "none": no file; "rewritten": the
    // saved map with the signed-in user.
    QTest::addColumn<QString>("fileAfter");
    QTest::addColumn<QString>("userName");

    const QVariantMap savedUser{{"email", AuthEndpoints::demoEmail()}, {"name", "Saved"}};
    const auto saveLive = [savedUser](const QVariantMap &extra = {}) {
        return [savedUser, extra](ServiceStandIn &, AuthEndpoints &accounts, SessionStore &store) {
            QVariantMap saved = session(accounts.signIn(AuthEndpoints::demoEmail()), savedUser);
            saved.insert(extra);
            QVERIFY(store.save(saved));
        };
    };
    const auto verifyAnswers = [saveLive](const ScriptedReply &reply) {
        return Setup([saveLive, reply](ServiceStandIn &s, AuthEndpoints &accounts, SessionStore &store) {
            saveLive()(s, accounts, store);
            s.script("GET", "/api/auth/verify", reply, ServiceStandIn::Repeat::Always);
        });
    };
    const auto saveMap = [](const QVariantMap &map) {
        return Setup([map](ServiceStandIn &, AuthEndpoints &, SessionStore &store) { QVERIFY(store.save(map)); });
    };

    QTest::newRow("no file") << Setup() << false << false << QString() << "none" << QString();
    QTest::newRow("no token") << saveMap({{"user", savedUser}}) << false << false << QString() << "kept" << QString();
    QTest::newRow("token not a text") << saveMap({{"token", 42}}) << false << false << QString() << "kept"
                                      << QString();
    QTest::newRow("token breaks the header line")
        << saveMap(session("abc\nX-Injected: 1")) << false << false << QString() << "kept" << QString();
    QTest::newRow("damaged file")
        << Setup([](ServiceStandIn &, AuthEndpoints &, SessionStore &store) {
               QVERIFY(store.save(session(OldToken)));
               QByteArray bytes = readBytes(store.filePath());
               bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x40);
               QVERIFY(writeBytes(store.filePath(), bytes));
           })
        << false << false << QString() << "kept" << QString();
    QTest::newRow("plain JSON, not protected")
        << Setup([](ServiceStandIn &, AuthEndpoints &accounts, SessionStore &store) {
               const QString token = accounts.signIn(AuthEndpoints::demoEmail());
               QVERIFY(writeBytes(store.filePath(), R"({"token":")" + token.toUtf8() + R"("})"));
           })
        << false << false << QString() << "kept" << QString();
    QTest::newRow("another user's file")
        << Setup([](ServiceStandIn &, AuthEndpoints &accounts, SessionStore &store) {
               // Sealed under this user's key, but for another user id.
               QVERIFY(store.save(session(OldToken)));
               const QString folder = QFileInfo(store.filePath()).path();
               const QByteArray keyBytes = readBytes(folder + QLatin1Char('/')
                                                     + QLatin1String(platform::DataProtection::KeyFileName));
               QCOMPARE(keyBytes.size(), qsizetype(platform::ProtectionKey::Size));
               std::array<std::uint8_t, platform::ProtectionKey::Size> raw{};
               std::copy(keyBytes.begin(), keyBytes.end(), raw.begin());
               const platform::ProtectionKey key(raw);
               const QByteArray plain = QJsonDocument::fromVariant(
                   session(accounts.signIn(AuthEndpoints::demoEmail()))).toJson(QJsonDocument::Compact);
               const platform::ProtectResult sealed = platform::DataProtection::seal(
                   key, platform::DataProtection::Nonce{}, ::getuid() + 1,
                   std::vector<std::uint8_t>(plain.begin(), plain.end()), "Quorvel session");
               QVERIFY(sealed.ok());
               QVERIFY(writeBytes(store.filePath(), QByteArray(reinterpret_cast<const char *>(sealed.blob.data()),
                                                               qsizetype(sealed.blob.size()))));
           })
        << false << false << QString() << "kept" << QString();
    QTest::newRow("another installation's file")
        << Setup([](ServiceStandIn &, AuthEndpoints &accounts, SessionStore &store) {
               QTemporaryDir elsewhere;
               SessionStore other(elsewhere.path());
               QVERIFY(other.save(session(accounts.signIn(AuthEndpoints::demoEmail()))));
               QVERIFY(writeBytes(store.filePath(), readBytes(other.filePath())));
           })
        << false << false << QString() << "kept" << QString();
    QTest::newRow("marked offline: discarded")
        << Setup(saveLive({{"offline", true}})) << false << false << QString() << "none" << QString();
    QTest::newRow("live: the service's user replaces the saved one")
        << Setup(saveLive({{"extra", 7}})) << true << true << QString() << "rewritten" << "Demo";
    QTest::newRow("verified without a user: the saved one stays")
        << verifyAnswers(ScriptedReply::json(200, QJsonObject())) << true << true << QString() << "rewritten"
        << "Saved";
    QTest::newRow("verified, user not an object")
        << verifyAnswers(ScriptedReply::json(200, QJsonObject{{"user", "demo"}})) << true << true << QString()
        << "rewritten" << "Saved";
    QTest::newRow("verified, body not JSON")
        << verifyAnswers(ScriptedReply::raw(200, "fine", "text/plain")) << true << true << QString() << "rewritten"
        << "Saved";
    QTest::newRow("expired")
        << Setup([saveLive](ServiceStandIn &s, AuthEndpoints &accounts, SessionStore &store) {
               saveLive()(s, accounts, store);
               accounts.expireSessions(AuthEndpoints::demoEmail());
           })
        << true << false << SessionExpired << "none" << QString();
    QTest::newRow("replaced still reads as expired")
        << Setup([saveLive](ServiceStandIn &s, AuthEndpoints &accounts, SessionStore &store) {
               saveLive()(s, accounts, store);
               accounts.signInElsewhere(AuthEndpoints::demoEmail());
           })
        << true << false << SessionExpired << "none" << QString();
    QTest::newRow("403") << verifyAnswers(ScriptedReply::error(403, "forbidden")) << true << false << SessionExpired
                         << "none" << QString();
}

void TestAuthController::restore()
{
    QFETCH(Setup, setup);
    QFETCH(bool, verifies);
    QFETCH(bool, authenticated);
    QFETCH(QString, error);
    QFETCH(QString, fileAfter);
    QFETCH(QString, userName);

    if (!applied(setup))
        return;
    const QByteArray bytesBefore = readBytes(m_store->filePath());
    const QVariantMap savedBefore = m_store->load();
    QSignalSpy reconnecting(m_auth.get(), &AuthController::reconnectingChanged);
    QSignalSpy replaced(m_auth.get(), &AuthController::sessionReplaced);

    m_auth->restore();
    if (verifies) {
        QVERIFY(m_auth->reconnecting());
        QVERIFY(!m_auth->serverUnreachable());
        QCOMPARE(m_api->token(), savedBefore.value("token").toString());
        QTRY_VERIFY(!m_auth->reconnecting());
    } else {
        QVERIFY(!m_auth->reconnecting());
        QCOMPARE(reconnecting.count(), 0);
        QCOMPARE(m_api->pendingCount(), 0);
    }

    QCOMPARE(m_auth->authenticated(), authenticated);
    QCOMPARE(m_auth->error(), error);
    QCOMPARE(m_auth->user().value("name").toString(), userName);
    QCOMPARE(replaced.count(), 0);
    if (!authenticated)
        QVERIFY(m_api->token().isEmpty());
    if (fileAfter == QLatin1String("kept")) {
        QCOMPARE(readBytes(m_store->filePath()), bytesBefore);
    } else if (fileAfter == QLatin1String("none")) {
        QVERIFY(!QFile::exists(m_store->filePath()));
    } else {
        QVariantMap expected = savedBefore;
        expected.insert("user", m_auth->user());
        QCOMPARE(m_store->load(), expected);
    }
}

void TestAuthController::restorePausesGrowToTheCap_data()
{
    QTest::addColumn<ScriptedReply>("failure");

    QTest::newRow("service unavailable") << ScriptedReply::raw(503, {}, {});
    QTest::newRow("too many requests") << ScriptedReply::error(429, "slow_down");
    QTest::newRow("not found") << ScriptedReply::error(404, "not_found");
    QTest::newRow("connection closed without a reply") << ScriptedReply::closeWithoutReply();
    QTest::newRow("reply past the size limit")
        << ScriptedReply::raw(200, R"({"user":{},"pad":")" + QByteArray(17 * 1024 * 1024, 'x') + "\"}",
                              "application/json");
}

// The product's pauses, walked through with retryRestore instead of waiting.
void TestAuthController::restorePausesGrowToTheCap()
{
    QFETCH(ScriptedReply, failure);

    AuthController::Options options = fastOptions();
    options.restorePauseStep = AuthController::Options().restorePauseStep;
    options.restorePauseCap = AuthController::Options().restorePauseCap;
    makeController(options);
    const QVariantMap saved = session(m_accounts->signIn(AuthEndpoints::demoEmail()));
    QVERIFY(m_store->save(saved));
    m_standIn->script("GET", "/api/auth/verify", failure, ServiceStandIn::Repeat::Always);
    QSignalSpy reconnecting(m_auth.get(), &AuthController::reconnectingChanged);
    QTimer *pause = timer("restoreTimer");

    m_auth->restore();
    QCOMPARE(reconnecting.count(), 1);
    QTRY_VERIFY(m_auth->serverUnreachable());
    QCOMPARE(reconnecting.count(), 2);
    for (const int expected : {5000, 10000, 15000, 20000, 25000, 30000, 30000}) {
        QTRY_VERIFY(pause->isActive());
        QCOMPARE(pause->interval(), expected);
        QVERIFY(pause->isSingleShot());
        m_auth->retryRestore();
        QVERIFY(!pause->isActive());
    }
    QTRY_VERIFY(pause->isActive());
    QCOMPARE(reconnecting.count(), 2);
    QVERIFY(!m_auth->authenticated());
    QCOMPARE(m_store->load(), saved);
    QCOMPARE(m_auth->error(), QString());

    m_standIn->clearScripts();
    m_auth->retryRestore();
    QTRY_VERIFY(m_auth->authenticated());
    QVERIFY(!m_auth->serverUnreachable());
    QVERIFY(!pause->isActive());
}

void TestAuthController::restoreRetriesOnItsOwn()
{
    QVERIFY(m_store->save(session(m_accounts->signIn(AuthEndpoints::demoEmail()))));
    for (int i = 0; i < 3; ++i)
        m_standIn->script("GET", "/api/auth/verify", ScriptedReply::raw(502, {}, {}), ServiceStandIn::Repeat::Once);

    m_auth->restore();
    QTRY_VERIFY(m_auth->serverUnreachable());
    QTRY_VERIFY(m_auth->authenticated());
    QCOMPARE(requestsTo("GET", "/api/auth/verify").size(), 4);
    QVERIFY(!m_auth->reconnecting());
}

void TestAuthController::cancelAndRetryRestore()
{
    // Outside a restore both do nothing, and the file stays.
    QVERIFY(m_store->save(session(m_accounts->signIn(AuthEndpoints::demoEmail()))));
    m_auth->retryRestore();
    m_auth->cancelRestore();
    QCOMPARE(m_api->pendingCount(), 0);
    QVERIFY(QFile::exists(m_store->filePath()));

    m_standIn->script("GET", "/api/auth/verify", ScriptedReply::raw(503, {}, {}), ServiceStandIn::Repeat::Always);
    m_auth->restore();
    QTRY_VERIFY(m_auth->serverUnreachable());
    QSignalSpy errors(m_auth.get(), &AuthController::errorChanged);

    m_auth->cancelRestore();
    QVERIFY(!m_auth->reconnecting());
    QVERIFY(!m_auth->serverUnreachable());
    QVERIFY(!timer("restoreTimer")->isActive());
    QVERIFY(m_api->token().isEmpty());
    QVERIFY(!QFile::exists(m_store->filePath()));
    QCOMPARE(errors.count(), 0);
}

void TestAuthController::signInDuringRestoreDropsTheLateCheck()
{
    QVERIFY(m_store->save(session(m_accounts->signIn(AuthEndpoints::demoEmail()))));
    m_standIn->script("GET", "/api/auth/verify",
                      ScriptedReply::json(200, QJsonObject{{"user", QJsonObject{{"email", "late@b.c"}}}})
                          .withDelay(200ms),
                      ServiceStandIn::Repeat::Once);
    m_auth->restore();
    QTRY_COMPARE(requestsTo("GET", "/api/auth/verify").size(), 1);

    m_auth->login(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword());
    QTRY_VERIFY(m_auth->authenticated());
    QVERIFY(!m_auth->reconnecting());
    QTRY_COMPARE(m_api->pendingCount(), 0);

    QCOMPARE(m_auth->user().value("email").toString(), AuthEndpoints::demoEmail());
    QCOMPARE(m_store->load(), session(m_api->token(), m_auth->user()));
}

void TestAuthController::controllerGoneBeforeTheReply()
{
    m_standIn->script("POST", "/api/auth/login", signedInReply("tok-gone", "g@b.c").withDelay(100ms),
                      ServiceStandIn::Repeat::Once);
    m_auth->login(QStringLiteral("g@b.c"), QStringLiteral("pw"));
    m_auth.reset();
    QTRY_COMPARE(m_api->pendingCount(), 0);
    QVERIFY(m_api->token().isEmpty());
}

QUORVEL_SANDBOXED_TEST_MAIN(TestAuthController, QCoreApplication)

#include "tst_authcontroller.moc"
