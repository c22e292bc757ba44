/*
 * Keeps the user's choice, which may be "auto", apart from the language in effect, which is one of
 * the supported codes. The constructor only works out both; nothing visible changes until apply
 * sets the default locale, swaps the translator and refreshes the QML engine. setChoice stores a
 * new choice, resolves it and calls apply again with the engine remembered from before. The source
 * texts are Portuguese, so that language runs without a translator.
 */
#include "settings/AppLanguage.h"

#include "common/MomentText.h"
#include "settings/AppConfig.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QSettings>
#include <QTranslator>

namespace {

const QString Auto = QStringLiteral("auto");
const QString Portuguese = QStringLiteral("pt");
const QString Spanish = QStringLiteral("es");
const QString LanguageKey = QStringLiteral("language");
const char LanguageOverrideVariable[] = "QUORVEL_LANG";

bool isAcceptedChoice(const QString& choice)
{
    // The match is case-sensitive: "es" is accepted, "ES" is not.
    return choice == Auto || AppLanguage::supportedLanguages().contains(choice);
}

// "pt-BR" -> "pt", "en_US" -> "en", "ES" -> "es".
QString primaryLanguage(const QString& tag)
{
    return tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

// The region is fixed per language, so Spanish gets Latin American formats whatever region the
// system names.
QLocale defaultLocaleFor(const QString& language)
{
    if (language == Portuguese)
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    if (language == Spanish)
        return QLocale(QLocale::Spanish, QLocale::LatinAmerica);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString storedChoice()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                          AppConfig::productName());
    return store.value(LanguageKey, Auto).toString();
}

void storeChoice(const QString& choice)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                    AppConfig::productName());
    // A file with errors is left untouched, as in AppConfig; the choice then lasts for this run
    // only.
    if (store.status() != QSettings::NoError || !AppConfig::isSettingsFileIntact(store.fileName()))
        return;
    store.setValue(LanguageKey, choice);
}

} // namespace

AppLanguage::AppLanguage(QObject* parent)
    : AppLanguage([] { return QLocale::system().uiLanguages(); }, parent)
{
}

AppLanguage::AppLanguage(UiLanguages uiLanguages, QObject* parent)
    : QObject(parent)
    , m_uiLanguages(std::move(uiLanguages))
{
    // A forced language is for this run only: the stored choice stays as the user left it.
    const QString forced = qEnvironmentVariable(LanguageOverrideVariable).toLower();
    // "auto" is not a supported language, so forcing it has no effect and the stored choice is
    // used.
    m_choice = supportedLanguages().contains(forced) ? forced : storedChoice();
    // The stored text may be anything, for instance "fr" from an edited file; it then counts as
    // "auto".
    if (!isAcceptedChoice(m_choice))
        m_choice = Auto;
    m_current = resolveLanguage(m_choice, m_uiLanguages());
}

const QStringList& AppLanguage::supportedLanguages()
{
    static const QStringList languages{Portuguese, QStringLiteral("en"), Spanish};
    return languages;
}

QString AppLanguage::moment(const QDateTime& at) const
{
    return momentText(at);
}

QString AppLanguage::resolveLanguage(const QString& choice, const QStringList& uiLanguages)
{
    if (supportedLanguages().contains(choice))
        return choice;
    // The system's order decides: for fr-FR, es-MX, pt-BR the result is "es", as French is not
    // supported. With no match at all, English is used.
    for (const QString& tag : uiLanguages) {
        const QString language = primaryLanguage(tag);
        if (supportedLanguages().contains(language))
            return language;
    }
    return QStringLiteral("en");
}

void AppLanguage::setChoice(const QString& choice)
{
    if (choice == m_choice || !isAcceptedChoice(choice))
        return;
    m_choice = choice;
    storeChoice(choice);
    // The system's list is asked for again, so "auto" follows its present state.
    m_current = resolveLanguage(m_choice, m_uiLanguages());
    apply(m_engine);
    // Emitted last, so that listeners already find the new language in place.
    emit changed();
}

void AppLanguage::apply(QQmlEngine* engine)
{
    if (engine)
        m_engine = engine;
    QLocale::setDefault(defaultLocaleFor(m_current));
    // Comes before the language test, or a switch from Spanish to Portuguese would leave the
    // Spanish texts installed.
    removeTranslator();
    if (m_current != Portuguese) {
        auto* translator = new QTranslator(this);
        // A missing translation leaves the Portuguese source texts in place.
        if (translator->load(QStringLiteral(":/i18n/quorvel_%1.qm").arg(m_current))) {
            QCoreApplication::installTranslator(translator);
            m_translator = translator;
        } else {
            delete translator;
        }
    }
    // Comes last because QML evaluates its texts again here and needs the new locale and
    // translator.
    if (m_engine)
        m_engine->retranslate();
}

void AppLanguage::removeTranslator()
{
    // Null while Portuguese is in effect or when the translation could not be loaded.
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
    m_translator = nullptr;
}
