/*
 * Finds disposable files in five categories and measures or deletes them through
 * platform::CleanupTree. Roots says where to look: categories() turns it into a Layout, which
 * holds folder lists by position (0 temporary files, 1 browsers, 2 Discord, 3 shaders, 4 crash
 * reports) with a note beside each, narrows that when running as root, and labelled() makes the
 * list callers see. scanSizes() and cleanCategories() build this list anew on each call, so
 * folders are judged as they are on disk at that moment. The functions are static and share no
 * state; everything travels in arguments and results.
 */
#include "boost/PcCleaner.h"

#include "base/CurrentUser.h"
#include "base/KnownFolders.h"
#include "boost/CleanupTree.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Applies to the temporary files alone. The text labelled() shows for them spells out "24 h" by
// hand, so the two have to change together.
constexpr std::int32_t TempMinAgeHours = 24;

// Makes a path absolute and removes "..", doubled and trailing slashes. The home checks compare
// paths as text, so both sides must have gone through here first.
QString cleaned(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// The home folder or one above it (the root included).
bool isHomeOrAbove(const QString& path, const QString& home)
{
    // The root needs its own case: adding a slash to it below would give "//", which no cleaned
    // home starts with.
    if (path == QLatin1String("/"))
        return true;
    // An unknown home matches nothing but the root, so an empty home blocks no other folder.
    if (home.isEmpty())
        return false;
    const QString cleanHome = cleaned(home);
    // The slash is added so that only whole folder names match: for the home /home/ana, /home
    // counts as above it, but /home/an does not.
    return cleanHome == path || cleanHome.startsWith(path + QLatin1Char('/'));
}

// Turns a category's minimum age into the newest file time that still qualifies, in nanoseconds
// since the epoch. No value means no age limit. With 24 hours the cutoff lies 86,400,000 ms before
// now, and the result is that moment times 1,000,000.
std::optional<std::int64_t> newestAllowed(const PcCleaner::Category& category, const QDateTime& now)
{
    if (category.minAgeHours <= 0)
        return std::nullopt;
    // Widened to 64 bits before multiplying: in 32 bits, an age of 597 hours or more would
    // overflow once turned into milliseconds.
    const qint64 cutoffMs = now.toMSecsSinceEpoch() - qint64(category.minAgeHours) * 3600 * 1000;
    return std::int64_t(cutoffMs) * 1'000'000;
}

// Names only, not full paths. A folder that does not exist gives an empty list, so callers can
// loop over the result without checking first. Links are left out, so a linked profile is not
// entered.
QStringList subFolders(const QString& path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
}

} // namespace

PcCleaner::Roots PcCleaner::systemRoots()
{
    // The files' owner is the real user, while root is decided by the effective one. If the
    // account cannot be read its home stays empty, and as root keepHomeFoldersOnly() then drops
    // every folder.
    const auto user = platform::currentUser();
    return environmentRoots(::getuid(), ::geteuid() == 0, user ? QString::fromStdString(user->home) : QString());
}

PcCleaner::Roots PcCleaner::environmentRoots(uint owner, bool runsAsRoot, const QString& accountHome)
{
    Roots roots;
    roots.owner = owner;
    roots.runsAsRoot = runsAsRoot;
    roots.home = runsAsRoot ? accountHome : QString::fromStdString(platform::homeFolder());
    // Kept only when it differs, as when $HOME is /srv/x and the account's home is /home/ana.
    // homeLayout() then checks the temporary folder against both. As root the two are equal, so
    // this stays empty.
    if (roots.home != accountHome)
        roots.accountHome = accountHome;
    roots.cacheFolder = QString::fromStdString(platform::knownFolderPath(platform::KnownFolder::Cache));
    roots.configFolder = QString::fromStdString(platform::knownFolderPath(platform::KnownFolder::Config));
    const QString tmp = qEnvironmentVariable("TMPDIR");
    roots.tempFolder = tmp.isEmpty() ? QStringLiteral("/tmp") : tmp;
    return roots;
}

QString PcCleaner::envPath(const QHash<QString, QString>& overrides, const QString& name)
{
    // Once there are overrides the real environment is not consulted: a name missing from them
    // gives an empty path, which callers take as a folder to leave out.
    if (!overrides.isEmpty())
        return overrides.value(name);
    return QDir::fromNativeSeparators(qEnvironmentVariable(name.toLocal8Bit().constData()));
}

