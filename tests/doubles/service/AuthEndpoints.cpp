/*
 * Answers the service's sign-in requests from one book of accounts, sessions and browser sign-ins,
 * which the registered handlers and the public methods share. A request is checked for its body
 * fields or its bearer token, changes the book if it passes, and leaves as a ScriptedReply; the
 * token of a session opened here is what later requests are judged by. Sessions are marked rather
 * than removed, so a token replaced by another computer is refused differently from an ended one.
 * Once persistTo() has succeeded, changes to accounts or sessions rewrite the state file, while
 * browser sign-ins stay in memory.
 */
#include "AuthEndpoints.h"

#include "ServiceStandIn.h"
#include "StateFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int DefaultBrowserExpirySeconds = 600;
constexpr int MinimumPasswordLength = 8;

const QString BrowserPagePrefix = QStringLiteral("/auth/browser/");

enum class SessionState {
    Live,
    // The account signed in on another computer.
    Replaced,
    // Signed out, signed out everywhere, password changed, or expired.
    Ended,
};

// Stored in State::accounts under key(email), while the email field keeps the case the user typed,
// without the outer spaces.
struct Account
{
    QString email;
    QString password;
    QString username;
    // Empty: no two-factor step.
    QString totpCode;
    // Handed out from 1 upwards, so accountFromJson() can take 0, which is also what a missing
    // field reads as, for an entry that is no account.
    int id = 0;
    QString createdAt;
};

// The email here is in key() form, unlike the one in Account: endSessions() compares it with a key
// and changePassword() uses it directly as an index into accounts.
struct Session
{
    QString email;
    SessionState state = SessionState::Live;
};

struct BrowserSignInRecord
{
    QString pollToken;
    // Counts from the start request. Each record keeps its own length beside it, so
    // setBrowserExpiresIn() affects sign-ins begun later and leaves running ones alone.
    QElapsedTimer started;
    qint64 expiresInMs = 0;
    // Set once the user finished on the page.
    QString email;
};

// Gives two hex digits per byte, so randomHex(3) is six characters long. bounded(256) leaves out
// its upper end, which makes the range 0 to 255.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &byte : raw)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QString key(const QString &email)
{
    return email.trimmed().toLower();
}

ScriptedReply failure(int status, const QString &message, const QString &code)
{
    return ScriptedReply::json(status, QJsonObject{{QStringLiteral("error"), message},
                                                   {QStringLiteral("code"), code}});
}

ScriptedReply invalidInput()
{
    return failure(400, QStringLiteral("Dados inválidos."), QStringLiteral("invalid_input"));
}

// A missing, null or non-string value fails, but an empty string passes; startBrowserSignIn()
// relies on that to tell an empty provider from an absent one.
bool isText(const QJsonObject &body, const QString &name)
{
    return body.value(name).isString();
}

// Every sign-in request says which computer asks.
bool hasDeviceFields(const QJsonObject &body)
{
    return isText(body, QStringLiteral("deviceId")) && body.value(QStringLiteral("components")).isObject();
}

// Only the states a client can tell apart are kept: an ended session answers
// like one the book never knew.
const QString LiveWord = QStringLiteral("live");
const QString ReplacedWord = QStringLiteral("replaced");

QJsonObject accountToJson(const Account &account)
{
    return QJsonObject{
        {QStringLiteral("email"), account.email},
        {QStringLiteral("password"), account.password},
        {QStringLiteral("username"), account.username},
        {QStringLiteral("totpCode"), account.totpCode},
        {QStringLiteral("id"), account.id},
        {QStringLiteral("createdAt"), account.createdAt},
    };
}

// Missing or wrongly typed fields read as an empty string or 0, so the e-mail and the id alone
// decide whether the entry counts. The other fields may come back empty.
std::optional<Account> accountFromJson(const QJsonObject &entry)
{
    Account account;
    account.email = entry.value(QStringLiteral("email")).toString().trimmed();
    account.password = entry.value(QStringLiteral("password")).toString();
    account.username = entry.value(QStringLiteral("username")).toString();
    account.totpCode = entry.value(QStringLiteral("totpCode")).toString();
    account.id = entry.value(QStringLiteral("id")).toInt();
    account.createdAt = entry.value(QStringLiteral("createdAt")).toString();
    if (account.email.isEmpty() || account.id <= 0)
        return std::nullopt;
    return account;
}

