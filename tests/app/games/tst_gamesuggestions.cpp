// Asking the team for a missing game through the REST client against the
// service stand-in's suggestion inbox: what a suggestion carries, which ones
// are never sent, and each outcome (accepted, refused with the service's text
// or without one, no answer in time, signed out) coming back under its own
// request's number.
#include "ScriptedReply.h"
#include "ServiceRig.h"
#include "SuggestionEndpoints.h"
#include "games/GameSuggestions.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Only an upper bound: QTRY_COMPARE_WITH_TIMEOUT returns as soon as the answer is there. It has to
// stay well above the 500 ms request timeout set in outcome(), or the wait would end before the
// client gives up.
constexpr int AnswerWaitMs = 15000;
const QString Token = QStringLiteral("token-1");

using Fault = SuggestionEndpoints::Fault;
// A reply as the inbox gives it: accepted, or one of its faults.
constexpr int Accepts = -1;

} // namespace

// Each test that sends something builds its own rig, inbox and spy, so neither recorded
// suggestions nor answers carry over from one row to the next.
class GameSuggestionsTest : public QObject {
    Q_OBJECT

public:
    explicit GameSuggestionsTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void body_data();
    void body();
    void tooShortIsNotSent_data();
    void tooShortIsNotSent();
    void outcome_data();
    void outcome();
    void answersKeepTheirNumbers();

private:
    // Held by reference, so the sandbox has to outlive the test object.
    const SettingsSandbox& m_sandbox;
};

// The "sent" object is compared whole, so a key missing from it is a rule too: a search of three
// blanks must leave out "search" altogether, not send it empty.
void GameSuggestionsTest::body_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QJsonObject>("sent");

    QTest::newRow("the empty panel: name and search, trimmed")
        << " Hades II " << "Hades II " << "" << QJsonObject{{"name", "Hades II"}, {"search", "Hades II"}};
    QTest::newRow("the dialog: a note, no search")
        << "Jogo Que Falta" << "   " << " Steam, corrida "
        << QJsonObject{{"name", "Jogo Que Falta"}, {"note", "Steam, corrida"}};
    QTest::newRow("all three") << "Jogo" << "jo" << "link"
                               << QJsonObject{{"name", "Jogo"}, {"search", "jo"}, {"note", "link"}};
    // The lower limit from the accepted side; "a" in tooShortIsNotSent_data() is the other side of
    // it.
    QTest::newRow("two characters are enough") << "Xy" << "" << "" << QJsonObject{{"name", "Xy"}};
}

void GameSuggestionsTest::body()
{
    QFETCH(QString, name);
    QFETCH(QString, search);
    QFETCH(QString, note);
    QFETCH(QJsonObject, sent);

    ServiceRig rig(m_sandbox);
    SuggestionEndpoints* inbox = SuggestionEndpoints::install(rig.server());
    rig.client().setToken(Token);
    GameSuggestions suggestions(&rig.client());
    // The spy is connected before suggest() is called, so no answer can slip past it.
    QSignalSpy answered(&suggestions, &GameSuggestions::answered);

    const int request = suggestions.suggest(name, search, note);
    QVERIFY(request > 0);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, AnswerWaitMs);
    // The arguments of the signal are the request's number, whether it was accepted, and the error
    // text, which is empty on success.
    QCOMPARE(answered.first(), (QList<QVariant>{request, true, QString()}));
    QCOMPARE(inbox->suggestions(), QList<QJsonObject>{sent});
}

// The length counts after trimming: "  a  " has five characters, but only one is left.
void GameSuggestionsTest::tooShortIsNotSent_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("empty") << "";
    QTest::newRow("one character") << "a";
    QTest::newRow("one character among blanks") << "  a  ";
}

