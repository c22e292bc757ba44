// quorvel-artwork: draws the featured covers and scales the country flags
// into a folder at build time, and writes the resource list that compiles
// them, with the games catalogue file, into the program.
//
//   quorvel-artwork OUT_FOLDER FLAG_FOLDER [CATALOGUE_FILE]
//
// Writes OUT_FOLDER/assets/covers/<slug>.jpg, OUT_FOLDER/assets/flags/<code>.png
// and OUT_FOLDER/game_assets.qrc. Exits with 1 when an image cannot be made,
// 2 on bad usage.

#include "artwork/CoverPainter.h"
#include "artwork/FlagImages.h"
#include "games/Countries.h"
#include "games/FeaturedGames.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// On Qt's scale of 0 to 100, where a higher value means a larger file with less loss.
constexpr int CoverQuality = 88;

// Stops at the first cover that cannot be written. A path joins `entries` only once its file is
// saved, so the list names no cover that failed.
bool drawCovers(const QDir& out, QStringList& entries, QTextStream& err)
{
    const CoverPainter painter;
    // The result is not looked at: if the folder is missing, the first save below fails and
    // reports it.
    out.mkpath(QStringLiteral("assets/covers"));
    for (const FeaturedGame& game : featuredGames()) {
        // Relative to the output folder, because the same text serves as the file's path and as
        // its entry in the resource list, which lies in that folder.
        const QString relative = QStringLiteral("assets/covers/%1.jpg").arg(QString::fromUtf8(game.slug));
        const QImage cover = painter.paint(QString::fromUtf8(game.slug));
        if (!cover.save(out.filePath(relative), "JPG", CoverQuality)) {
            err << "cannot write " << out.filePath(relative) << Qt::endl;
            return false;
        }
        entries << relative;
    }
    return true;
}

bool scaleFlags(const QDir& out, const QString& flagFolder, QStringList& entries, QTextStream& err)
{
    const FlagImages flags(flagFolder);
    out.mkpath(QStringLiteral("assets/flags"));
    QStringList codes = countryCodes().values();
    // Sorting fixes the order of the resource list, and which missing flag is reported first,
    // whatever order the container gives.
    std::sort(codes.begin(), codes.end());
    for (const QString& code : codes) {
        const QString relative = QStringLiteral("assets/flags/%1.png").arg(code);
        const QImage flag = flags.flagFor(code);
        // Every code in the country table needs a flag: one without stops the run instead of
        // leaving a gap for the program to find later.
        if (flag.isNull()) {
            err << "no flag for " << code << " in " << flagFolder << Qt::endl;
            return false;
        }
        if (!flag.save(out.filePath(relative), "PNG")) {
            err << "cannot write " << out.filePath(relative) << Qt::endl;
            return false;
        }
        entries << relative;
    }
    return true;
}

// Entries keep their relative path below the prefix, so "assets/flags/pt.png" becomes
// ":/qt/qml/Quorvel/assets/flags/pt.png" in the program.
QByteArray resourceList(const QStringList& entries, const QString& catalogue)
{
    QByteArray qrc = "<RCC>\n  <qresource prefix=\"/qt/qml/Quorvel\">\n";
    for (const QString& entry : entries)
        qrc += "    <file>" + entry.toUtf8() + "</file>\n";
    if (!catalogue.isEmpty()) {
        // Paths in a resource list are resolved against the list's own folder, so one given
        // relative to the working folder must be made absolute. The alias gives it a fixed name
        // wherever the file lies, and escaping keeps a "&" in the path from breaking the XML.
        const QString path = QFileInfo(catalogue).absoluteFilePath().toHtmlEscaped();
        qrc += "    <file alias=\"assets/games-catalog.json\">" + path.toUtf8() + "</file>\n";
    }
    qrc += "  </qresource>\n</RCC>\n";
    return qrc;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed or
    // short write leaves an earlier list as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable has to be set before this line.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // The program's own name counts as the first argument, hence 3 or 4 for two or three real
    // ones.
    if (args.size() < 3 || args.size() > 4) {
        err << "usage: quorvel-artwork OUT_FOLDER FLAG_FOLDER [CATALOGUE_FILE]" << Qt::endl;
        return ExitUsage;
    }
    const QDir out(args.at(1));
    const QString catalogue = args.size() > 3 ? args.at(3) : QString();
    QStringList entries;
    // The steps run in this order and the first failure ends the chain. The resource list is
    // written only after all images exist, since it is built from the paths they added.
    if (!QDir().mkpath(out.path()) || !drawCovers(out, entries, err) || !scaleFlags(out, args.at(2), entries, err))
        return ExitFailed;
    if (!writeFile(out.filePath(QStringLiteral("game_assets.qrc")), resourceList(entries, catalogue))) {
        err << "cannot write the resource list" << Qt::endl;
        return ExitFailed;
    }
    return 0;
}