// The scheme must match exactly, case and single space included; 7 is the length of "Bearer ".
// Anything else gives an empty token, which matches no session, because openSession() prefixes its
// tokens and takeFrom() skips empty ones.
QString bearerToken(const RecordedRequest &request)
{
    const QByteArray value = request.header("Authorization");
    if (!value.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(value.mid(7));
}

} // namespace

// The pointers that account() and liveSession() return lead into these hashes, so they hold only
// until the hash in question next gains or loses an entry. Opening a session leaves pointers into
// accounts intact, but not those into sessions.
struct AuthEndpoints::State
{
    QHash<QString, Account> accounts;
    QHash<QString, Session> sessions;
    QHash<QString, BrowserSignInRecord> browserSignIns;
    QString lastBrowserSignIn;
    int browserExpirySeconds = DefaultBrowserExpirySeconds;
    int nextAccountId = 1;
    // Set once the book is kept in a file.
    std::unique_ptr<StateFile> file;

    // Every change to the accounts or sessions ends here. A failed write
    // leaves the answer to the client as it is: the stand-in goes on serving
    // from memory, and the next change tries again.
    void changed()
    {
        // Without a file this does nothing, as when the constructor adds the demo account before
        // persistTo() can have run.
        if (file && !file->write(toJson()))
            std::fprintf(stderr, "%s\n", qPrintable(file->errorString()));
    }

    QJsonObject toJson() const
    {
        QJsonArray accountList;
        for (const Account &account : accounts)
            accountList.append(accountToJson(account));
        QJsonArray sessionList;
        for (auto it = sessions.cbegin(); it != sessions.cend(); ++it) {
            if (it->state == SessionState::Ended)
                continue;
            sessionList.append(QJsonObject{
                {QStringLiteral("token"), it.key()},
                {QStringLiteral("email"), it->email},
                {QStringLiteral("state"), it->state == SessionState::Live ? LiveWord : ReplacedWord},
            });
        }
        return QJsonObject{{QStringLiteral("accounts"), accountList},
                           {QStringLiteral("sessions"), sessionList},
                           {QStringLiteral("nextAccountId"), nextAccountId}};
    }

    // false, taking nothing, when the object is no book.
    bool takeFrom(const QJsonObject &book)
    {
        const QJsonValue accountList = book.value(QStringLiteral("accounts"));
        const QJsonValue sessionList = book.value(QStringLiteral("sessions"));
        if (!accountList.isArray() || !sessionList.isArray())
            return false;
        for (const QJsonValue &entry : accountList.toArray()) {
            if (const std::optional<Account> account = accountFromJson(entry.toObject())) {
                // Stored accounts are laid over those in memory: one with the same key replaces
                // the present entry, so a demo password changed in an earlier run wins over the
                // one the constructor set.
                accounts.insert(key(account->email), *account);
                nextAccountId = std::max(nextAccountId, account->id + 1);
            }
        }
        // The counter can only rise. With accounts 1 and 4 in the file the loop brings it to 5,
        // and a stored 9 then lifts it to 9; a missing value reads as 0 and changes nothing.
        nextAccountId = std::max(nextAccountId, book.value(QStringLiteral("nextAccountId")).toInt());
        for (const QJsonValue &entry : sessionList.toArray()) {
            const QJsonObject session = entry.toObject();
            const QString token = session.value(QStringLiteral("token")).toString();
            const QString state = session.value(QStringLiteral("state")).toString();
            const QString email = key(session.value(QStringLiteral("email")).toString());
            // Entries that cannot be used are skipped one by one instead of failing the whole
            // book; their tokens are then unknown and get the session_expired answer.
            if (token.isEmpty() || email.isEmpty() || (state != LiveWord && state != ReplacedWord))
                continue;
            sessions.insert(token, Session{email, state == LiveWord ? SessionState::Live : SessionState::Replaced});
        }
        return true;
    }

    const Account *account(const QString &email) const
    {
        const auto found = accounts.constFind(key(email));
        return found == accounts.constEnd() ? nullptr : &found.value();
    }

    // Overwrites an account that has the same key, giving it a new id and no two-factor code.
    // registerAccount() therefore looks for the address first; the public addAccount() does not.
    void addAccount(const QString &email, const QString &password, const QString &username)
    {
        Account account;
        account.email = email.trimmed();
        account.password = password;
        account.username = username;
        account.id = nextAccountId++;
        account.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        accounts.insert(key(email), account);
        changed();
    }

