/*
 * Reads the leading dotted numbers of a text into digit strings and orders two such lists without
 * converting them to integers. Comparison relies on parsing having stripped leading zeros: only
 * then does a longer digit string mean a larger number.
 */
#include "updates/VersionNumber.h"

namespace {

int compareDigits(const QString& a, const QString& b)
{
    // "10" against "9" is decided here by length, 2 to 1; for equal lengths text order is numeric
    // order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QString withoutLeadingZeros(const QString& digits)
{
    qsizetype first = 0;
    // Stops before the last digit, so "000" becomes "0" and not an empty segment.
    while (first + 1 < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

} // namespace

VersionNumber VersionNumber::parse(const QString& text)
{
    VersionNumber version;
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    for (;;) {
        qsizetype end = at;
        while (end < trimmed.size() && trimmed.at(end) >= QLatin1Char('0') && trimmed.at(end) <= QLatin1Char('9'))
            ++end;
        // "1..2" ends here on its second pass with only 1 kept.
        if (end == at)
            break;
        version.m_segments.append(withoutLeadingZeros(trimmed.mid(at, end - at)));
        // A dot continues the sequence only when a digit follows it.
        if (end + 1 >= trimmed.size() || trimmed.at(end) != QLatin1Char('.'))
            break;
        at = end + 1;
    }
    return version;
}

int VersionNumber::compare(const VersionNumber& other) const
{
    const qsizetype common = qMin(m_segments.size(), other.m_segments.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int order = compareDigits(m_segments.at(i), other.m_segments.at(i)))
            return order;
    }
    if (m_segments.size() == other.m_segments.size())
        return 0;
    return m_segments.size() < other.m_segments.size() ? -1 : 1;
}
