#pragma once

#include <QString>

// The one comparable form of game names and search texts: lower case, accents
// removed, every character that is neither a letter nor a digit turned into a
// blank, blanks collapsed and trimmed. The catalogue, its search, the usage
// table and the game profiles compare names only in this form.
//
// Pure; callable from any thread.
QString normalizeSearchText(const QString& text);
