#pragma once

#include "ScriptedReply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class RecordedRequest;
class ServiceStandIn;

// The service's game list: GET /api/games answers a bare JSON array of
// {"id", "name", "cover_url"}, where "cover_url" is an absolute or a
// relative address, or empty. Like the service it asks for no sign-in.
// Installing it also serves the drawn covers (CoverEndpoints) that the
// sample list's addresses name.
// The list starts with sampleGames(); tests set their own, or make the next
// request fail in one of the ways the catalogue has to survive.
class GamesEndpoints : public QObject
{
    Q_OBJECT

public:
    enum class Fault {
        ServerError, // 500 {"error": "internal"}
        EmptyList, // 200 []
        NotAList, // 200 with an object where the list belongs
        NotJson, // 200 with a body that is no JSON
        WrongTypes, // 200 with a list whose members and fields have the wrong types
        NeverAnswer, // the client's own time-out ends the wait
    };

    // Registers the endpoint as a default handler of the stand-in, which owns
    // the returned object.
    static GamesEndpoints *install(ServiceStandIn &standIn);

    static QJsonObject game(int id, const QString &name, const QString &coverUrl = {});
    static QJsonArray sampleGames();
    // `count` distinct games, for the size a reply can reach.
    static QJsonArray manyGames(int count);
    static ScriptedReply faultReply(Fault fault);

    void setGames(const QJsonArray &games);
    QJsonArray games() const;
    // Only the next request to the list gets the fault.
    void failNext(Fault fault);

private:
    explicit GamesEndpoints(ServiceStandIn &standIn);

    ScriptedReply answer(const RecordedRequest &request) const;

    ServiceStandIn &m_standIn;
    QJsonArray m_games;
};
