#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Where the installed Steam applications live, read from the Steam client's own
// files: the library list (libraryfolders.vdf) and one manifest per application
// (appmanifest_<id>.acf), both in Valve's KeyValues text form.
//
// Every function is pure apart from reading files and settings, keeps no state
// and may run on any thread; the detector runs the scan on the thread pool.

// Steam application id → install folder in the path normal form, ending in "\".
using SteamFolders = QMap<int, QString>;

// The installed applications of the Steam found by steamInstallPath(); empty
// when there is no Steam. Never fails: unreadable, oversized or broken files
// add nothing.
SteamFolders steamGameFolders();
// The same for the Steam client folder `steam`.
SteamFolders steamGameFolders(const QString& steam);

// The folders below which Steam's usual Linux folders lie.
struct SteamHomes {
    QString home;     // ~/.steam/steam, and Flatpak's ~/.var/app/com.valvesoftware.Steam/.local/share/Steam
    QString dataHome; // <data home>/Steam (~/.local/share/Steam)
};

// This process's homes. A player's program looks where Steam itself and the
// rest of the program do, in the session's $HOME and $XDG_DATA_HOME (each
// when absolute, as platform::homeFolder and knownFolderPath read them). As
// root it keeps to `accountHome`, the user database's, and its .local/share:
// the environment of an elevated program belongs to whoever started it.
SteamHomes steamHomes(bool runsAsRoot, const QString& accountHome);

// The Steam client folder. Steam's own record of it comes first: "SteamPath" of
// the user's settings "Valve/Steam", then "InstallPath" of the machine-wide
// ones (the stand-ins for the two registry values, read as stored). Failing
// both, the first of the usual Linux folders of this process's homes
// (steamHomes) that holds "steamapps": ~/.steam/steam, <data home>/Steam and
// Flatpak's. Empty when none.
QString steamInstallPath();
// The same with the usual folders looked for below `homes`; a home that is
// not an absolute path is not looked in.
QString steamInstallPath(const SteamHomes& homes);

// The library folders named in a libraryfolders.vdf content, in order, escaped
// backslashes undone, duplicates (ignoring case) and empty paths left out.
QStringList steamLibraryPaths(const QByteArray& content);

// Reads "appid" and "installdir" of one application manifest. False, and the
// outputs untouched, when either is missing, the id is not above 0, or the
// folder name is empty, ".", ".." or holds a separator (it must stay inside
// the library's "common" folder).
bool parseAppManifest(const QByteArray& content, int& appId, QString& installDir);

// Valve's files write a backslash as two; nothing else is escaped.
QString unescapeVdf(const QString& text);

// The one form in which process image paths and Steam folders are compared:
// "\" as the only separator, lower case, runs of separators collapsed. It is a
// key for comparison, not a path to open.
QString normalizePath(const QString& path);
