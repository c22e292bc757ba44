/*
 * Splits a line into words at spaces and each word at its first equals sign, then stores the value
 * as a number or as text by its form alone.
 */
#include "service/KeyValueLine.h"

#include <QByteArray>
#include <QJsonValue>

#include <charconv>
#include <cstdint>

namespace {

bool isIntegerText(QStringView text)
{
    // A lone "-" leaves no digits and so stays text, as does "+5".
    const QStringView digits = text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Only called on isIntegerText's texts, so the Latin-1 bytes are the digits.
qint64 integerValue(QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        return 0;
    return value;
}

QJsonValue jsonValueFor(QStringView text)
{
    if (isIntegerText(text))
        return QJsonValue(integerValue(text));
    return QJsonValue(text.toString());
}

} // namespace

QJsonObject parseKeyValueLine(QStringView line)
{
    QJsonObject fields;
    for (const QStringView word : line.tokenize(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(u'=');
        // -1 means there is no equals sign, 0 that the key is empty.
        if (equals <= 0)
            continue;
        // Only the first equals sign splits: "a=b=c" gives the key "a" the text "b=c".
        fields.insert(word.left(equals).toString(), jsonValueFor(word.mid(equals + 1)));
    }
    return fields;
}
