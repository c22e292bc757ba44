#include "ServiceStandIn.h"
#include "SuggestionEndpoints.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using Fault = std::optional<SuggestionEndpoints::Fault>;
// A type used in addColumn() and QFETCH must be known to Qt's metatype system, and the macro has
// to stand at global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(Fault)

namespace {

const QString SuggestionsPath = QStringLiteral("/api/games/suggestions");
// Long enough for any answer on loopback; a held request costs this much.
constexpr int TransferTimeoutMs = 1500;

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TestSuggestionEndpoints : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersAndKeeps_data();
    void answersAndKeeps();
    void faultHitsOnlyTheNextSuggestion();

private:
    // "<status> <body>", or "no reply" when the transfer ended without one.
    QString post(const QByteArray& body, bool signedIn = true);

    std::unique_ptr<ServiceStandIn> m_standIn;
    SuggestionEndpoints* m_endpoints = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void TestSuggestionEndpoints::init()
{
    m_standIn = std::make_unique<ServiceStandIn>();
    QVERIFY2(m_standIn->listen(), qPrintable(m_standIn->errorString()));
    m_endpoints = SuggestionEndpoints::install(*m_standIn);
    m_network = std::make_unique<QNetworkAccessManager>();
    // Without this, a proxy configured for the application could receive the loopback requests.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

void TestSuggestionEndpoints::cleanup()
{
    m_network.reset();
    m_standIn.reset();
}

QString TestSuggestionEndpoints::post(const QByteArray& body, bool signedIn)
{
    QNetworkRequest request(QUrl(m_standIn->baseUrl() + SuggestionsPath));
    request.setTransferTimeout(TransferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (signedIn)
        request.setRawHeader("Authorization", "Bearer player-token");
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The wait is twice the transfer timeout, 3000 ms against 1500 ms, so a held request is
    // aborted by the network manager first and ends as "no reply".
    if (!finished.wait(TransferTimeoutMs * 2))
        return QStringLiteral("still waiting");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return QStringLiteral("no reply");
    // An empty body leaves "500 " with a trailing blank; trimming gives the "500" that the table
    // expects.
    return QStringLiteral("%1 %2").arg(status).arg(QString::fromUtf8(reply->readAll())).trimmed();
}

void TestSuggestionEndpoints::answersAndKeeps_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("kept");

    const QByteArray full = json({{"name", "Marvel Rivals"}, {"search", "marvel"}, {"note", "Steam"}});
    const QByteArray longName = json({{"name", QString(500, QLatin1Char('x'))}});
    QTest::newRow("name, search and note") << full << true << Fault() << R"(200 {"ok":true})" << true;
    QTest::newRow("name alone") << json({{"name", "Foo"}}) << true << Fault() << R"(200 {"ok":true})" << true;
    QTest::newRow("no upper limit") << longName << true << Fault() << R"(200 {"ok":true})" << true;
    QTest::newRow("signed out") << full << false << Fault() << R"(401 {"error":"unauthorized"})" << false;
    // The name is three characters long with its blanks, yet refused: surrounding blanks do not
    // count towards the length.
    QTest::newRow("one-character name") << json({{"name", " F "}}) << true << Fault()
                                        << R"(400 {"error":"invalid_suggestion"})" << false;
    QTest::newRow("name of another type") << json({{"name", 42}}) << true << Fault()
                                          << R"(400 {"error":"invalid_suggestion"})" << false;
    QTest::newRow("no JSON object") << QByteArray("[\"Foo\"]") << true << Fault()
                                    << R"(400 {"error":"invalid_suggestion"})" << false;
    QTest::newRow("failure with an error text") << full << true << Fault(SuggestionEndpoints::Fault::ErrorWithText)
                                                << R"(503 {"error":"suggestions_closed"})" << false;
    QTest::newRow("failure without one") << full << true << Fault(SuggestionEndpoints::Fault::ErrorWithoutText)
                                         << "500" << false;
    // This row takes about 1500 ms, since only the transfer timeout ends it; no status arrives, so
    // toInt() gives 0.
    QTest::newRow("never answered") << full << true << Fault(SuggestionEndpoints::Fault::NeverAnswer)
                                    << "no reply" << false;
}

void TestSuggestionEndpoints::answersAndKeeps()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(Fault, fault);
    QFETCH(QString, expected);
    QFETCH(bool, kept);

    if (fault)
        m_endpoints->failNext(*fault);
    QCOMPARE(post(body, signedIn), expected);

    QCOMPARE(m_endpoints->suggestions().size(), kept ? 1 : 0);
    if (kept)
        QCOMPARE(m_endpoints->suggestions().constFirst(), QJsonDocument::fromJson(body).object());
    // Refused and unanswered requests must be recorded too, with their bytes unchanged, so this
    // holds for all rows and not just the kept ones.
    const QList<RecordedRequest> recorded = m_standIn->requestsTo("POST", SuggestionsPath);
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(recorded.constFirst().body(), body);
}

// Shows that a fault is used up by one request: the first post gets 503 and is not kept, the
// second succeeds without any reset.
void TestSuggestionEndpoints::faultHitsOnlyTheNextSuggestion()
{
    m_endpoints->failNext(SuggestionEndpoints::Fault::ErrorWithText);
    QCOMPARE(post(json({{"name", "First"}})), R"(503 {"error":"suggestions_closed"})");
    QCOMPARE(post(json({{"name", "Second"}})), R"(200 {"ok":true})");
    QCOMPARE(m_endpoints->suggestions().size(), 1);
    QCOMPARE(m_endpoints->suggestions().constFirst().value("name").toString(), QStringLiteral("Second"));
}

QTEST_GUILESS_MAIN(TestSuggestionEndpoints)
#include "tst_suggestionendpoints.moc"
