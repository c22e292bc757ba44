#pragma once

#include "RecordedRequest.h"
#include "ScriptedReply.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class ServiceStandIn;

// The service's sign-in endpoints over a small in-memory account book:
//
//   POST /api/auth/login           e-mail and password, two-factor when the account has a code
//   POST /api/auth/register        a new account, signed in at once
//   POST /api/auth/logout          ends the caller's session
//   POST /api/auth/logout-all      ends every session of the caller's account
//   POST /api/auth/password        new password, every session ended, a new token for the caller
//   GET  /api/auth/verify          the saved-session check: the user, or 401 with its code
//   POST /api/auth/browser/start   a browser sign-in: page, id, poll token, code, expiresIn
//   POST /api/auth/browser/poll    202 until settled, then the session; 404 or 410 otherwise
//   GET  /auth/browser/<id>        the "browser page": fetching it completes the sign-in
//                                  for the demo account, so no browser is needed
//
// A session the account lost to a sign-in elsewhere answers 401
// "session_replaced"; an ended or unknown one 401 "session_expired".
// The demo account exists from the start. Tests script faults on top of
// these defaults through ServiceStandIn (script, failNext, reply).
//
// The book lives in memory only, unless persistTo() gives it a file: then
// accounts and sessions outlast a restart of the stand-in process.
//
// Copies share one account book, and so do the installed handlers, which
// keep it alive: the stand-in may outlive this object. Lives on the
// stand-in's thread.
class AuthEndpoints
{
public:
    static QString demoEmail();
    static QString demoPassword();
    // One line that tells a person how to sign in to the stand-in.
    static QString demoAccountNotice();

    explicit AuthEndpoints(ServiceStandIn &standIn);

    // From now on the book is kept in the file at path as well: the accounts
    // and sessions it holds are taken now (replacing accounts of the same
    // e-mail), and it is rewritten after every change, so a token handed out
    // before a restart still signs its user in after it. Ended sessions and
    // browser sign-ins under way are not kept. false, with problem, when the
    // file cannot be read, is not a book, or cannot be written.
    bool persistTo(const QString &path, QString *problem);

    // Replaces any account with the same e-mail (compared ignoring case).
    void addAccount(const QString &email, const QString &password, const QString &username);
    // From now on a sign-in needs this code besides the password.
    void requireTwoFactor(const QString &email, const QString &code);
    bool hasAccount(const QString &email) const;
    bool passwordMatches(const QString &email, const QString &password) const;
    // The "user" object the endpoints hand out for the account; empty when unknown.
    QJsonObject userOf(const QString &email) const;

    // A live session for the account, as a sign-in on another path would
    // give; empty when the account is unknown.
    QString signIn(const QString &email);
    // The account signs in on another computer: its live sessions are replaced.
    void signInElsewhere(const QString &email);
    // Every session of the account ends as if it had expired.
    void expireSessions(const QString &email);
    bool isLive(const QString &token) const;

    // For other endpoints: the 401 the service gives a request without a
    // live bearer session, or nothing when the session is live.
    std::optional<ScriptedReply> sessionRefusal(const RecordedRequest &request) const;

    // Browser sign-ins started from now on expire after this many seconds.
    void setBrowserExpiresIn(int seconds);
    // The id of the browser sign-in started last; empty before any.
    QString lastBrowserSignIn() const;
    // The user finished on the page as this account. false when the sign-in
    // is unknown, expired or already settled, or the account is unknown.
    bool completeBrowserSignIn(const QString &id, const QString &email);

private:
    struct State;

    std::shared_ptr<State> m_state;
};
