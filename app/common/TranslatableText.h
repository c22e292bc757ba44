#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// A text the player reads, kept as what it says rather than in the words of
// one language: its source text (with the translation context it belongs to)
// and the arguments that fill it, translated each time it is read, so that a
// text made before a change of language reads in the new one. A text that
// came from outside (the service's words, a system tool's message) is kept as
// it came.
class TranslatableText {
public:
    TranslatableText() = default;
    // context and source must outlive the text: string literals, marked for
    // the translation tools with QT_TRANSLATE_NOOP. %1, %2 … take the
    // arguments in order; an argument is never read for markers itself.
    TranslatableText(const char* context, const char* source, QStringList arguments = {});
    static TranslatableText verbatim(const QString& text);

    // In the language in force now; empty for an empty text.
    QString text() const;
    bool isEmpty() const;

    friend bool operator==(const TranslatableText& left, const TranslatableText& right);
    friend bool operator!=(const TranslatableText& left, const TranslatableText& right) { return !(left == right); }

private:
    const char* m_context = nullptr;
    const char* m_source = nullptr;
    QStringList m_arguments;
    QString m_verbatim;
};

Q_DECLARE_METATYPE(TranslatableText)
