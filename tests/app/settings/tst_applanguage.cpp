/*
 * Checks how the interface language is chosen at construction, persisted, and switched while a QML
 * engine is live. Before each test row, init() clears the settings file and the environment
 * variable; a test then seeds either of them and only afterwards constructs AppLanguage, whose
 * starting choice depends on both. The system's languages are passed in as a callable, so results
 * do not hang on the machine's locale. After a change, the tests compare the signal count, the
 * stored value and, for live switches, the translated text and default locale.
 */
#include "SettingsSandbox.h"
#include "settings/AppLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// SourceText is also the lookup key given to qsTr() and translate(), so it must match the
// catalogue's source string exactly, as the other two must match its translations.
const char SourceText[] = "Acesse sua conta Quorvel";
const char EnglishText[] = "Sign in to your Quorvel account";
const char SpanishText[] = "Accede a tu cuenta de Quorvel";

// Returning by value works only through guaranteed copy elision, as QSettings cannot be copied.
// Each call makes a short-lived object; objects on the same settings in one process see each
// other's changes at once.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"),
                     QStringLiteral("Quorvel"));
}

// What the setting "language" holds; null when it is missing.
QString storedLanguage()
{
    const QVariant value = store().value(QStringLiteral("language"));
    return value.isValid() ? value.toString() : QString();
}

// The lambda keeps its own copy of the list, so callers may pass a temporary. The answer is
// therefore fixed; a test that needs it to change captures a variable by reference instead.
AppLanguage::UiLanguages systemLanguages(const QStringList& languages)
{
    return [languages] { return languages; };
}

} // namespace

// Qt Test runs the private slots in declared order and treats some names specially: initTestCase()
// runs once, init() before every data row, and a slot ending in _data fills the table for its
// namesake.
class TestAppLanguage : public QObject {
    Q_OBJECT

public:
    explicit TestAppLanguage(SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void initTestCase();
    void init();

    void resolveLanguage_data();
    void resolveLanguage();
    void construction_data();
    void construction();
    void ignoredChoicesWriteNothing_data();
    void ignoredChoicesWriteNothing();
    void forcedLanguageStillLetsTheUserChoose();
    void liveSwitchRetranslatesTheInterface();
    void engineGoneBeforeTheLanguage();

private:
    SettingsSandbox& m_sandbox;
};

void TestAppLanguage::initTestCase()
{
    // A plain object type of our own, so the test needs no installed QML module.
    qmlRegisterType<QObject>("QuorvelLanguageTest", 1, 0, "Holder");
}

void TestAppLanguage::init()
{
    SettingsSandbox::clear(m_sandbox.userSettingsFile());
    // Tests set this variable for the whole process and do not restore it, so without this line a
    // forced language would leak into the next row.
    qunsetenv("QUORVEL_LANG");
}

void TestAppLanguage::resolveLanguage_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("explicit choice wins") << "es" << QStringList{"pt-BR"} << "es";
    QTest::newRow("auto, Brazilian system") << "auto" << QStringList{"pt-BR", "en-US"} << "pt";
    QTest::newRow("auto, French then Spanish") << "auto" << QStringList{"fr-FR", "es-ES"} << "es";
    QTest::newRow("auto, nothing supported") << "auto" << QStringList{"fr-FR", "de-DE"} << "en";
    QTest::newRow("auto, no system languages") << "auto" << QStringList{} << "en";
    QTest::newRow("auto, underscore tag") << "auto" << QStringList{"pt_PT"} << "pt";
    // The system's tags match whatever their case, unlike the explicit choice in the last row:
    // "ES-mx" gives "es".
    QTest::newRow("auto, capital tag") << "auto" << QStringList{"ES-mx"} << "es";
    QTest::newRow("auto, script subtag") << "auto" << QStringList{"zh-Hans-CN", "en"} << "en";
    // "PT" is not accepted as a code, so the system list decides and the result is "es", not "pt".
    QTest::newRow("choice in capitals is no choice") << "PT" << QStringList{"es-ES"} << "es";
}

