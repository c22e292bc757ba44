#pragma once

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// The shipped translation sources (i18n/quorvel_<lang>.ts) read as data: every
// text the program shows, in Portuguese (the sources) and in the file's
// language, for tests that look at shown texts across languages.
namespace translationfiles {

struct Message {
    QString context;
    QString source;
    QString translation;
};

// The text of the element the reader is at, read to its end: a plural
// message's forms (its child elements) one a line.
inline QString elementText(QXmlStreamReader& xml)
{
    QString direct;
    QStringList forms;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            forms.append(QString());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth == 1)
                direct += xml.text();
            else
                forms.last() += xml.text();
            break;
        default:
            break;
        }
    }
    return forms.isEmpty() ? direct : forms.join(QLatin1Char('\n'));
}

// Every message of the file, in its order; empty when it cannot be read.
inline QList<Message> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("name"))
            context = elementText(xml);
        else if (name == QLatin1String("message"))
            current = Message{context, {}, {}};
        else if (name == QLatin1String("source"))
            current.source = elementText(xml);
        else if (name == QLatin1String("translation"))
            messages.append(Message{current.context, current.source, elementText(xml)});
    }
    return xml.hasError() ? QList<Message>{} : messages;
}

// The pieces of a text between its arguments (%1, %2, ..., %n) and line breaks,
// trimmed, at least minimumLength long: what shows of it word for word
// whatever the arguments are.
inline QStringList fixedPieces(const QString& text, qsizetype minimumLength)
{
    static const QRegularExpression breaks(QStringLiteral("%L?(\\d+|n)|\\n"));
    QStringList pieces;
    for (const QString& piece : text.split(breaks)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.size() >= minimumLength)
            pieces.append(trimmed);
    }
    return pieces;
}

} // namespace translationfiles
