#pragma once

#include <QJsonObject>
#include <QStringView>

// Turns a line of space-separated key=value words, such as sluicer's
// statistics line, into event data. A value of an optional minus sign and
// ASCII digits becomes a 64-bit integer (0 when it does not fit); any other
// value, an empty one included, stays text. Words without a key ("=x", "x")
// are skipped, and a repeated key keeps its last value.
QJsonObject parseKeyValueLine(QStringView line);
