#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// A method and a path pattern. Segments match literally, "*" matches any one
// segment ("/api/sessions/*/end" covers the ids in such paths), and a final
// "**" matches whatever remains, none included ("/api/games/**").
// Methods compare case-sensitively, as HTTP methods do.
class RoutePattern
{
public:
    RoutePattern(QByteArray method, QString pattern);

    bool matches(QByteArrayView method, const QString &path) const;

    // Where several patterns match one path, the higher specificity wins:
    // more literal segments first, then a pattern without the "**" tail.
    int specificity() const;

    bool operator==(const RoutePattern &other) const;

private:
    QByteArray m_method;
    QString m_pattern;
    QStringList m_segments;
    bool m_hasTail = false;
    int m_literalSegments = 0;
};
