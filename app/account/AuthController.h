#pragma once

#include "account/BrowserSignIn.h"
#include "service/ApiResponse.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>

class ApiClient;
class SessionStore;
class QTimer;

// The user's sign-in: whether the user is signed in, the service's
// description of the user, the bearer token (handed to ApiClient) and the
// saved session (through SessionStore). Signs in with e-mail and password
// (with an optional two-factor code), through the web browser, or from the
// saved session at start-up; registers accounts; signs out here or on every
// device; changes the password; and signs out when the service rejects the
// session.
//
// Restoring the saved session:
//
//   restore --token saved--> reconnecting --verified--> signed in
//                              |  ^   \--401/403--> signed out, file removed
//              any other reply v  |
//                            waiting (restoreTimer: 5 s, 10 s ... 30 s, no limit)
//
// Every text shown is translated in the context AuthController. Neither the
// token nor a password is ever logged or shown.
//
// GUI thread only; the peers are not owned and outlive this object.
class AuthController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool authenticated READ authenticated NOTIFY authenticatedChanged)
    Q_PROPERTY(QVariantMap user READ user NOTIFY userChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)
    // A saved session is being verified and the service could not be reached at least once.
    Q_PROPERTY(bool serverUnreachable READ serverUnreachable NOTIFY reconnectingChanged)
    Q_PROPERTY(bool needsTwoFactor READ needsTwoFactor NOTIFY needsTwoFactorChanged)
    Q_PROPERTY(bool browserPending READ browserPending NOTIFY browserChanged)
    Q_PROPERTY(QString browserCode READ browserCode NOTIFY browserChanged)
    Q_PROPERTY(QString browserUrl READ browserUrl NOTIFY browserChanged)
    // The pending browser sign-in's page reached a browser; false while none
    // is pending, or when no browser could be started for it: the page then
    // offers browserUrl to copy.
    Q_PROPERTY(bool browserOpened READ browserOpened NOTIFY browserChanged)

public:
    // The pacing and the outside world; tests shorten the one and replace the other.
    struct Options {
        std::chrono::milliseconds browserPollInterval{2000};
        // The n-th failed verification of the saved session waits n steps, at most the cap.
        std::chrono::milliseconds restorePauseStep{5000};
        std::chrono::milliseconds restorePauseCap{30000};
        // Opens the browser sign-in page; empty: QDesktopServices::openUrl (the default browser).
        BrowserSignIn::UrlOpener openUrl;
    };

    // The clock times the browser sign-in's deadline.
    AuthController(ApiClient* api, SessionStore* store, const AppClock& clock, QObject* parent = nullptr);
    AuthController(ApiClient* api, SessionStore* store, const AppClock& clock, Options options,
                   QObject* parent = nullptr);
    ~AuthController() override;

    bool authenticated() const { return m_authenticated; }
    // The service's description of the user, as received; empty when signed out.
    QVariantMap user() const { return m_user; }
    // The user-visible error or notice; empty when none.
    QString error() const { return m_error; }
    // A sign-in, registration or browser sign-in start is in flight.
    bool busy() const { return m_busy; }
    bool reconnecting() const { return m_reconnecting; }
    bool serverUnreachable() const { return m_reconnecting && m_restoreAttempts > 0; }
    bool needsTwoFactor() const { return m_needsTwoFactor; }
    bool browserPending() const { return m_browser->isPending(); }
    QString browserCode() const { return m_browser->code(); }
    QString browserUrl() const { return m_browser->url(); }
    bool browserOpened() const { return m_browser->isOpened(); }

    // `action`, to run only while a user is signed in, or only while none
    // is: what depends on the account connects through these.
    std::function<void()> whileSignedIn(std::function<void()> action) const;
    std::function<void()> whileSignedOut(std::function<void()> action) const;

    Q_INVOKABLE void login(const QString& email, const QString& password, bool remember = true,
                           const QString& totpCode = QString());
    Q_INVOKABLE void cancelTwoFactor();
    // provider: "google", "discord", or empty for the service's own page.
    Q_INVOKABLE void loginWithBrowser(const QString& provider);
    Q_INVOKABLE void reopenBrowser();
    Q_INVOKABLE void cancelBrowserLogin();
    Q_INVOKABLE void registerUser(const QString& email, const QString& password, const QString& username);
    Q_INVOKABLE void logout();
    Q_INVOKABLE void changePassword(const QString& currentPassword, const QString& newPassword);
    Q_INVOKABLE void logoutEverywhere();
    // Signs in again from the saved session, if one is there. Called once after the window loads.
    Q_INVOKABLE void restore();
    Q_INVOKABLE void cancelRestore();
    Q_INVOKABLE void retryRestore();

signals:
    void authenticatedChanged();
    void userChanged();
    void errorChanged();
    void busyChanged();
    void reconnectingChanged();
    void needsTwoFactorChanged();
    // The account was opened on another computer; the user is already signed out.
    void sessionReplaced();
    // The user signs out here (logout or logoutEverywhere): emitted first,
    // while the token still works, so what belongs to the account can end
    // and tell the service before the sign-out request goes.
    void signingOut();
    void passwordChangeFinished(bool ok, const QString& message);
    void browserChanged();

private:
    void onLoginReply(const ApiResponse& response, bool remember);
    void onRegisterReply(const ApiResponse& response);
    void onPasswordReply(const ApiResponse& response, const QString& tokenAtSend);
    void onBrowserStartReply(const ApiResponse& response);
    void onBrowserSettled(const ApiResponse& response);
    void onSessionRejected(const QString& code);
    // Emits signingOut and waits, within a bound, for what it sent; false
    // when a sign-out is already under way or the session ended meanwhile.
    bool endAccountWork();
    void verifySaved();
    void onVerifyReply(const ApiResponse& response, const QString& sentToken);
    void waitBeforeNextVerification();

    void acceptSession(const QJsonObject& reply, bool remember);
    void clearSession(const QString& message);

    void setError(const QString& text);
    void setAuthenticated(bool on);
    void setBusy(bool on);
    void setReconnecting(bool on);
    void setNeedsTwoFactor(bool on);
    // Emits changed only when the value really changes.
    void setFlag(bool& member, bool on, void (AuthController::*changed)());

    ApiClient* m_api = nullptr;
    SessionStore* m_store = nullptr;
    Options m_options;
    QTimer* m_restoreTimer = nullptr;
    int m_restoreAttempts = 0;
    QVariantMap m_pendingSession;
    BrowserSignIn* m_browser = nullptr;
    bool m_reconnecting = false;
    bool m_authenticated = false;
    bool m_signingOut = false;
    bool m_busy = false;
    bool m_needsTwoFactor = false;
    QVariantMap m_user;
    QString m_error;
};
