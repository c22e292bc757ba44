#pragma once

#include "games/GameEntry.h"

#include <QHash>
#include <QString>
#include <QStringList>

// How players find a game: by its name or the start of it, a word of it, a
// common abbreviation ("cs2", "wz"), an initialism ("teso", "ff14") or the
// initialism of a later part of the name ("bo3"). A row's keys are prepared
// once when the row is made; scoring a query only compares prepared strings.

// A search text prepared once per keystroke, not once per row.
struct SearchQuery {
    QString text; // already normalised
    QString compact; // text without blanks
    bool compactHasDigit = false;
    bool hasBlank = false;
    quint64 characterMask = 0;
};

SearchQuery prepareSearchQuery(const QString& normalizedQuery);

// 0 (best) to 5, or -1 when the row does not match at all. An empty query
// matches every row with 0.
int matchScore(const GameEntry& entry, const SearchQuery& query);

// Fills the entry's search keys from its name.
void fillSearchKeys(GameEntry& entry);
// Adds a keyword to a row whose keys are filled.
void addSearchKeyword(GameEntry& entry, const QString& normalizedKeyword);

// The characters of a text as GameEntry::characterMask counts them; blanks do not count.
quint64 characterMaskOf(const QString& text);

// The whole-name initialisms of a name; with a partial list, also appends the
// initialisms that start at a later word.
QStringList buildInitialisms(const QString& name, QStringList* partial = nullptr);

// One initialism of the tokens from the start index; a Roman numeral after
// the first token taken is spelled as its number or kept, by the flag.
QString initialismVariants(const QStringList& tokens, qsizetype start, bool romanAsNumber);

// 2 to 16 for "ii" to "xvi"; 0 for any other token ("i" included).
int romanNumeralValue(const QString& token);

// Normalised game name -> its search keywords, normalised.
const QHash<QString, QStringList>& gameKeywordTable();
