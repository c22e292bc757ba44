#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <memory>

// Switches the running test to one of the shipped interface languages through
// the compiled translations the test links (quorvel_i18n). Portuguese is the
// source language, so "pt" means no translator at all.
class ShippedLanguage {
public:
    ShippedLanguage() = default;
    ShippedLanguage(const ShippedLanguage&) = delete;
    ShippedLanguage& operator=(const ShippedLanguage&) = delete;
    ~ShippedLanguage() { removeTranslator(); }

    bool use(const QString& language)
    {
        removeTranslator();
        if (language == QLatin1String("pt"))
            return true;
        m_translator = std::make_unique<QTranslator>();
        return m_translator->load(QStringLiteral(":/i18n/quorvel_%1.qm").arg(language))
            && QCoreApplication::installTranslator(m_translator.get());
    }

private:
    void removeTranslator()
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }

    std::unique_ptr<QTranslator> m_translator;
};
