#include "account/BrowserSignIn.h"

#include "account/SignInBody.h"
#include "common/LoopbackHost.h"
#include "service/ApiClient.h"
#include "service/GuardedCallback.h"

#include <QJsonValue>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr qint64 DefaultExpirySeconds = 600;
constexpr qint64 MillisPerSecond = 1000;

// The service's answers that mean "not yet": still waiting for the user, no
// reply at all, too many requests, or a fault on its side.
bool meansPollAgain(int status)
{
    return status == 202 || status == 0 || status == 429 || status >= 500;
}

} // namespace

BrowserSignIn::BrowserSignIn(ApiClient* api, std::chrono::milliseconds pollInterval, const AppClock& clock,
                             UrlOpener openUrl, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
    , m_openUrl(std::move(openUrl))
    , m_pollTimer(new QTimer(this))
{
    m_pollTimer->setObjectName(QStringLiteral("pollTimer"));
    m_pollTimer->setInterval(pollInterval);
    connect(m_pollTimer, &QTimer::timeout, this, &BrowserSignIn::pollService);
}

// Parsed, not compared by prefix: "http://localhost.example/" and
// "http://localhost@example/" both begin like a loopback address.
QUrl BrowserSignIn::acceptablePage(const QString& text)
{
    const bool secure = text.startsWith(QLatin1String("https://"));
    if (!secure && !text.startsWith(QLatin1String("http://")))
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    if (!secure && !isLoopbackHost(url.host()))
        return {};
    return url;
}

bool BrowserSignIn::begin(const QJsonObject& startReply)
{
    const QString text = startReply.value(QLatin1String("url")).toString();
    const QUrl page = acceptablePage(text);
    const QString id = startReply.value(QLatin1String("id")).toString();
    const QString pollToken = startReply.value(QLatin1String("pollToken")).toString();
    // Without an id or a poll token no poll could ever settle the sign-in.
    if (page.isEmpty() || id.isEmpty() || pollToken.isEmpty())
        return false;

    m_id = id;
    m_pollToken = pollToken;
    m_code = startReply.value(QLatin1String("code")).toString();
    m_url = text;
    m_deadline = deadlineFrom(startReply.value(QLatin1String("expiresIn")));
    m_opened = m_openUrl(page);
    emit changed();
    m_pollTimer->start();
    return true;
}

void BrowserSignIn::end()
{
    m_pollTimer->stop();
    const bool wasPending = isPending();
    m_id.clear();
    m_pollToken.clear();
    m_code.clear();
    m_url.clear();
    m_opened = false;
    if (wasPending)
        emit changed();
}

void BrowserSignIn::reopen()
{
    if (m_url.isEmpty())
        return;
    const bool opened = m_openUrl(QUrl(m_url, QUrl::StrictMode));
    if (opened == m_opened)
        return;
    m_opened = opened;
    emit changed();
}

void BrowserSignIn::pollService()
{
    if (!isPending() || m_pollInFlight)
        return;
    if (m_deadline < m_clock.wallMs()) {
        end();
        emit expired();
        return;
    }
    m_pollInFlight = true;
    const QJsonObject body{{QStringLiteral("id"), m_id}, {QStringLiteral("pollToken"), m_pollToken}};
    m_api->post(QStringLiteral("/api/auth/browser/poll"), withDeviceFields(body),
                guardedCallback(this, [this, id = m_id](const ApiResponse& response) {
                    onPollReply(id, response);
                }));
}

void BrowserSignIn::onPollReply(const QString& sentForId, const ApiResponse& response)
{
    m_pollInFlight = false;
    if (sentForId != m_id || meansPollAgain(response.status))
        return;
    end();
    emit settled(response);
}

// The service gives whole seconds; anything else gets the usual ten minutes.
// A value already past counts as one second ago; a huge one saturates
// instead of overflowing.
qint64 BrowserSignIn::deadlineFrom(const QJsonValue& expiresIn) const
{
    const qint64 now = std::max<qint64>(m_clock.wallMs(), 0);
    const qint64 longest = (std::numeric_limits<qint64>::max() - now) / MillisPerSecond;
    const qint64 seconds = std::clamp<qint64>(expiresIn.toInteger(DefaultExpirySeconds), -1, longest);
    return now + seconds * MillisPerSecond;
}
