#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QQmlEngine;
class QTranslator;

// Which interface language is in force, its translation and default locale.
// The source texts are Brazilian Portuguese, so "pt" needs no translation.
// GUI thread only.
class AppLanguage : public QObject {
    Q_OBJECT
    // "auto" (follow the system), "pt", "en" or "es".
    Q_PROPERTY(QString choice READ choice WRITE setChoice NOTIFY changed)
    // The resolved language: "pt", "en" or "es".
    Q_PROPERTY(QString current READ current NOTIFY changed)

public:
    // The system's interface languages in its order of preference, as BCP 47 tags.
    using UiLanguages = std::function<QStringList()>;

    explicit AppLanguage(QObject* parent = nullptr);
    // uiLanguages: stands in for the system's list; asked at construction and on every change.
    explicit AppLanguage(UiLanguages uiLanguages, QObject* parent = nullptr);

    static const QStringList& supportedLanguages();
    // choice itself when supported, else the first supported system language, else "en".
    static QString resolveLanguage(const QString& choice, const QStringList& uiLanguages);

    QString choice() const { return m_choice; }
    void setChoice(const QString& choice);
    QString current() const { return m_current; }

    // A moment in the one form the pages write it in, the current language's.
    Q_INVOKABLE QString moment(const QDateTime& at) const;

    // Installs the locale and translation of current and retranslates the
    // engine; a non-null engine is remembered for later changes.
    void apply(QQmlEngine* engine);

signals:
    void changed();

private:
    void removeTranslator();

    UiLanguages m_uiLanguages;
    QString m_choice = QStringLiteral("auto");
    QString m_current = QStringLiteral("pt");
    QTranslator* m_translator = nullptr;
    // The engine may go before this object; a stale one must not be retranslated.
    QPointer<QQmlEngine> m_engine;
};