void TestAppLanguage::resolveLanguage()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, uiLanguages);
    QTEST(AppLanguage::resolveLanguage(choice, uiLanguages), "resolved");
}

void TestAppLanguage::construction_data()
{
    // A null QByteArray leaves the variable unset, while QByteArray("") sets it to an empty value;
    // the two are separate cases. A null "stored" likewise means no setting is written.
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("current");

    QTest::newRow("nothing set, Brazilian system") << QByteArray() << QString() << QStringList{"pt-BR", "en-US"}
                                                   << "auto" << "pt";
    QTest::newRow("stored choice") << QByteArray() << "es" << QStringList{"pt-BR"} << "es" << "es";
    // The environment's value is accepted in any case, whereas a stored "EN" is rejected further
    // down.
    QTest::newRow("environment in capitals beats the setting") << QByteArray("ES") << "en" << QStringList{"pt-BR"}
                                                               << "es" << "es";
    QTest::newRow("unsupported environment: setting decides") << QByteArray("fr") << "en" << QStringList{"pt-BR"}
                                                              << "en" << "en";
    QTest::newRow("empty environment: setting decides") << QByteArray("") << "en" << QStringList{"es"} << "en"
                                                        << "en";
    // "fr" is dropped, so the choice becomes "auto"; the system list then skips "fr-FR" and
    // settles on "es".
    QTest::newRow("unsupported setting: auto") << QByteArray() << "fr" << QStringList{"fr-FR", "es-ES"} << "auto"
                                               << "es";
    QTest::newRow("setting in capitals: auto") << QByteArray() << "EN" << QStringList{"pt-BR"} << "auto" << "pt";
}

void TestAppLanguage::construction()
{
    QFETCH(QByteArray, environment);
    QFETCH(QString, stored);
    QFETCH(QStringList, uiLanguages);
    if (!environment.isNull())
        qputenv("QUORVEL_LANG", environment);
    if (!stored.isNull())
        store().setValue(QStringLiteral("language"), stored);

    // Must follow the two writes above, since the checks look at the state right after
    // construction.
    const AppLanguage language(systemLanguages(uiLanguages));

    QTEST(language.choice(), "choice");
    QTEST(language.current(), "current");
    // Reading the choice never writes it.
    QCOMPARE(storedLanguage(), stored);
}

void TestAppLanguage::ignoredChoicesWriteNothing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("request");

    QTest::newRow("the current choice") << "en" << "en";
    QTest::newRow("auto while auto") << QString() << "auto";
    QTest::newRow("unsupported code") << "en" << "fr";
    QTest::newRow("supported code in capitals") << "en" << "ES";
    QTest::newRow("empty") << "en" << "";
}

void TestAppLanguage::ignoredChoicesWriteNothing()
{
    QFETCH(QString, stored);
    QFETCH(QString, request);
    if (!stored.isNull())
        store().setValue(QStringLiteral("language"), stored);
    AppLanguage language(systemLanguages({QStringLiteral("pt-BR")}));
    // Taken from the object rather than from "stored", because a missing setting shows up as
    // "auto".
    const QString choiceBefore = language.choice();
    QSignalSpy changed(&language, &AppLanguage::changed);

    language.setChoice(request);

    QCOMPARE(changed.count(), 0);
    QCOMPARE(language.choice(), choiceBefore);
    QCOMPARE(storedLanguage(), stored);
}

// The variable forces "es" at the start, but a later setChoice() wins although the variable is
// still set: "auto" resolves from "pt-BR" to "pt" and replaces the stored "en".
void TestAppLanguage::forcedLanguageStillLetsTheUserChoose()
{
    store().setValue(QStringLiteral("language"), QStringLiteral("en"));
    qputenv("QUORVEL_LANG", "es");
    AppLanguage language(systemLanguages({QStringLiteral("pt-BR")}));
    QSignalSpy changed(&language, &AppLanguage::changed);

    language.setChoice(QStringLiteral("auto"));

    QCOMPARE(changed.count(), 1);
    QCOMPARE(language.choice(), QStringLiteral("auto"));
    QCOMPARE(language.current(), QStringLiteral("pt"));
    QCOMPARE(storedLanguage(), QStringLiteral("auto"));
}

