#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>

class RecordedRequest;
class ScriptedReply;
class ServiceStandIn;

// The service's inbox of games users miss: POST /api/games/suggestions takes
// {"name", "search", "note"} from a signed-in user (401 without a bearer
// token), keeps the body as sent and answers {"ok": true}. A body that is no
// JSON object, or whose "name" is not a text of at least two characters,
// gets 400 {"error": "invalid_suggestion"}. The service sets no upper limit,
// so neither does this.
class SuggestionEndpoints : public QObject {
    Q_OBJECT

public:
    enum class Fault {
        ErrorWithText, // 503 {"error": "suggestions_closed"}
        ErrorWithoutText, // 500 with an empty body
        NeverAnswer, // the client's own time-out ends the wait
    };

    // Registers the endpoint as a default handler of the stand-in, which owns
    // the returned object.
    static SuggestionEndpoints* install(ServiceStandIn& standIn);

    static ScriptedReply faultReply(Fault fault);

    // The accepted bodies, oldest first.
    QList<QJsonObject> suggestions() const { return m_suggestions; }
    // Only the next suggestion gets the fault, and it is not kept.
    void failNext(Fault fault);

private:
    explicit SuggestionEndpoints(ServiceStandIn& standIn);

    ScriptedReply accept(const RecordedRequest& request);

    ServiceStandIn& m_standIn;
    QList<QJsonObject> m_suggestions;
};