// The gate for the folders the layouts collect: a candidate may be missing, so callers offer every
// known place and let this sort them out. What is stored is the cleaned path, which
// keepHomeFoldersOnly() relies on when it compares prefixes.
void PcCleaner::addFolder(QStringList& folders, const QString& path, const QString& home)
{
    if (path.isEmpty())
        return;
    const QString clean = cleaned(path);
    if (isHomeOrAbove(clean, home) || !platform::CleanupTree::isFolder(clean.toStdString()))
        return;
    folders.append(clean);
}

void PcCleaner::addChromiumCaches(QStringList& folders, const QString& userDataPath, const QString& home)
{
    // Checked here as well as in addFolder(), which looks only at the last folder of the path it
    // is given and not at this one above it.
    if (!platform::CleanupTree::isFolder(userDataPath.toStdString()))
        return;
    for (const QString& profile : subFolders(userDataPath)) {
        // Only folders named like browser profiles are searched. The space after "Profile"
        // matters: "Profile 1" passes, "Profiles" does not.
        if (profile != QLatin1String("Default") && !profile.startsWith(QLatin1String("Profile "))
            && profile != QLatin1String("Guest Profile"))
            continue;
        for (const char* cache : {"Cache", "Code Cache", "GPUCache"})
            addFolder(folders, userDataPath + QLatin1Char('/') + profile + QLatin1Char('/') + QLatin1String(cache), home);
    }
    // These caches lie beside the profiles and are shared by them, so they are added once per
    // browser.
    for (const char* cache : {"ShaderCache", "GrShaderCache", "GraphiteDawnCache"})
        addFolder(folders, userDataPath + QLatin1Char('/') + QLatin1String(cache), home);
}

QList<PcCleaner::Category> PcCleaner::categories(const Roots& roots)
{
    // Having any override at all selects the Windows layout; labels and keys are the same for
    // both.
    const bool windows = !roots.overrides.isEmpty();
    Layout layout = windows ? windowsLayout(roots) : homeLayout(roots);
    // The folders must be narrowed before labelled() runs, since it copies both the folder lists
    // and the notes written here.
    if (roots.runsAsRoot) {
        const QString profile = envPath(roots.overrides, QStringLiteral("USERPROFILE"));
        keepHomeFoldersOnly(layout, windows && roots.home.isEmpty() ? profile : roots.home);
    }
    return labelled(layout, roots);
}

// The temporary folder is left out whole when it holds a home, the one the
// program uses or the account's; the category says so rather than measuring
// 0 without a word.
void PcCleaner::noteTempHoldingHome(Layout& layout, const QString& temp, const QStringList& homes)
{
    if (temp.isEmpty())
        return;
    for (const QString& home : homes) {
        // Tested on the path itself and not on the folder list, since addFolder() may already have
        // refused the folder and the reason must still be shown. It also catches the account's
        // home, which addFolder() was not given.
        if (isHomeOrAbove(cleaned(temp), home)) {
            layout.folders[0].clear();
            layout.notes[0] = tr("Fora: sua pasta pessoal está dentro da temporária");
        }
    }
}

// Keeps the folders strictly below home and drops the rest from each category; with an empty home
// nothing is kept.
void PcCleaner::keepHomeFoldersOnly(Layout& layout, const QString& home)
{
    // The closing slash keeps neighbours out: with /root as home, /root/.cache/x stays and
    // /rooted/x goes.
    const QString inside = cleaned(home) + QLatin1Char('/');
    for (qsizetype i = 0; i < layout.folders.size(); ++i) {
        const qsizetype removed = layout.folders[i].removeIf(
            [&](const QString& folder) { return home.isEmpty() || !folder.startsWith(inside); });
        // Noted when even one folder goes, though others of the category may stay. A category that
        // lost nothing here keeps its earlier note, such as the one about a temporary folder
        // holding the home.
        if (removed > 0)
            layout.notes[i] = tr("Fora como root: não está na sua pasta pessoal");
    }
}

