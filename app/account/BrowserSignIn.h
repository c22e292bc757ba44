#pragma once

#include "common/AppClock.h"
#include "service/ApiResponse.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class ApiClient;
class QTimer;

// One sign-in through the user's web browser: the service hands out a
// sign-in page, a short code and a poll token; this opens the page and polls
// until the service settles the sign-in or its deadline passes.
//
//   idle --begin(valid start reply)--> pending --settled / expired / end()--> idle
//
// While pending, at most one poll is outstanding; a tick that finds one still
// out is skipped. A poll reply for a sign-in that has since ended (or been
// replaced) is dropped. No reply, 202, 429 and server errors only postpone.
//
// Whether the page opened is the opener's answer: false when no browser
// could be started, so the owner can hand the address to the user instead.
//
// GUI thread only. Shows no text: the owner turns the outcome into words.
class BrowserSignIn : public QObject {
    Q_OBJECT

public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    // The deadline is counted on the clock's wall time; the clock outlives this.
    BrowserSignIn(ApiClient* api, std::chrono::milliseconds pollInterval, const AppClock& clock, UrlOpener openUrl,
                  QObject* parent = nullptr);

    // The sign-in page as a URL to open: https with a host, or http to
    // localhost, 127.0.0.1 or ::1; never with user info. The scheme must be
    // written in lower case. An empty URL when the text is anything else.
    static QUrl acceptablePage(const QString& text);

    bool isPending() const { return !m_id.isEmpty(); }
    QString code() const { return m_code; }
    QString url() const { return m_url; }
    // The last attempt to open the page (begin or reopen) reached a browser.
    bool isOpened() const { return m_opened; }

    // Takes over the service's start reply, opens its page and starts
    // polling. false, and nothing changes, when the reply lacks an acceptable
    // page, an id or a poll token.
    bool begin(const QJsonObject& startReply);
    // Forgets the sign-in and stops polling; emits changed when one was pending.
    void end();
    // Opens the page again, when there is one; emits changed when whether it
    // opened changes.
    void reopen();

signals:
    void changed();
    // A poll reply that ended the sign-in (it is already over when this is
    // emitted): ok carries the session, anything else is a refusal.
    void settled(const ApiResponse& response);
    // The deadline passed before the service settled the sign-in.
    void expired();

private:
    void pollService();
    void onPollReply(const QString& sentForId, const ApiResponse& response);
    qint64 deadlineFrom(const QJsonValue& expiresIn) const;

    ApiClient* m_api = nullptr;
    const AppClock& m_clock;
    UrlOpener m_openUrl;
    QTimer* m_pollTimer = nullptr;
    QString m_id;
    QString m_pollToken;
    QString m_code;
    QString m_url;
    bool m_pollInFlight = false;
    bool m_opened = false;
    qint64 m_deadline = 0;
};
