#include "account/AuthController.h"

#include "account/SessionStore.h"
#include "account/SignInBody.h"
#include "service/ApiClient.h"
#include "service/GuardedCallback.h"

#include <QDesktopServices>
#include <QJsonValue>
#include <QMetaType>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

const QString TokenKey = QStringLiteral("token");
const QString UserKey = QStringLiteral("user");
const QString OfflineKey = QStringLiteral("offline");
// How long a sign-out waits for the account's last requests to be answered.
constexpr int SignOutWaitMs = 2000;

// A bearer token goes into a header as it is: one with blanks or control
// characters (a line break above all) would break the request apart.
bool isUsableToken(const QString& token)
{
    return !token.isEmpty() && std::all_of(token.cbegin(), token.cend(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7f;
    });
}

QString textOr(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

QString withoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

AuthController::Options completed(AuthController::Options options)
{
    if (!options.openUrl)
        options.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return options;
}

} // namespace

AuthController::AuthController(ApiClient* api, SessionStore* store, const AppClock& clock, QObject* parent)
    : AuthController(api, store, clock, Options{}, parent)
{
}

AuthController::AuthController(ApiClient* api, SessionStore* store, const AppClock& clock, Options options,
                               QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_store(store)
    , m_options(completed(std::move(options)))
    , m_restoreTimer(new QTimer(this))
    , m_browser(new BrowserSignIn(api, m_options.browserPollInterval, clock, m_options.openUrl, this))
{
    m_restoreTimer->setObjectName(QStringLiteral("restoreTimer"));
    m_restoreTimer->setSingleShot(true);
    connect(m_restoreTimer, &QTimer::timeout, this, &AuthController::verifySaved);
    connect(m_browser, &BrowserSignIn::changed, this, &AuthController::browserChanged);
    connect(m_browser, &BrowserSignIn::settled, this, &AuthController::onBrowserSettled);
    connect(m_browser, &BrowserSignIn::expired, this, [this] {
        setError(tr("O tempo para entrar pelo navegador acabou. Tente de novo."));
    });
    connect(m_api, &ApiClient::sessionRejected, this, &AuthController::onSessionRejected);
}

AuthController::~AuthController() = default;

// --- Password sign-in and registration -------------------------------------

void AuthController::login(const QString& email, const QString& password, bool remember, const QString& totpCode)
{
    if (m_busy)
        return;
    setBusy(true);
    setError({});
    QJsonObject body{
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("manterConectado"), remember},
        {QStringLiteral("client"), QStringLiteral("desktop")},
    };
    const QString code = withoutBlanks(totpCode);
    if (!code.isEmpty())
        body.insert(QStringLiteral("totpCode"), code);
    m_api->post(QStringLiteral("/api/auth/login"), withDeviceFields(body),
                guardedCallback(this, [this, remember](const ApiResponse& response) {
                    onLoginReply(response, remember);
                }));
}

void AuthController::onLoginReply(const ApiResponse& response, bool remember)
{
    setBusy(false);
    if (response.ok) {
        setNeedsTwoFactor(false);
        acceptSession(response.doc.object(), remember);
        return;
    }
    if (response.status == 0) {
        setError(tr("Sem conexão com o servidor. Verifique a internet e tente de novo."));
        return;
    }
    if (response.doc.object().value(QLatin1String("needs2fa")).toBool()) {
        // The first request for a code is no error: the page now asks for it.
        const bool codeWasAsked = m_needsTwoFactor;
        setNeedsTwoFactor(true);
        setError(codeWasAsked ? textOr(response.error, tr("Codigo incorreto.")) : QString());
        return;
    }
    setError(textOr(response.error, tr("Falha ao entrar.")));
}

void AuthController::cancelTwoFactor()
{
    setNeedsTwoFactor(false);
    setError({});
}

void AuthController::registerUser(const QString& email, const QString& password, const QString& username)
{
    if (m_busy)
        return;
    setBusy(true);
    setError({});
    const QJsonObject body{
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("username"), username},
        {QStringLiteral("client"), QStringLiteral("desktop")},
    };
    m_api->post(QStringLiteral("/api/auth/register"), withDeviceFields(body),
                guardedCallback(this, [this](const ApiResponse& response) { onRegisterReply(response); }));
}

void AuthController::onRegisterReply(const ApiResponse& response)
{
    setBusy(false);
    if (response.ok) {
        acceptSession(response.doc.object(), true);
        return;
    }
    setError(response.status == 0 ? tr("Sem conexão com o servidor. Verifique a internet e tente de novo.")
                                  : textOr(response.error, tr("Falha ao registrar.")));
}

