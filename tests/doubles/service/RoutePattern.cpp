/*
 * Splits a pattern at its slashes once, then compares it with paths segment by segment.
 */
#include "RoutePattern.h"

namespace {

constexpr QLatin1String AnySegment("*");
constexpr QLatin1String AnyRest("**");

} // namespace

RoutePattern::RoutePattern(QByteArray method, QString pattern)
    : m_method(std::move(method))
    , m_pattern(std::move(pattern))
    , m_segments(m_pattern.split(QLatin1Char('/')))
{
    m_hasTail = m_segments.size() > 1 && m_segments.last() == AnyRest;
    if (m_hasTail)
        m_segments.removeLast();
    for (const QString &segment : std::as_const(m_segments)) {
        if (segment != AnySegment)
            ++m_literalSegments;
    }
}

bool RoutePattern::matches(QByteArrayView method, const QString &path) const
{
    if (method != m_method)
        return false;
    const QStringList segments = path.split(QLatin1Char('/'));
    if (m_hasTail ? segments.size() < m_segments.size() : segments.size() != m_segments.size())
        return false;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i) != AnySegment && m_segments.at(i) != segments.at(i))
            return false;
    }
    return true;
}

int RoutePattern::specificity() const
{
    return 2 * m_literalSegments + (m_hasTail ? 0 : 1);
}

bool RoutePattern::operator==(const RoutePattern &other) const
{
    return m_method == other.m_method && m_pattern == other.m_pattern;
}
