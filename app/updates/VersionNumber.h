#pragma once

#include <QList>
#include <QString>

// A release version: the dot-separated whole numbers at the start of a text
// ("1.2.3-beta" reads as 1.2.3; "v1.0" as nothing). Segments of any length
// compare by value, so a long number never wraps around.
class VersionNumber {
public:
    static VersionNumber parse(const QString& text);

    bool isEmpty() const { return m_segments.isEmpty(); }
    // Segment by segment; when one is a prefix of the other the longer one is
    // greater, even when its extra segments are zero.
    int compare(const VersionNumber& other) const;
    bool isNewerThan(const VersionNumber& other) const { return compare(other) > 0; }

private:
    // Each segment's digits without leading zeros ("0" for zero).
    QList<QString> m_segments;
};
