#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// One row of the catalogue file that ships with the program.
struct CatalogueFileRow {
    QString name;
    QString cover;
    QString hero;
    int appId = 0; // Steam application id; 0 when missing or not a whole number
};

using CatalogueFileRows = std::shared_ptr<const QList<CatalogueFileRow>>;

// The catalogue file: one JSON array of {"appid", "name", "cover", "hero"}.
// Read and parsed once per process on first use and kept for the rest of it;
// a missing, unreadable, corrupt or non-array file gives no rows.
//
// Any thread; the first reader of a path parses it, the others wait.
class CatalogueFile {
public:
    static QString resourcePath();

    static CatalogueFileRows rows(const QString& path);
    static QList<CatalogueFileRow> parse(const QByteArray& json);
};

// A JSON number that is a whole number within int's range; else 0.
int wholeNumberOrZero(double value);
