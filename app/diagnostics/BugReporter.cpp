/*
 * Builds a problem report as JSON, posts it, and keeps the list of reports sent before. send
 * gathers the text, the diagnostics and perhaps the screenshot, then posts at once or first waits
 * for the process list from a pool thread; both ways meet in post, and the answer arrives in
 * onPosted. m_busy spans that whole trip, and an accepted report leads on to loadMine, so the list
 * shows it. m_account ties a list fetch to the account it was started for.
 */
#include "diagnostics/BugReporter.h"

#include "diagnostics/OsDescription.h"
#include "diagnostics/ProcessReport.h"
#include "service/ApiClient.h"
#include "service/DebugReporter.h"
#include "service/GuardedCallback.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr char ReportsPath[] = "/api/reports";
constexpr char MinePath[] = "/api/reports/mine";

} // namespace

BugReporter::BugReporter(ApiClient* api, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_processCollector(&collectProcesses)
{
}

void BugReporter::setProcessCollector(ProcessCollector collector)
{
    // Calling an empty std::function throws, and the call happens later on a pool thread, so the
    // default is put in here.
    m_processCollector = collector ? std::move(collector) : ProcessCollector(&collectProcesses);
}

void BugReporter::setScreenshot(const QVariant& image)
{
    // A variant that cannot be turned into an image gives a null QImage; it still replaces the
    // earlier shot, and hasScreenshot becomes false.
    QImage shot = image.value<QImage>();
    // The height follows the width: 2560x1440 becomes 1600x900. Narrower images are not enlarged.
    if (!shot.isNull() && shot.width() > MaxScreenshotWidth)
        shot = shot.scaledToWidth(MaxScreenshotWidth, Qt::SmoothTransformation);
    m_screenshot = shot;
    emit changed();
}

void BugReporter::clearScreenshot()
{
    m_screenshot = QImage();
    emit changed();
}

void BugReporter::clearError()
{
    setError(QString());
}

void BugReporter::send(const QString& category, const QString& description, const QString& gameName,
                       bool includeProcesses, bool includeScreenshot)
{
    if (m_busy)
        return;
    const QString text = description.trimmed();
    // Counted after trimming, so spaces around the text do not help: "  lag  " counts as 3. Too
    // long a text is cut further down, not refused.
    if (text.size() < MinDescription) {
        setError(tr("Conte um pouco mais (pelo menos 10 letras)."));
        return;
    }
    // Set before any signal goes out, so a slot of changed that calls send again is turned away by
    // the check above.
    m_busy = true;
    emit changed();
    setError(QString());

    QJsonObject report{
        {QStringLiteral("category"), category},
        {QStringLiteral("description"), text.left(MaxDescription)},
        {QStringLiteral("appVersion"), QCoreApplication::applicationVersion()},
        {QStringLiteral("os"), osDescription()},
        {QStringLiteral("diagnostics"), diagnostics()},
    };
    const QString game = gameName.trimmed();
    if (!game.isEmpty())
        report.insert(QStringLiteral("gameName"), game.left(MaxGameName));
    if (includeScreenshot && !m_screenshot.isNull()) {
        // A shot that cannot be encoded or is too large comes back empty; the report then goes
        // without it.
        const QJsonObject shot = screenshotPart();
        if (!shot.isEmpty())
            report.insert(QStringLiteral("screenshot"), shot);
    }
    if (!includeProcesses) {
        post(report);
        return;
    }
    // A child of this object: destroyed with it, the late list is dropped.
    auto* watcher = new QFutureWatcher<QJsonArray>(this);
    // Connected before setFuture, so a collector that finishes at once is not missed. The lambda
    // owns a copy of the report, hence mutable, and m_busy stays set while it waits.
    connect(watcher, &QFutureWatcher<QJsonArray>::finished, this, [this, watcher, report]() mutable {
        report.insert(QStringLiteral("processes"), watcher->result());
        watcher->deleteLater();
        post(report);
    });
    // run takes its own copy of the collector, so setProcessCollector may replace the member while
    // the old one is still working.
    watcher->setFuture(QtConcurrent::run(m_processCollector));
}

QJsonObject BugReporter::diagnostics() const
{
    // The keys inserted below replace any of the same name from the provider.
    QJsonObject diagnostics = m_snapshotProvider ? m_snapshotProvider() : QJsonObject();
    // The system's locale, not the language chosen in the program.
    diagnostics.insert(QStringLiteral("idioma"), QLocale::system().name());
    DebugReporter* events = DebugReporter::instance();
    const QString runId = events ? events->runId() : QString();
    if (!runId.isEmpty())
        diagnostics.insert(QStringLiteral("debugRunId"), runId);
    // The run's events reach the service before the report that points at them.
    if (events)
        events->flush();
    return diagnostics;
}

QJsonObject BugReporter::screenshotPart() const
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the image is first brought to plain RGB.
    if (!m_screenshot.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPG", ScreenshotQuality))
        return {};
    // The limit applies to the raw JPEG, and Base64 adds a third: 2399999 bytes pass and become
    // 3200000 characters, while 2400000 are refused.
    if (jpeg.isEmpty() || jpeg.size() >= MaxScreenshotBytes)
        return {};
    return {{QStringLiteral("type"), QStringLiteral("image/jpeg")},
            {QStringLiteral("data"), QString::fromLatin1(jpeg.toBase64())}};
}

void BugReporter::post(const QJsonObject& report)
{
    m_api->postRaw(QString::fromLatin1(ReportsPath), QJsonDocument(report).toJson(QJsonDocument::Compact),
                   "application/json", {}, guardedCallback(this, [this](const ApiResponse& response) {
                       onPosted(response);
                   }));
}

void BugReporter::onPosted(const ApiResponse& response)
{
    // Cleared on success and failure alike; otherwise send would refuse every later report.
    if (m_busy) {
        m_busy = false;
        emit changed();
    }
    if (response.ok) {
        // Dropped so that the next report does not carry an old picture.
        m_screenshot = QImage();
        emit changed();
        // An answer without a whole number under "id" emits 0.
        emit sent(response.doc.object().value(QStringLiteral("id")).toInt());
        loadMine();
        return;
    }
    // Status 0 is taken as no answer from the service. With any other status the service's own
    // message is preferred, with a general text when it gave none.
    if (response.status != 0)
        setError(response.error.isEmpty() ? tr("Não foi possível enviar agora.") : response.error);
    else
        setError(tr("Sem conexão com o servidor. Tente de novo em instantes."));
}

void BugReporter::loadMine()
{
    m_loadingMine = true;
    emit myReportsChanged();
    // Copied into the callback: a fetch begun at 0 that returns after a sign-out finds m_account
    // at 1 and is dropped.
    const quint64 account = m_account;
    m_api->get(QString::fromLatin1(MinePath), guardedCallback(this, [this, account](const ApiResponse& response) {
                   onMineLoaded(account, response);
               }));
}

void BugReporter::onMineLoaded(quint64 account, const ApiResponse& response)
{
    // Leaves m_loadingMine alone, as it may by now belong to a fetch for the next account.
    if (account != m_account)
        return;
    m_loadingMine = false;
    if (response.ok) {
        QVariantList reports;
        // A missing or non-array "reports" reads as an empty array, so a successful answer without
        // it empties the list.
        for (const QJsonValue& item : response.doc.object().value(QStringLiteral("reports")).toArray()) {
            if (item.isObject())
                reports.append(item.toObject().toVariantMap());
        }
        m_myReports = reports;
    }
    emit myReportsChanged();
}

void BugReporter::forgetAccount()
{
    ++m_account;
    m_myReports.clear();
    // Reset here because onMineLoaded returns before its own reset when the account has changed.
    m_loadingMine = false;
    emit myReportsChanged();
}

void BugReporter::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit changed();
}