// --- Signing out and the password ------------------------------------------

void AuthController::logout()
{
    // Sent before the token is cleared, so it still carries it; the reply does not matter.
    if (m_authenticated) {
        if (!endAccountWork())
            return;
        m_api->post(QStringLiteral("/api/auth/logout"), QJsonObject(), nullptr);
    }
    clearSession({});
}

void AuthController::logoutEverywhere()
{
    if (!m_authenticated || !endAccountWork())
        return;
    m_api->post(QStringLiteral("/api/auth/logout-all"), QJsonObject(), nullptr);
    clearSession(tr("Você saiu da conta em todos os aparelhos."));
}

// What ends with the account (the route's end record) is sent under the
// token; the service must have it before it hears the token is gone, so the
// sign-out waits for those answers, as quitting does, but never for long.
// The wait turns the event loop: a second sign-out pressed meanwhile does
// nothing, the first one finishes.
bool AuthController::endAccountWork()
{
    if (m_signingOut)
        return false;
    m_signingOut = true;
    emit signingOut();
    m_api->waitForIdle(SignOutWaitMs);
    m_signingOut = false;
    return m_authenticated;
}

void AuthController::changePassword(const QString& currentPassword, const QString& newPassword)
{
    if (!m_authenticated)
        return;
    const QJsonObject body{
        {QStringLiteral("currentPassword"), currentPassword},
        {QStringLiteral("newPassword"), newPassword},
    };
    m_api->post(QStringLiteral("/api/auth/password"), body,
                guardedCallback(this, [this, token = m_api->token()](const ApiResponse& response) {
                    onPasswordReply(response, token);
                }));
}

void AuthController::onPasswordReply(const ApiResponse& response, const QString& tokenAtSend)
{
    if (!response.ok) {
        emit passwordChangeFinished(false, textOr(response.error, tr("Não foi possível trocar a senha agora.")));
        return;
    }
    // The new token belongs to the session that asked: after a sign-out, or
    // under another sign-in, it must not sign this client back in.
    const QString token = response.doc.object().value(TokenKey).toString();
    const bool sameSession = m_authenticated && m_api->token() == tokenAtSend;
    if (sameSession && isUsableToken(token)) {
        m_api->setToken(token);
        if (!m_store->load().isEmpty())
            m_store->save({{TokenKey, token}, {UserKey, m_user}});
    }
    emit passwordChangeFinished(true, tr("Senha alterada. Os outros aparelhos saíram da conta."));
}

void AuthController::onSessionRejected(const QString& code)
{
    if (!m_authenticated && !m_reconnecting)
        return;
    if (code == QLatin1String("session_replaced")) {
        clearSession(tr("Sua conta foi aberta em outro computador."));
        emit sessionReplaced();
        return;
    }
    clearSession(tr("Sua sessão expirou. Entre de novo."));
}

// --- Browser sign-in --------------------------------------------------------

void AuthController::loginWithBrowser(const QString& provider)
{
    if (m_busy)
        return;
    m_browser->end();
    setBusy(true);
    setError({});
    const QJsonObject body{{QStringLiteral("provider"), provider}};
    m_api->post(QStringLiteral("/api/auth/browser/start"), withDeviceFields(body),
                guardedCallback(this, [this](const ApiResponse& response) { onBrowserStartReply(response); }));
}

void AuthController::onBrowserStartReply(const ApiResponse& response)
{
    setBusy(false);
    if (!response.ok) {
        setError(response.status == 0
                     ? tr("Sem conexão com o servidor. Verifique a internet e tente de novo.")
                     : textOr(response.error, tr("Não foi possível abrir o navegador agora.")));
        return;
    }
    if (!m_browser->begin(response.doc.object()))
        setError(tr("Resposta inválida do servidor."));
}

void AuthController::onBrowserSettled(const ApiResponse& response)
{
    if (!response.ok) {
        setError(textOr(response.error, tr("Não foi possível entrar. Tente de novo.")));
        return;
    }
    setNeedsTwoFactor(false);
    // A browser sign-in is always remembered.
    acceptSession(response.doc.object(), true);
}

void AuthController::reopenBrowser()
{
    m_browser->reopen();
}

void AuthController::cancelBrowserLogin()
{
    m_browser->end();
}

// --- Restoring the saved session --------------------------------------------

