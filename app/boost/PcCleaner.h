#pragma once

#include "boost/CleanupTree.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

// The five kinds of disposable files the boost page offers to clean, where
// they lie, how much they hold, and their careful deletion: only regular files
// the user owns, never through a link or across a mount point, never a file in
// use, never the category's own folders.
class PcCleaner {
    Q_DECLARE_TR_FUNCTIONS(PcCleaner)

public:
    struct Category {
        QString key;
        QString label;
        QString detail;
        QStringList folders; // absolute, cleaned, existing now
        std::int32_t minAgeHours = 0;
        uint owner = 0; // whose files qualify
    };

    using Usage = platform::CleanupTree::Usage;
    using Result = platform::CleanupTree::Result;

    // Where the folders come from. With overrides, the variables LOCALAPPDATA,
    // APPDATA, TEMP and USERPROFILE in them (the Windows layout); without, the
    // user's home, cache and config folders and temporary folder (the layout
    // here).
    struct Roots {
        QHash<QString, QString> overrides;
        QString home;         // never added, nor anything above it
        QString cacheFolder;  // empty: home + "/.cache"
        QString configFolder; // empty: home + "/.config"
        // The user database's home when it is not `home`: never added either.
        QString accountHome;
        QString tempFolder; // $TMPDIR, else the system's
        uint owner = 0;
        // Root may delete anything anywhere and owns what the system keeps in
        // shared folders, so as root only folders below its home are taken.
        bool runsAsRoot = false;
    };

    // This account's roots, no overrides: environmentRoots for this process's
    // user and its home in the user database.
    static Roots systemRoots();
    // The folders as the rest of the program finds them: $HOME, the XDG cache
    // and config homes (platform::knownFolderPath) and $TMPDIR. As root the
    // home is the account's, whatever $HOME says, and nothing outside it is
    // taken.
    static Roots environmentRoots(uint owner, bool runsAsRoot, const QString& accountHome);

    // A category whose folders are left out for a reason says it in its
    // detail line instead of its description.
    static QList<Category> categories(const Roots& roots);
    static Usage measure(const Category& category, const QDateTime& now);
    static Result clean(const Category& category, const QDateTime& now);

    // Task bodies for the thread pool: what each category holds, by key, and
    // the sum of the cleaned categories.
    using Sizes = QHash<QString, Usage>;
    static Sizes scanSizes(const Roots& roots);
    static Result cleanCategories(const QSet<QString>& keys, const Roots& roots);

    static QString envPath(const QHash<QString, QString>& overrides, const QString& name);
    // Appends path when it is an existing folder that is not a link and neither
    // "/" nor the home folder nor above it.
    static void addFolder(QStringList& folders, const QString& path, const QString& home);
    static void addChromiumCaches(QStringList& folders, const QString& userDataPath, const QString& home);

private:
    // Each category's folders, and the reason for any left out.
    struct Layout {
        QList<QStringList> folders = QList<QStringList>(5);
        QStringList notes = QStringList(5);
        // The temporary folder, as the temporary files' line names it.
        QString tempFolder;
    };

    static Layout windowsLayout(const Roots& roots);
    static Layout homeLayout(const Roots& roots);
    static void noteTempHoldingHome(Layout& layout, const QString& temp, const QStringList& homes);
    static void keepHomeFoldersOnly(Layout& layout, const QString& home);
    static QList<Category> labelled(const Layout& layout, const Roots& roots);
};
