#pragma once

#include <QString>

class RecordedRequest;
class ScriptedReply;
class ServiceStandIn;

// The pictures behind the game list's "cover_url": GET /media/covers/<slug>.jpg
// answers the cover that the build drew for that featured game, as
// image/jpeg, and 404 {"error": "not_found"} for any other name. Only a
// slug's own picture can be reached: the name is checked before it is looked
// up among the build's resources.
class CoverEndpoints
{
public:
    // Registers the endpoint as a default handler of the stand-in.
    static void install(ServiceStandIn &standIn);

    // The address, relative to the stand-in, of a slug's drawn cover.
    static QString coverPath(const QString &slug);

    static ScriptedReply answer(const RecordedRequest &request);
};
