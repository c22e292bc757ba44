#include "shell/TrayText.h"

#include <QStringList>

namespace {

const QChar Ellipsis(0x2026);

// Never between the two halves of a character outside the basic plane.
qsizetype safeCut(const QString& text, qsizetype at)
{
    if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
        return at - 1;
    return at;
}

// What a cut leaves at its end that would read oddly before the ellipsis.
QString withoutTrailingBreak(QString text)
{
    static const QString Breaks = QStringLiteral(" ,;:-\u00B7\u2014");
    while (!text.isEmpty() && Breaks.contains(text.back()))
        text.chop(1);
    return text;
}

void appendWrapped(QStringList& lines, const QString& paragraph, qsizetype width)
{
    QString line;
    for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() <= width) {
            line += QLatin1Char(' ') + word;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line);
        while (word.size() > width) {
            const qsizetype cut = safeCut(word, width);
            lines.append(word.left(cut));
            word.remove(0, cut);
        }
        line = word;
    }
    lines.append(line);
}

} // namespace

QString TrayText::menuLine(const QString& text)
{
    const QString flat = text.simplified();
    if (flat.size() <= MenuLineChars)
        return flat;
    QString kept = flat.left(safeCut(flat, MenuLineChars - 1));
    // A word cut in half reads worse than a word left out, unless that
    // leaves too little of the line.
    const qsizetype lastSpace = kept.lastIndexOf(QLatin1Char(' '));
    if (lastSpace >= MenuLineChars * 2 / 3)
        kept.truncate(lastSpace);
    return withoutTrailingBreak(kept) + Ellipsis;
}

QString TrayText::tooltip(const QString& text)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        appendWrapped(lines, paragraph, TooltipLineChars);
    return lines.join(QLatin1Char('\n'));
}