void TestAppLanguage::liveSwitchRetranslatesTheInterface()
{
    QStringList system{QStringLiteral("pt-BR"), QStringLiteral("en-US")};
    // Captured by reference so that the test can change the system's answer later on. The list is
    // declared first and so outlives the object that calls back into it.
    AppLanguage language([&system] { return system; });
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Texts of a QML file take its base name as their translation context.
    component.setData(QByteArray("import QuorvelLanguageTest\nHolder { property string text: qsTr(\"") + SourceText
                          + "\") }",
                      QUrl(QStringLiteral("qrc:/test/LoginPage.qml")));
    // create() hands ownership to the caller. Declared after the engine, the item is destroyed
    // before it.
    const std::unique_ptr<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));
    QSignalSpy changed(&language, &AppLanguage::changed);

    // Applying the language that is already current shows the source text and sets the default
    // locale, but emits no signal.
    language.apply(&engine);
    QCOMPARE(item->property("text").toString(), QString::fromUtf8(SourceText));
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    QCOMPARE(changed.count(), 0);

    // The same item is read again without being recreated, so the new text proves that its binding
    // was evaluated anew.
    language.setChoice(QStringLiteral("en"));
    QCOMPARE(item->property("text").toString(), QString::fromUtf8(EnglishText));
    QCOMPARE(QLocale().name(), QStringLiteral("en_US"));

    language.setChoice(QStringLiteral("es"));
    QCOMPARE(item->property("text").toString(), QString::fromUtf8(SpanishText));
    QCOMPARE(QLocale().language(), QLocale::Spanish);
    QCOMPARE(QLocale().territory(), QLocale::LatinAmerica);

    // Portuguese needs no translation: none may be left installed.
    language.setChoice(QStringLiteral("pt"));
    QCOMPARE(item->property("text").toString(), QString::fromUtf8(SourceText));
    // Asks the application directly, which would expose a leftover translator even if the QML
    // binding had not been refreshed.
    QCOMPARE(QCoreApplication::translate("LoginPage", SourceText), QString::fromUtf8(SourceText));
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));

    // "auto" asks the system again at the change.
    system = QStringList{QStringLiteral("fr-FR"), QStringLiteral("es-ES")};
    // "fr-FR" is unsupported, so the second entry gives "es". A list remembered from construction
    // would have given "pt".
    language.setChoice(QStringLiteral("auto"));
    QCOMPARE(language.current(), QStringLiteral("es"));
    QCOMPARE(item->property("text").toString(), QString::fromUtf8(SpanishText));

    // One signal for each of the four setChoice() calls: en, es, pt and auto. The apply() call
    // adds none.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(storedLanguage(), QStringLiteral("auto"));
}

void TestAppLanguage::engineGoneBeforeTheLanguage()
{
    AppLanguage language(systemLanguages({QStringLiteral("pt-BR")}));
    {
        // The inner scope destroys the engine while the language object lives on, so the later
        // change has to work without the engine it was applied to.
        QQmlEngine engine;
        language.apply(&engine);
    }
    QSignalSpy changed(&language, &AppLanguage::changed);

    language.setChoice(QStringLiteral("en"));

    QCOMPARE(changed.count(), 1);
    // With no QML left to read, the application-wide lookup shows that the English translation was
    // still installed.
    QCOMPARE(QCoreApplication::translate("LoginPage", SourceText), QString::fromUtf8(EnglishText));
}

QUORVEL_SANDBOXED_TEST_MAIN(TestAppLanguage, QCoreApplication)

#include "tst_applanguage.moc"