// Builds the layout from the four override variables. Each group is skipped when its variable is
// empty, because the joined path would otherwise start at the root, as in "/CrashDumps".
PcCleaner::Layout PcCleaner::windowsLayout(const Roots& roots)
{
    const QString local = envPath(roots.overrides, QStringLiteral("LOCALAPPDATA"));
    const QString roaming = envPath(roots.overrides, QStringLiteral("APPDATA"));
    const QString temp = envPath(roots.overrides, QStringLiteral("TEMP"));
    const QString profile = envPath(roots.overrides, QStringLiteral("USERPROFILE"));
    const QString home = roots.home.isEmpty() ? profile : roots.home;
    Layout layout;
    layout.tempFolder = temp;
    QList<QStringList>& folders = layout.folders;
    addFolder(folders[0], temp, home);
    // Has to follow addFolder(), as it empties the list that call may have filled.
    noteTempHoldingHome(layout, temp, {home});
    if (!local.isEmpty()) {
        for (const char* browser : {"/Google/Chrome/User Data", "/Microsoft/Edge/User Data",
                 "/BraveSoftware/Brave-Browser/User Data", "/Vivaldi/User Data"})
            addChromiumCaches(folders[1], local + QLatin1String(browser), home);
        for (const char* opera : {"Opera Stable", "Opera GX Stable"}) {
            const QString base = local + QLatin1String("/Opera Software/") + QLatin1String(opera);
            addFolder(folders[1], base + QLatin1String("/Cache"), home);
            addFolder(folders[1], base + QLatin1String("/Default/Cache"), home);
        }
        const QString firefox = local + QLatin1String("/Mozilla/Firefox/Profiles");
        // Profile folders here have arbitrary names, so each one is offered and addFolder() keeps
        // those that have a cache2 folder.
        for (const QString& name : subFolders(firefox))
            addFolder(folders[1], firefox + QLatin1Char('/') + name + QLatin1String("/cache2"), home);
        for (const char* shader : {"D3DSCache", "NVIDIA/DXCache", "NVIDIA/GLCache", "AMD/DxCache", "AMD/DxcCache",
                 "AMD/GLCache", "AMD/VkCache"})
            addFolder(folders[3], local + QLatin1Char('/') + QLatin1String(shader), home);
    }
    if (!roaming.isEmpty()) {
        for (const char* client : {"discord", "discordptb", "discordcanary"}) {
            for (const char* cache : {"Cache", "Code Cache", "GPUCache"})
                addFolder(folders[2], roaming + QLatin1Char('/') + QLatin1String(client) + QLatin1Char('/') + QLatin1String(cache), home);
        }
    }
    if (!profile.isEmpty()) {
        const QString lowFolder = profile + QLatin1String("/AppData/LocalLow");
        addFolder(folders[3], lowFolder + QLatin1String("/NVIDIA/PerDriverVersion/DXCache"), home);
        addFolder(folders[3], lowFolder + QLatin1String("/Intel/ShaderCache"), home);
    }
    if (!local.isEmpty()) {
        addFolder(folders[4], local + QLatin1String("/CrashDumps"), home);
        addFolder(folders[4], local + QLatin1String("/Microsoft/Windows/WER/ReportArchive"), home);
    }
    return layout;
}

// Builds the layout from the home, cache and config folders. The positions in the folder lists
// must match those of windowsLayout() and the order in labelled().
PcCleaner::Layout PcCleaner::homeLayout(const Roots& roots)
{
    Layout layout;
    layout.tempFolder = roots.tempFolder;
    QList<QStringList>& folders = layout.folders;
    addFolder(folders[0], roots.tempFolder, roots.home);
    noteTempHoldingHome(layout, roots.tempFolder, {roots.home, roots.accountHome});
    // Without a home the fallbacks would become "/.cache" and "/.config", so only the temporary
    // folder and /var/crash are looked at.
    if (!roots.home.isEmpty()) {
        const QString cache = (roots.cacheFolder.isEmpty() ? roots.home + QLatin1String("/.cache") : roots.cacheFolder)
            + QLatin1Char('/');
        const QString config
            = (roots.configFolder.isEmpty() ? roots.home + QLatin1String("/.config") : roots.configFolder)
            + QLatin1Char('/');
        // A browser may keep part of its caches under the cache folder and part beside its
        // settings, so both places are offered; the missing one adds nothing.
        for (const char* browser : {"google-chrome", "chromium", "microsoft-edge", "BraveSoftware/Brave-Browser",
                 "vivaldi", "opera"}) {
            addChromiumCaches(folders[1], cache + QLatin1String(browser), roots.home);
            addChromiumCaches(folders[1], config + QLatin1String(browser), roots.home);
        }
        const QString firefox = cache + QLatin1String("mozilla/firefox");
        for (const QString& name : subFolders(firefox))
            addFolder(folders[1], firefox + QLatin1Char('/') + name + QLatin1String("/cache2"), roots.home);
        for (const char* client : {"discord", "discordptb", "discordcanary"}) {
            for (const char* sub : {"Cache", "Code Cache", "GPUCache"})
                addFolder(folders[2], config + QLatin1String(client) + QLatin1Char('/') + QLatin1String(sub), roots.home);
        }
        for (const char* shader : {"mesa_shader_cache", "mesa_shader_cache_db", "nvidia/GLCache"})
            addFolder(folders[3], cache + QLatin1String(shader), roots.home);
        addFolder(folders[3], roots.home + QLatin1String("/.nv/GLCache"), roots.home);
    }
    // Lies outside any usual home, so as root keepHomeFoldersOnly() takes it out again. For other
    // users the owner given to CleanupTree picks out their own reports.
    addFolder(folders[4], QStringLiteral("/var/crash"), roots.home);
    return layout;
}

