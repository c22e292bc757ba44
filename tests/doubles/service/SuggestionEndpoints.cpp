#include "SuggestionEndpoints.h"

#include "RecordedRequest.h"
#include "ScriptedReply.h"
#include "ServiceStandIn.h"

#include <QJsonDocument>

namespace {

const QString SuggestionsPath = QStringLiteral("/api/games/suggestions");
constexpr int MinNameLength = 2;

} // namespace

SuggestionEndpoints::SuggestionEndpoints(ServiceStandIn& standIn)
    : QObject(&standIn)
    , m_standIn(standIn)
{
}

SuggestionEndpoints* SuggestionEndpoints::install(ServiceStandIn& standIn)
{
    auto* endpoints = new SuggestionEndpoints(standIn);
    standIn.setDefaultHandler("POST", SuggestionsPath,
                              [endpoints](const RecordedRequest& request) { return endpoints->accept(request); });
    return endpoints;
}

ScriptedReply SuggestionEndpoints::faultReply(Fault fault)
{
    switch (fault) {
    case Fault::ErrorWithText:
        return ScriptedReply::error(503, QStringLiteral("suggestions_closed"));
    case Fault::ErrorWithoutText:
        return ScriptedReply::json(500, QJsonDocument());
    case Fault::NeverAnswer:
        return ScriptedReply::neverAnswer();
    }
    // Reached only by a value outside the enum.
    return ScriptedReply::error(500, QStringLiteral("internal"));
}

void SuggestionEndpoints::failNext(Fault fault)
{
    m_standIn.script("POST", SuggestionsPath, faultReply(fault), ServiceStandIn::Repeat::Once);
}

ScriptedReply SuggestionEndpoints::accept(const RecordedRequest& request)
{
    if (!request.hasBearerToken())
        return ScriptedReply::error(401, QStringLiteral("unauthorized"));
    const QJsonDocument body = request.json();
    const QJsonValue name = body.object().value(QStringLiteral("name"));
    // The length is taken after trimming: " a " counts as 1 and is refused, while " Go " counts as
    // 2 and is stored with its spaces.
    if (!body.isObject() || !name.isString() || name.toString().trimmed().size() < MinNameLength)
        return ScriptedReply::error(400, QStringLiteral("invalid_suggestion"));
    m_suggestions.append(body.object());
    return ScriptedReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}
