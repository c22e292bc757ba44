// The planner's texts and the texts for the service's refusal codes, in the
// source language and the two shipped translations.
#include "session/TunnelDenialText.h"
#include "session/TunnelPlanner.h"

#include "ShippedLanguage.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

// denialTexts() checks the mapping from refusal code to text in the source language. translated()
// repeats a known and an unknown code in English and Spanish, and for an empty code obtains the
// text from a planner that has no ticket manager. In both tests the text is rendered by text() at
// the moment of comparison, after any language has been chosen.
class TunnelDenialTextTest : public QObject {
    Q_OBJECT

private slots:
    void denialTexts_data();
    void denialTexts();
    void translated_data();
    void translated();

private:
    // Shared by the rows of translated(), each of which selects its own language. denialTexts()
    // selects none and is declared first; Qt Test runs slots in order of declaration, so in a full
    // run it sees the source language.
    ShippedLanguage m_language;
};

void TunnelDenialTextTest::denialTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    // Two codes, device_blocked and device_mismatch, lead to this same sentence.
    const QString otherDevice = QStringLiteral("Este computador não pode usar esta conta.");
    QTest::newRow("session_replaced")
        << "session_replaced"
        << QStringLiteral("Sua conta entrou em outro computador. Entre de novo para usar o Quorvel aqui.");
    QTest::newRow("session_expired") << "session_expired" << QStringLiteral("Sua sessão expirou. Entre de novo.");
    QTest::newRow("device_blocked") << "device_blocked" << otherDevice;
    QTest::newRow("device_mismatch") << "device_mismatch" << otherDevice;
    // Codes are matched exactly. Another spelling falls through to the general sentence, which
    // quotes the code as it was received.
    QTest::newRow("case differs") << "Session_Expired" << QStringLiteral("Acesso às rotas recusado (Session_Expired).");
    // The blank is neither trimmed for the match nor removed from the quoted code.
    QTest::newRow("blank around a known code")
        << " session_expired" << QStringLiteral("Acesso às rotas recusado ( session_expired).");
    QTest::newRow("unknown") << "plan_ended" << QStringLiteral("Acesso às rotas recusado (plan_ended).");
    // An empty code would leave empty brackets, so a question mark takes its place.
    QTest::newRow("empty") << "" << QStringLiteral("Acesso às rotas recusado (?).");
    // The code itself looks like a placeholder. It has to appear literally, which a further arg()
    // call on the finished text would break.
    QTest::newRow("a code holding %1") << "x%1y" << QStringLiteral("Acesso às rotas recusado (x%1y).");
}

void TunnelDenialTextTest::denialTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(tunnelDenialText(code).text(), expected);
}

void TunnelDenialTextTest::translated_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    // An empty code stands for the planner's own text when it has no ticket manager.
    QTest::newRow("en expired") << "en" << "session_expired" << "Your session has expired. Please sign in again.";
    QTest::newRow("es expired") << "es" << "session_expired"
                                << QStringLiteral("Tu sesión ha caducado. Inicia sesión de nuevo.");
    // The sentence is translated while the code inside it stays as received.
    QTest::newRow("en unknown") << "en" << "plan_ended" << "Access to the routes was refused (plan_ended).";
    QTest::newRow("es unknown") << "es" << "plan_ended"
                                << QStringLiteral("Se rechazó el acceso a las rutas (plan_ended).");
    QTest::newRow("en no manager") << "en" << "" << "No access to the route right now. Please sign in again.";
    QTest::newRow("es no manager") << "es" << ""
                                   << QStringLiteral("Sin acceso a la ruta ahora. Inicia sesión de nuevo.");
}

void TunnelDenialTextTest::translated()
{
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    // Has to come before any text is rendered; a language that cannot be used ends the row here
    // rather than showing up as a wrong text.
    QVERIFY(m_language.use(language));
    if (!code.isEmpty()) {
        QCOMPARE(tunnelDenialText(code).text(), expected);
        return;
    }
    // Both the client and the ticket manager are null, so the plan can only end in the planner's
    // own refusal.
    TunnelPlanner planner(nullptr, nullptr);
    QSignalSpy failed(&planner, &TunnelPlanner::failed);
    TunnelRequest request;
    request.exit.serverId = 1;
    planner.plan(request, 1, {});
    // No event loop runs between plan() and this check, so the failure has to be emitted from
    // within plan() itself.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).value<TranslatableText>().text(), expected);
}

// Creates a QCoreApplication without any GUI; Qt installs translators on the application object,
// so an appless main would not do here.
QTEST_GUILESS_MAIN(TunnelDenialTextTest)
#include "tst_tunneldenialtext.moc"
