/*
 * Holds either a source string with its arguments or verbatim words; a null source tells the two
 * apart. Reading translates the source first and fills its markers afterwards, so a translation
 * may reorder them.
 */
#include "common/TranslatableText.h"

#include <QCoreApplication>

namespace {

constexpr int MaxMarker = 99;

// One pass over the text: an argument that holds "%2" itself stays as it is,
// which chained QString::arg calls would fill again.
QString filled(const QString& text, const QStringList& arguments)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%') || i + 1 >= text.size() || !text.at(i + 1).isDigit()) {
            result.append(text.at(i));
            continue;
        }
        qsizetype end = i + 1;
        int marker = 0;
        // Digits are taken while the number stays within 99: "%123" is marker 12 followed by a
        // plain "3".
        while (end < text.size() && text.at(end).isDigit() && marker * 10 + text.at(end).digitValue() <= MaxMarker)
            marker = marker * 10 + text.at(end++).digitValue();
        // For "%0" or a number without an argument only the percent sign is written here; the
        // digits follow as ordinary characters.
        if (marker < 1 || marker > arguments.size()) {
            result.append(text.at(i));
            continue;
        }
        result.append(arguments.at(marker - 1));
        // The loop's own step then moves past the marker's last digit.
        i = end - 1;
    }
    return result;
}

} // namespace

TranslatableText::TranslatableText(const char* context, const char* source, QStringList arguments)
    : m_context(context)
    , m_source(source)
    , m_arguments(std::move(arguments))
{
}

TranslatableText TranslatableText::verbatim(const QString& text)
{
    TranslatableText result;
    result.m_verbatim = text;
    return result;
}

QString TranslatableText::text() const
{
    if (m_source == nullptr)
        return m_verbatim;
    return filled(QCoreApplication::translate(m_context, m_source), m_arguments);
}

bool TranslatableText::isEmpty() const
{
    // Judged by the source, so no translation is looked up.
    return m_source == nullptr ? m_verbatim.isEmpty() : *m_source == '\0';
}

bool operator==(const TranslatableText& left, const TranslatableText& right)
{
    if ((left.m_source == nullptr) != (right.m_source == nullptr))
        return false;
    if (left.m_source == nullptr)
        return left.m_verbatim == right.m_verbatim;
    // Compares the characters, since equal literals may sit at different addresses.
    return qstrcmp(left.m_context, right.m_context) == 0 && qstrcmp(left.m_source, right.m_source) == 0
        && left.m_arguments == right.m_arguments;
}