void AuthController::restore()
{
    const QVariantMap saved = m_store->load();
    const QVariant token = saved.value(TokenKey);
    // A file that is not ours, or damaged past its protection, restores nothing.
    if (token.typeId() != QMetaType::QString || !isUsableToken(token.toString()))
        return;
    if (saved.value(OfflineKey).toBool()) {
        m_store->clear();
        return;
    }
    m_pendingSession = saved;
    m_restoreAttempts = 0;
    // From now on every request carries the saved token, the verification included.
    m_api->setToken(token.toString());
    setReconnecting(true);
    verifySaved();
}

void AuthController::retryRestore()
{
    if (!m_reconnecting)
        return;
    m_restoreTimer->stop();
    verifySaved();
}

void AuthController::cancelRestore()
{
    if (m_reconnecting)
        clearSession({});
}

void AuthController::verifySaved()
{
    if (!m_reconnecting || m_pendingSession.isEmpty())
        return;
    m_api->get(QStringLiteral("/api/auth/verify"),
               guardedCallback(this, [this, token = m_pendingSession.value(TokenKey).toString()](
                                         const ApiResponse& response) { onVerifyReply(response, token); }));
}

void AuthController::onVerifyReply(const ApiResponse& response, const QString& sentToken)
{
    // A sign-in, sign-out or cancellation since the request makes the reply stale.
    if (!m_reconnecting || m_pendingSession.value(TokenKey).toString() != sentToken)
        return;
    if (response.ok) {
        QVariantMap user = response.doc.object().value(UserKey).toObject().toVariantMap();
        if (user.isEmpty())
            user = m_pendingSession.value(UserKey).toMap();
        QVariantMap session = m_pendingSession;
        session.insert(UserKey, user);
        m_store->save(session);
        m_pendingSession.clear();
        m_user = user;
        emit userChanged();
        setReconnecting(false);
        setError({});
        setAuthenticated(true);
        return;
    }
    if (response.status == 401 || response.status == 403) {
        clearSession(tr("Sua sessão expirou. Entre de novo."));
        return;
    }
    waitBeforeNextVerification();
}

// The service could not be reached, or failed: the saved session stays, and
// the pauses grow to the cap and then repeat without limit.
void AuthController::waitBeforeNextVerification()
{
    ++m_restoreAttempts;
    if (m_restoreAttempts == 1)
        emit reconnectingChanged();
    const auto pause = std::min(m_options.restorePauseStep * m_restoreAttempts, m_options.restorePauseCap);
    m_restoreTimer->start(pause);
}

// --- The common steps -------------------------------------------------------

void AuthController::acceptSession(const QJsonObject& reply, bool remember)
{
    const QString token = reply.value(TokenKey).toString();
    if (!isUsableToken(token)) {
        setError(tr("Resposta inválida do servidor."));
        return;
    }
    m_restoreTimer->stop();
    m_pendingSession.clear();
    setReconnecting(false);
    m_api->setToken(token);
    m_user = reply.value(UserKey).toObject().toVariantMap();
    emit userChanged();
    if (remember)
        m_store->save({{TokenKey, token}, {UserKey, m_user}});
    else
        m_store->clear();
    setError({});
    setAuthenticated(true);
}

void AuthController::clearSession(const QString& message)
{
    m_browser->end();
    m_restoreTimer->stop();
    m_pendingSession.clear();
    m_api->setToken({});
    m_store->clear();
    m_user.clear();
    emit userChanged();
    setReconnecting(false);
    setNeedsTwoFactor(false);
    setError(message);
    setAuthenticated(false);
}

void AuthController::setError(const QString& text)
{
    if (text == m_error)
        return;
    m_error = text;
    emit errorChanged();
}

std::function<void()> AuthController::whileSignedIn(std::function<void()> action) const
{
    return [this, action = std::move(action)] {
        if (m_authenticated)
            action();
    };
}

std::function<void()> AuthController::whileSignedOut(std::function<void()> action) const
{
    return [this, action = std::move(action)] {
        if (!m_authenticated)
            action();
    };
}

void AuthController::setAuthenticated(bool on)
{
    setFlag(m_authenticated, on, &AuthController::authenticatedChanged);
}

void AuthController::setBusy(bool on)
{
    setFlag(m_busy, on, &AuthController::busyChanged);
}

void AuthController::setReconnecting(bool on)
{
    setFlag(m_reconnecting, on, &AuthController::reconnectingChanged);
}

void AuthController::setNeedsTwoFactor(bool on)
{
    setFlag(m_needsTwoFactor, on, &AuthController::needsTwoFactorChanged);
}

void AuthController::setFlag(bool& member, bool on, void (AuthController::*changed)())
{
    if (on == member)
        return;
    member = on;
    emit(this->*changed)();
}
