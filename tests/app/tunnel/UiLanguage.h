#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <memory>

// Switches a test's texts between the three languages, as the application
// does: "pt" is the source language and needs no translator, "en" and "es"
// load the compiled translations (the test links quorvel_i18n).
class UiLanguage {
public:
    ~UiLanguage() { use(QStringLiteral("pt")); }

    bool use(const QString& language)
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
        if (language == QLatin1String("pt"))
            return true;
        m_translator = std::make_unique<QTranslator>();
        return m_translator->load(QStringLiteral(":/i18n/quorvel_%1.qm").arg(language))
            && QCoreApplication::installTranslator(m_translator.get());
    }

private:
    std::unique_ptr<QTranslator> m_translator;
};
