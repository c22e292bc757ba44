/*
 * Validates and trims a suggestion, posts it to the service and reports the outcome under the
 * suggestion's number.
 */
#include "games/GameSuggestions.h"

#include "service/ApiClient.h"
#include "service/GuardedCallback.h"

#include <QJsonObject>

GameSuggestions::GameSuggestions(ApiClient* api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
}

int GameSuggestions::suggest(const QString& name, const QString& search, const QString& note)
{
    const QString game = name.trimmed();
    // The length is checked after trimming, so blanks don't count towards it.
    if (m_api == nullptr || game.size() < MinNameLength)
        return -1;
    QJsonObject body{{QStringLiteral("name"), game}};
    if (!search.trimmed().isEmpty())
        body.insert(QStringLiteral("search"), search.trimmed());
    if (!note.trimmed().isEmpty())
        body.insert(QStringLiteral("note"), note.trimmed());
    const int request = ++m_lastRequest;
    // The number is captured by value, so a reply keeps its own even after later suggestions have
    // raised the counter.
    m_api->post(QLatin1String(Path), body, guardedCallback(this, [this, request](const ApiResponse& response) {
                    emit answered(request, response.ok, response.ok ? QString() : response.error);
                }));
    return request;
}
