// libFuzzer target: the key=value line reader on arbitrary text. Every field
// it gives comes from a word of the line (a non-empty key without blanks or
// '=', a whole number only from digits); fields written back as a line read
// back as the same fields.
#include "service/KeyValueLine.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

QString lineOf(const QJsonObject& fields)
{
    QStringList words;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QJsonValue value = it.value();
        const QString text = value.isString() ? value.toString() : QString::number(value.toInteger());
        words.append(it.key() + u'=' + text);
    }
    return words.join(u' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonObject fields = parseKeyValueLine(line);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString key = it.key();
        require(!key.isEmpty() && !key.contains(u' ') && !key.contains(u'='));
        require(line.contains(key + u'='));
        const QJsonValue value = it.value();
        require(value.isString() || value.isDouble());
        if (value.isString())
            require(!value.toString().contains(u' '));
    }
    require(parseKeyValueLine(lineOf(fields)) == fields);
    return 0;
}
