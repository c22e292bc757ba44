#pragma once

#include <QString>

// The tray's texts at a width a panel can show. A menu entry is one line
// however long its text, so a long one is cut short with an ellipsis; the
// icon's tooltip, shown on hover, keeps the whole text in lines of a sane
// length. Widths are counted in characters: the panel, not this program,
// picks the font.
class TrayText {
public:
    static constexpr qsizetype MenuLineChars = 64;
    static constexpr qsizetype TooltipLineChars = 60;

    // The text as it stands when it fits, else its beginning (cut at a word
    // where one ends near enough) followed by "…", MenuLineChars long at most.
    static QString menuLine(const QString& text);
    // The whole text, its lines (its own and those made here) no longer than
    // TooltipLineChars, broken between words; a word longer than a line is
    // broken inside.
    static QString tooltip(const QString& text);
};
