/*
 * Answers cover requests from the pictures built into the program, letting a name through to the
 * resource lookup only when it has the form of a slug plus ".jpg".
 */
#include "CoverEndpoints.h"

#include "RecordedRequest.h"
#include "ScriptedReply.h"
#include "ServiceStandIn.h"
#include "artwork/GameAssets.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString CoversFolder = QStringLiteral("/media/covers/");

// A slug is lower-case words joined by single hyphens, as the featured list
// spells them; anything else never reaches the resource lookup.
bool isCoverName(const QString &name)
{
    // "gta-v-fivem.jpg" matches; "CS2.jpg", "a--b.jpg" and names with a further slash do not.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*\\.jpg$"));
    return pattern.match(name).hasMatch();
}

} // namespace

void CoverEndpoints::install(ServiceStandIn &standIn)
{
    // The covers must be registered as resources before the first request, or answer() could not
    // open them.
    GameAssets::ensureRegistered();
    standIn.setDefaultHandler("GET", CoversFolder + QLatin1Char('*'), &CoverEndpoints::answer);
}

QString CoverEndpoints::coverPath(const QString &slug)
{
    return CoversFolder + slug + QStringLiteral(".jpg");
}

ScriptedReply CoverEndpoints::answer(const RecordedRequest &request)
{
    const QString name = request.path().mid(CoversFolder.size());
    if (!isCoverName(name))
        return ScriptedReply::error(404, QStringLiteral("not_found"));
    // A well-formed name without a picture fails at open() and gets the same 404 as a malformed
    // one.
    QFile cover(QStringLiteral(":/qt/qml/Quorvel/assets/covers/") + name);
    if (!cover.open(QIODevice::ReadOnly))
        return ScriptedReply::error(404, QStringLiteral("not_found"));
    return ScriptedReply::raw(200, cover.readAll(), "image/jpeg");
}
