#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One catalogue row: a game or application from the featured list, the
// catalogue file or the service, with every other entry that names the same
// game merged into it.
struct GameEntry {
    int id = 0; // the service's game id; 0 when the service never named this game
    QString name; // as the first source that created the row spelled it; plain text
    QString cover;
    QString hero;
    QString slug; // featured rows only: the cover's base name
    bool hasProfile = false;
    bool featured = false;
    bool isApp = false;
    int appId = 0; // first Steam application id seen for the row
    QList<int> appIds; // every distinct Steam id merged in, in arrival order

    // Search keys, prepared once when the row is made and never shown.
    QString normalizedName;
    QStringList tokens;
    QStringList initialisms;
    QStringList partialInitialisms;
    QStringList keywords;
    // Every character of the keys above, one bit per letter, digit or group
    // of other characters: a query holding a character the row lacks cannot
    // match it, which settles most rows without reading their keys.
    quint64 characterMask = 0;
};