// Pairs the folder lists with keys and texts by position. The keys are what scanSizes() files its
// results under and what cleanCategories() is asked for.
QList<PcCleaner::Category> PcCleaner::labelled(const Layout& layout, const Roots& roots)
{
    const QList<QStringList>& folders = layout.folders;
    QList<Category> list{
        // The folder is shared: only the account's own files go. %1 is its path.
        {QStringLiteral("temp"), tr("Arquivos temporários"),
            tr("Seus arquivos em %1 com mais de 24 h").arg(QDir::cleanPath(layout.tempFolder)), folders[0],
            TempMinAgeHours, roots.owner},
        {QStringLiteral("browsers"), tr("Cache dos navegadores"), tr("Chrome, Edge, Brave, Opera, Vivaldi e Firefox"),
            folders[1], 0, roots.owner},
        {QStringLiteral("discord"), tr("Cache do Discord"), tr("Imagens e código guardados pelo Discord"), folders[2], 0,
            roots.owner},
        {QStringLiteral("shaders"), tr("Cache de shaders da GPU"),
            tr("Mesa e NVIDIA (o jogo refaz na próxima vez)"), folders[3], 0, roots.owner},
        {QStringLiteral("crashes"), tr("Relatórios de falha"), tr("Despejos de memória de programas que travaram"),
            folders[4], 0, roots.owner},
    };
    // A note replaces the description, so a category showing 0 bytes explains itself.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!layout.notes[i].isEmpty())
            list[i].detail = layout.notes[i];
    }
    return list;
}

// Adds up the category's folders. The same moment serves all of them, so the age limit does not
// drift during a long walk; a category without folders gives zeros.
PcCleaner::Usage PcCleaner::measure(const Category& category, const QDateTime& now)
{
    Usage usage;
    for (const QString& folder : category.folders) {
        const auto tree = platform::CleanupTree(folder.toStdString(), category.owner, newestAllowed(category, now)).measure();
        usage.bytes += tree.bytes;
        usage.files += tree.files;
    }
    return usage;
}

// Walks with the same owner and age limit as measure(), so both apply one rule to the same files.
// What could not be deleted is summed in failed, and the next folder is still tried.
PcCleaner::Result PcCleaner::clean(const Category& category, const QDateTime& now)
{
    Result result;
    for (const QString& folder : category.folders) {
        const auto tree = platform::CleanupTree(folder.toStdString(), category.owner, newestAllowed(category, now)).clean();
        result.bytes += tree.bytes;
        result.files += tree.files;
        result.failed += tree.failed;
    }
    return result;
}

PcCleaner::Sizes PcCleaner::scanSizes(const Roots& roots)
{
    Sizes sizes;
    // Every category gets an entry, even one whose folders were all left out.
    for (const Category& category : categories(roots))
        sizes.insert(category.key, measure(category, QDateTime::currentDateTime()));
    return sizes;
}

PcCleaner::Result PcCleaner::cleanCategories(const QSet<QString>& keys, const Roots& roots)
{
    Result total;
    // Returns before categories() touches the disk. Keys that match no category are ignored.
    if (keys.isEmpty())
        return total;
    for (const Category& category : categories(roots)) {
        if (!keys.contains(category.key))
            continue;
        const Result result = clean(category, QDateTime::currentDateTime());
        total.bytes += result.bytes;
        total.files += result.files;
        total.failed += result.failed;
    }
    return total;
}