    QJsonObject user(const Account &account) const
    {
        return QJsonObject{
            {QStringLiteral("id"), account.id},
            {QStringLiteral("public_id"), QStringLiteral("u%1").arg(account.id, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("email"), account.email},
            {QStringLiteral("name"), account.username},
            {QStringLiteral("created_at"), account.createdAt},
            {QStringLiteral("email_verified"), true},
            {QStringLiteral("two_factor_enabled"), !account.totpCode.isEmpty()},
        };
    }

    // The token is the prefix plus 48 hex digits from 24 random bytes, 51 characters in all.
    // Sessions the account already has stay live; callers that want them closed call endSessions()
    // first.
    QString openSession(const QString &email)
    {
        const QString token = QStringLiteral("qv_") + randomHex(24);
        sessions.insert(token, Session{key(email), SessionState::Live});
        changed();
        return token;
    }

    // Opens a session as a side effect of building the reply, so it must be called only when all
    // checks have passed. The account reference survives this, since sessions is the only hash
    // that grows.
    ScriptedReply sessionReply(int status, const Account &account)
    {
        return ScriptedReply::json(status, QJsonObject{{QStringLiteral("token"), openSession(account.email)},
                                                       {QStringLiteral("user"), user(account)}});
    }

    // Touches live sessions alone: one already marked Replaced keeps that state, and with it the
    // session_replaced answer, even when the account later signs out everywhere.
    void endSessions(const QString &email, SessionState state)
    {
        for (Session &session : sessions) {
            if (session.email == key(email) && session.state == SessionState::Live)
                session.state = state;
        }
        changed();
    }

    void endSession(const QString &token)
    {
        // operator[] would add an entry for an unknown token, so callers must have found the
        // session first, as logout() does through liveSession().
        sessions[token].state = SessionState::Ended;
        changed();
    }

    // The live session the request's bearer token names, or nothing.
    const Session *liveSession(const RecordedRequest &request) const
    {
        const auto found = sessions.constFind(bearerToken(request));
        if (found == sessions.constEnd() || found->state != SessionState::Live)
            return nullptr;
        return &found.value();
    }

    // Meant for requests that liveSession() turned down. It tells three cases apart: no bearer
    // token, a replaced session, and all the rest, where an ended session and an unknown token get
    // the same answer.
    ScriptedReply refusal(const RecordedRequest &request) const
    {
        const QString token = bearerToken(request);
        if (token.isEmpty())
            return failure(401, QStringLiteral("Entre na sua conta."), QStringLiteral("unauthorized"));
        const auto found = sessions.constFind(token);
        if (found != sessions.constEnd() && found->state == SessionState::Replaced)
            return failure(401, QStringLiteral("Sua conta foi aberta em outro computador."),
                           QStringLiteral("session_replaced"));
        return failure(401, QStringLiteral("Sessão expirada."), QStringLiteral("session_expired"));
    }

    bool browserExpired(const BrowserSignInRecord &record) const
    {
        return record.started.hasExpired(record.expiresInMs);
    }

    // --- Endpoints ---

    ScriptedReply login(const RecordedRequest &request)
    {
        const QJsonObject body = request.json().object();
        if (!isText(body, QStringLiteral("email")) || !isText(body, QStringLiteral("password"))
            || !hasDeviceFields(body))
            return invalidInput();
        const Account *found = account(body.value(QStringLiteral("email")).toString());
        // An unknown address and a wrong password share one answer, so the client cannot tell
        // which of the two was wrong.
        if (found == nullptr || found->password != body.value(QStringLiteral("password")).toString())
            return failure(401, QStringLiteral("E-mail ou senha incorretos."), QStringLiteral("invalid_credentials"));
        // The code is asked for after the password matched. Nothing is remembered between tries,
        // so the client sends the whole request again with totpCode added; a missing and a wrong
        // code both answer needs_2fa and differ in the message.
        if (!found->totpCode.isEmpty()) {
            const QString code = body.value(QStringLiteral("totpCode")).toString();
            if (code != found->totpCode) {
                const QString message = code.isEmpty() ? QStringLiteral("Digite o código de verificação.")
                                                       : QStringLiteral("Código de verificação incorreto.");
                return ScriptedReply::json(401, QJsonObject{{QStringLiteral("error"), message},
                                                            {QStringLiteral("code"), QStringLiteral("needs_2fa")},
                                                            {QStringLiteral("needs2fa"), true}});
            }
        }
        return sessionReply(200, *found);
    }

    ScriptedReply registerAccount(const RecordedRequest &request)
    {
        const QJsonObject body = request.json().object();
        const QString email = body.value(QStringLiteral("email")).toString();
        const QString password = body.value(QStringLiteral("password")).toString();
        const QString username = body.value(QStringLiteral("username")).toString();
        if (!email.contains(QLatin1Char('@')) || username.trimmed().isEmpty() || !hasDeviceFields(body))
            return invalidInput();
        // size() counts UTF-16 units, and spaces count too: seven are refused, eight are accepted.
        if (password.size() < MinimumPasswordLength)
            return failure(400, QStringLiteral("A senha precisa de pelo menos 8 caracteres."),
                           QStringLiteral("weak_password"));
        // The lookup goes by key(), so a different case of a known address is taken as well.
        // Without this check addAccount() would replace the existing account.
        if (account(email) != nullptr)
            return failure(409, QStringLiteral("Este e-mail já tem uma conta."), QStringLiteral("email_taken"));
        addAccount(email, password, username);
        return sessionReply(201, *account(email));
    }

    // Serves both sign-out paths: `everywhere` ends the live sessions of the account, the caller's
    // own included, and otherwise just the token that came with the request ends.
    ScriptedReply logout(const RecordedRequest &request, bool everywhere)
    {
        const Session *session = liveSession(request);
        if (session == nullptr)
            return refusal(request);
        if (everywhere)
            endSessions(session->email, SessionState::Ended);
        else
            endSession(bearerToken(request));
        return ScriptedReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    }

    ScriptedReply changePassword(const RecordedRequest &request)
    {
        const Session *session = liveSession(request);
        if (session == nullptr)
            return refusal(request);
        const QJsonObject body = request.json().object();
        if (!isText(body, QStringLiteral("currentPassword")) || !isText(body, QStringLiteral("newPassword")))
            return invalidInput();
        Account &owner = accounts[session->email];
        if (body.value(QStringLiteral("currentPassword")).toString() != owner.password)
            return failure(403, QStringLiteral("Senha atual incorreta."), QStringLiteral("wrong_password"));
        const QString newPassword = body.value(QStringLiteral("newPassword")).toString();
        if (newPassword.size() < MinimumPasswordLength)
            return failure(400, QStringLiteral("A senha precisa de pelo menos 8 caracteres."),
                           QStringLiteral("weak_password"));
        owner.password = newPassword;
        // This also ends the session that made the request, so the reply carries a fresh token for
        // the client to go on with. The order matters: a session opened before this call would be
        // ended along with the others. The call also writes the new password to the file.
        endSessions(owner.email, SessionState::Ended);
        return ScriptedReply::json(200, QJsonObject{{QStringLiteral("token"), openSession(owner.email)}});
    }

    ScriptedReply verify(const RecordedRequest &request)
    {
        const Session *session = liveSession(request);
        if (session == nullptr)
            return refusal(request);
        return ScriptedReply::json(200, QJsonObject{{QStringLiteral("user"), user(*account(session->email))}});
    }

    ScriptedReply startBrowserSignIn(const RecordedRequest &request, const QString &baseUrl)
    {
        const QJsonObject body = request.json().object();
        const QString provider = body.value(QStringLiteral("provider")).toString();
        if (!isText(body, QStringLiteral("provider")) || !hasDeviceFields(body))
            return invalidInput();
        // An empty provider is let through and means that none was named; any other value must be
        // one of these two.
        if (!provider.isEmpty() && provider != QLatin1String("google") && provider != QLatin1String("discord"))
            return failure(400, QStringLiteral("Provedor desconhecido."), QStringLiteral("unknown_provider"));
        const QString id = randomHex(8);
        BrowserSignInRecord record;
        record.pollToken = randomHex(16);
        record.started.start();
        // Widened before the multiplication, so a very long expiry cannot overflow an int. The
        // default of 600 seconds becomes 600000 ms.
        record.expiresInMs = qint64(browserExpirySeconds) * 1000;
        browserSignIns.insert(id, record);
        lastBrowserSignIn = id;
        return ScriptedReply::json(200, QJsonObject{
            {QStringLiteral("url"), baseUrl + BrowserPagePrefix + id},
            {QStringLiteral("id"), id},
            {QStringLiteral("pollToken"), record.pollToken},
            {QStringLiteral("code"), randomHex(3).toUpper()},
            {QStringLiteral("expiresIn"), browserExpirySeconds},
        });
    }

    // Answers 202 until the page was finished, then opens the session. Expiry is checked before
    // completion, so a sign-in finished in time but polled too late still answers 410.
    ScriptedReply pollBrowserSignIn(const RecordedRequest &request)
    {
        const QJsonObject body = request.json().object();
        if (!hasDeviceFields(body))
            return invalidInput();
        const QString id = body.value(QStringLiteral("id")).toString();
        const auto found = browserSignIns.constFind(id);
        if (found == browserSignIns.constEnd()
            || found->pollToken != body.value(QStringLiteral("pollToken")).toString())
            return failure(404, QStringLiteral("Entrada pelo navegador não encontrada."), QStringLiteral("not_found"));
        if (browserExpired(*found))
            return failure(410, QStringLiteral("A entrada pelo navegador expirou."), QStringLiteral("expired"));
        if (found->email.isEmpty())
            return ScriptedReply::json(202, QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")}});
        // Copied before the removal, which invalidates `found`. Removing the record makes the
        // sign-in good for one session: a second poll with the same id gets 404.
        const QString email = found->email;
        browserSignIns.remove(id);
        return sessionReply(200, *account(email));
    }

    // Works once per sign-in. An unknown id, an expired or already finished record, or an address
    // without an account gives false and changes nothing.
    bool completeBrowserSignIn(const QString &id, const QString &email)
    {
        const auto found = browserSignIns.find(id);
        if (found == browserSignIns.end() || browserExpired(*found) || !found->email.isEmpty()
            || account(email) == nullptr)
            return false;
        // A filled email is the sign of completion that pollBrowserSignIn() looks for.
        found->email = key(email);
        return true;
    }

    // Loading the page is the whole sign-in: the GET itself completes it for the demo account,
    // with no form in between. Reloading shows the 404 page, as the record is then finished or
    // already gone.
    ScriptedReply browserPage(const RecordedRequest &request)
    {
        const QString id = request.path().mid(BrowserPagePrefix.size());
        if (!completeBrowserSignIn(id, AuthEndpoints::demoEmail()))
            return ScriptedReply::raw(404, "<!doctype html><p>Entrada não encontrada ou expirada.</p>\n",
                                      "text/html; charset=utf-8");
        return ScriptedReply::raw(200, "<!doctype html><p>Pronto! Volte ao Quorvel.</p>\n",
                                  "text/html; charset=utf-8");
    }
};

QString AuthEndpoints::demoEmail()
{
    return QStringLiteral("demo@quorvel.local");
}

QString AuthEndpoints::demoPassword()
{
    return QStringLiteral("quorvel-demo-2024");
}

QString AuthEndpoints::demoAccountNotice()
{
    return QStringLiteral("demo account: %1  password: %2").arg(demoEmail(), demoPassword());
}

AuthEndpoints::AuthEndpoints(ServiceStandIn &standIn)
    : m_state(std::make_shared<State>())
{
    // First into the book, so it gets id 1 and the public_id "u000001".
    m_state->addAccount(demoEmail(), demoPassword(), QStringLiteral("Demo"));

    // Each handler shares the book; the stand-in owns the handlers and so outlives none of them.
    const std::shared_ptr<State> state = m_state;
    standIn.setDefaultHandler("POST", QStringLiteral("/api/auth/login"),
                              [state](const RecordedRequest &r) { return state->login(r); });
    standIn.setDefaultHandler("POST", QStringLiteral("/api/auth/register"),
                              [state](const RecordedRequest &r) { return state->registerAccount(r); });
    standIn.setDefaultHandler("POST", QStringLiteral("/api/auth/logout"),
                              [state](const RecordedRequest &r) { return state->logout(r, false); });
    standIn.setDefaultHandler("POST", QStringLiteral("/api/auth/logout-all"),
                              [state](const RecordedRequest &r) { return state->logout(r, true); });
    standIn.setDefaultHandler("POST", QStringLiteral("/api/auth/password"),
                              [state](const RecordedRequest &r) { return state->changePassword(r); });
    standIn.setDefaultHandler("GET", QStringLiteral("/api/auth/verify"),
                              [state](const RecordedRequest &r) { return state->verify(r); });
    ServiceStandIn *server = &standIn;
    standIn.setDefaultHandler("POST", QStringLiteral("/api/auth/browser/start"),
                              [state, server](const RecordedRequest &r) {
                                  return state->startBrowserSignIn(r, server->baseUrl());
                              });
    standIn.setDefaultHandler("POST", QStringLiteral("/api/auth/browser/poll"),
                              [state](const RecordedRequest &r) { return state->pollBrowserSignIn(r); });
    standIn.setDefaultHandler("GET", BrowserPagePrefix + QLatin1Char('*'),
                              [state](const RecordedRequest &r) { return state->browserPage(r); });
}

// Loads the stored book over the one in memory, writes the result back and only then attaches the
// file. If that write fails, the loaded entries stay in memory, but later changes are not saved.
bool AuthEndpoints::persistTo(const QString &path, QString *problem)
{
    auto file = std::make_unique<StateFile>(path);
    const std::optional<QJsonObject> stored = file->read();
    if (!stored) {
        *problem = file->errorString();
        return false;
    }
    // An empty object counts as a new file: there is nothing to load, and the current book is
    // written into it.
    if (!stored->isEmpty() && !m_state->takeFrom(*stored)) {
        *problem = QStringLiteral("%1 holds no account book").arg(path);
        return false;
    }
    // Written at once: the file shows from the start what the stand-in serves.
    if (!file->write(m_state->toJson())) {
        *problem = file->errorString();
        return false;
    }
    m_state->file = std::move(file);
    return true;
}

void AuthEndpoints::addAccount(const QString &email, const QString &password, const QString &username)
{
    m_state->addAccount(email, password, username);
}

// Does nothing for an unknown address. An empty code switches the two-factor step off again, and
// sessions already open stay live.
void AuthEndpoints::requireTwoFactor(const QString &email, const QString &code)
{
    const auto found = m_state->accounts.find(key(email));
    if (found == m_state->accounts.end())
        return;
    found->totpCode = code;
    m_state->changed();
}

bool AuthEndpoints::hasAccount(const QString &email) const
{
    return m_state->account(email) != nullptr;
}

bool AuthEndpoints::passwordMatches(const QString &email, const QString &password) const
{
    const Account *found = m_state->account(email);
    return found != nullptr && found->password == password;
}

QJsonObject AuthEndpoints::userOf(const QString &email) const
{
    const Account *found = m_state->account(email);
    return found == nullptr ? QJsonObject() : m_state->user(*found);
}

// Opens a session without asking for the password or the two-factor code; an unknown address gives
// an empty string.
QString AuthEndpoints::signIn(const QString &email)
{
    return hasAccount(email) ? m_state->openSession(email) : QString();
}

void AuthEndpoints::signInElsewhere(const QString &email)
{
    // The old sessions must be marked before the new one opens, or it would be marked Replaced
    // too. The new token is not handed back, as it stands for the other computer.
    m_state->endSessions(email, SessionState::Replaced);
    m_state->openSession(email);
}

void AuthEndpoints::expireSessions(const QString &email)
{
    m_state->endSessions(email, SessionState::Ended);
}

bool AuthEndpoints::isLive(const QString &token) const
{
    const auto found = m_state->sessions.constFind(token);
    return found != m_state->sessions.constEnd() && found->state == SessionState::Live;
}

// Nothing returned means the bearer token names a live session and the request may go on;
// otherwise the reply is ready to send.
std::optional<ScriptedReply> AuthEndpoints::sessionRefusal(const RecordedRequest &request) const
{
    if (m_state->liveSession(request) != nullptr)
        return std::nullopt;
    return m_state->refusal(request);
}

void AuthEndpoints::setBrowserExpiresIn(int seconds)
{
    m_state->browserExpirySeconds = seconds;
}

// Empty until the first browser sign-in starts. It keeps the latest id even after that sign-in has
// finished or expired.
QString AuthEndpoints::lastBrowserSignIn() const
{
    return m_state->lastBrowserSignIn;
}

bool AuthEndpoints::completeBrowserSignIn(const QString &id, const QString &email)
{
    return m_state->completeBrowserSignIn(id, email);
}