void GameSuggestionsTest::tooShortIsNotSent()
{
    QFETCH(QString, name);

    ServiceRig rig(m_sandbox);
    // Signed in, so that a missing token cannot be the reason why nothing is sent.
    rig.client().setToken(Token);
    GameSuggestions suggestions(&rig.client());
    QSignalSpy answered(&suggestions, &GameSuggestions::answered);
    // Search and note are filled in to show that they do not make up for a name that is too short.
    QCOMPARE(suggestions.suggest(name, QStringLiteral("busca"), QStringLiteral("nota")), -1);
    // The event loop has not run since suggest(), so the server's empty list alone would not prove
    // much: a request could still be waiting in the client. The pending count rules that out.
    QCOMPARE(rig.client().pendingCount(), 0);
    QVERIFY(rig.server().requests().isEmpty());
    QVERIFY(answered.isEmpty());
    // Without a client there is nowhere to send it.
    QCOMPARE(GameSuggestions(nullptr).suggest(QStringLiteral("Hades"), {}, {}), -1);
}

void GameSuggestionsTest::outcome_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("ok");
    // Empty: any text, as long as there is one.
    QTest::addColumn<QString>("error");

    QTest::newRow("accepted") << Accepts << true << true << "";
    QTest::newRow("refused with the service's text") << int(Fault::ErrorWithText) << true << false
                                                     << "suggestions_closed";
    QTest::newRow("refused without a text: the network's") << int(Fault::ErrorWithoutText) << true << false << "";
    QTest::newRow("no answer in time") << int(Fault::NeverAnswer) << true << false << "";
    // The inbox is left accepting, so the missing token is the only cause of this failure.
    QTest::newRow("signed out") << Accepts << false << false << "unauthorized";
}

void GameSuggestionsTest::outcome()
{
    QFETCH(int, fault);
    QFETCH(bool, signedIn);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    ServiceRig rig(m_sandbox);
    SuggestionEndpoints* inbox = SuggestionEndpoints::install(rig.server());
    // Accepts is a marker of this table and not a fault, so it must not reach the cast.
    if (fault != Accepts)
        inbox->failNext(Fault(fault));
    if (signedIn)
        rig.client().setToken(Token);
    // Keeps the row without an answer short: the client gives up after half a second, long before
    // AnswerWaitMs runs out.
    rig.client().setJsonTimeoutMs(500);
    GameSuggestions suggestions(&rig.client());
    QSignalSpy answered(&suggestions, &GameSuggestions::answered);

    const int request = suggestions.suggest(QStringLiteral("Hades"), {}, {});
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, AnswerWaitMs);
    QCOMPARE(answered.first().at(0).toInt(), request);
    QCOMPARE(answered.first().at(1).toBool(), ok);
    const QString said = answered.first().at(2).toString();
    if (ok)
        QVERIFY(said.isEmpty());
    else if (error.isEmpty())
        QVERIFY(!said.isEmpty());
    else
        QCOMPARE(said, error);
    // The wait above ends at the first answer. Running the event loop a little longer would show a
    // second one for the same request, such as a timeout reported after a refusal.
    QTest::qWait(50);
    QCOMPARE(answered.size(), 1);
}

void GameSuggestionsTest::answersKeepTheirNumbers()
{
    ServiceRig rig(m_sandbox);
    SuggestionEndpoints* inbox = SuggestionEndpoints::install(rig.server());
    rig.client().setToken(Token);
    GameSuggestions suggestions(&rig.client());
    QSignalSpy answered(&suggestions, &GameSuggestions::answered);

    // The fault applies to the next request only, so "Primeiro" is refused and "Segundo" is
    // accepted.
    inbox->failNext(Fault::ErrorWithText);
    const int refused = suggestions.suggest(QStringLiteral("Primeiro"), {}, {});
    // The first answer is awaited before the second request goes out. That ties the fault to the
    // first request and fixes the order in which the spy records the two.
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, AnswerWaitMs);
    const int accepted = suggestions.suggest(QStringLiteral("Segundo"), {}, {});
    QVERIFY(accepted != refused);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, AnswerWaitMs);
    QCOMPARE(answered.at(0), (QList<QVariant>{refused, false, QStringLiteral("suggestions_closed")}));
    QCOMPARE(answered.at(1), (QList<QVariant>{accepted, true, QString()}));
    // The refused suggestion is not recorded; only the accepted one is.
    QCOMPARE(inbox->suggestions().size(), 1);
}

// The test class has no default constructor, so Qt's own QTEST_MAIN could not create it; this main
// has to hand it the sandbox.
QUORVEL_SANDBOXED_TEST_MAIN(GameSuggestionsTest, QCoreApplication)
#include "tst_gamesuggestions.moc"
