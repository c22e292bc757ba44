#include "games/SearchText.h"

namespace {

// The code point at i, stepping i past it; a lone surrogate stays itself and
// is no letter, so it becomes a blank.
char32_t nextCodePoint(const QString& text, qsizetype& i)
{
    const QChar c = text.at(i++);
    if (c.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i++));
    return c.unicode();
}

} // namespace

QString normalizeSearchText(const QString& text)
{
    // Decomposing splits an accented letter into its base and a combining
    // mark, so dropping the marks keeps the base letter ("ö" -> "o").
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    bool pendingBlank = false;
    for (qsizetype i = 0; i < decomposed.size();) {
        const char32_t c = nextCodePoint(decomposed, i);
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        if (!QChar::isLetterOrNumber(c)) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && !result.isEmpty())
            result.append(QLatin1Char(' '));
        pendingBlank = false;
        result.append(QStringView(QChar::fromUcs4(c)));
    }
    return result;
}
