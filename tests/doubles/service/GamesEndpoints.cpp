#include "GamesEndpoints.h"

#include "CoverEndpoints.h"
#include "RecordedRequest.h"
#include "ServiceStandIn.h"

#include <QJsonDocument>

namespace {

const QString GamesPath = QStringLiteral("/api/games");

// The reply is still a valid JSON array, so a client gets past parsing and has to check each
// entry. The last one pairs a usable name with an id far beyond any integer type.
QJsonArray wrongTypes()
{
    return QJsonArray{
        42,
        QStringLiteral("Valorant"),
        QJsonValue::Null,
        QJsonArray{1, 2},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("7")}, {QStringLiteral("name"), 12345}},
        QJsonObject{{QStringLiteral("id"), 1.5}, {QStringLiteral("name"), QJsonObject{}},
                    {QStringLiteral("cover_url"), 3}},
        QJsonObject{{QStringLiteral("id"), 1e300}, {QStringLiteral("name"), QStringLiteral("Odd Id Game")},
                    {QStringLiteral("cover_url"), QJsonArray{}}},
    };
}

} // namespace

GamesEndpoints::GamesEndpoints(ServiceStandIn &standIn)
    : QObject(&standIn)
    , m_standIn(standIn)
    , m_games(sampleGames())
{
}

GamesEndpoints *GamesEndpoints::install(ServiceStandIn &standIn)
{
    auto *endpoints = new GamesEndpoints(standIn);
    standIn.setDefaultHandler("GET", GamesPath,
                              [endpoints](const RecordedRequest &request) { return endpoints->answer(request); });
    CoverEndpoints::install(standIn);
    return endpoints;
}

QJsonObject GamesEndpoints::game(int id, const QString &name, const QString &coverUrl)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("cover_url"), coverUrl}};
}

// Every address of the list is a cover the stand-in serves; the games the
// build drew no cover for come without one.
QJsonArray GamesEndpoints::sampleGames()
{
    return QJsonArray{
        game(1, QStringLiteral("Valorant"), CoverEndpoints::coverPath(QStringLiteral("valorant"))),
        game(2, QStringLiteral("Counter-Strike 2"), CoverEndpoints::coverPath(QStringLiteral("cs2"))),
        game(3, QStringLiteral("Grand Theft Auto V"), CoverEndpoints::coverPath(QStringLiteral("gta-v-fivem"))),
        game(4, QStringLiteral("Minecraft")),
        game(5, QStringLiteral("Escape from Tarkov")),
    };
}

// Ids run from 100001, clear of the sample ids 1 to 5: a count of 2 gives 100001 and 100002. Zero
// or less gives an empty list. The addresses lie outside /media/covers/, so the cover endpoint
// does not answer them.
QJsonArray GamesEndpoints::manyGames(int count)
{
    QJsonArray games;
    for (int i = 1; i <= count; ++i)
        games.append(game(100000 + i, QStringLiteral("Service Game %1").arg(i), QStringLiteral("/media/g%1.jpg").arg(i)));
    return games;
}

ScriptedReply GamesEndpoints::faultReply(Fault fault)
{
    switch (fault) {
    case Fault::ServerError:
        return ScriptedReply::error(500, QStringLiteral("internal"));
    case Fault::EmptyList:
        // Wrapped in a document so that the body is the array itself, with no object around it.
        return ScriptedReply::json(200, QJsonDocument(QJsonArray()));
    case Fault::NotAList:
        return ScriptedReply::json(200, QJsonObject{{QStringLiteral("games"), sampleGames()}});
    case Fault::NotJson:
        // Cut off inside the first entry but still labelled as JSON, so only parsing shows the
        // damage.
        return ScriptedReply::raw(200, "[{\"id\": 1, \"name\": ", "application/json");
    case Fault::WrongTypes:
        return ScriptedReply::json(200, QJsonDocument(wrongTypes()));
    case Fault::NeverAnswer:
        return ScriptedReply::neverAnswer();
    }
    // Reached only by a value outside the enumerators, as each of them returns in the switch.
    return ScriptedReply::error(500, QStringLiteral("internal"));
}

void GamesEndpoints::setGames(const QJsonArray &games)
{
    m_games = games;
}

QJsonArray GamesEndpoints::games() const
{
    return m_games;
}

// The reply is built now, not when the request arrives; NotAList therefore carries the sample
// games even if setGames() put others in place.
void GamesEndpoints::failNext(Fault fault)
{
    m_standIn.script("GET", GamesPath, faultReply(fault), ServiceStandIn::Repeat::Once);
}

ScriptedReply GamesEndpoints::answer(const RecordedRequest &request) const
{
    Q_UNUSED(request)
    return ScriptedReply::json(200, QJsonDocument(m_games));
}
