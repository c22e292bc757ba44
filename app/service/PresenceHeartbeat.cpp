/*
 * Builds one JSON record of what the program is doing and posts it to the service, asking the
 * context's providers at the moment of the call.
 */
#include "service/PresenceHeartbeat.h"

#include "service/ApiClient.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace {

const QString PresencePath = QStringLiteral("/api/presence");

template<typename Value>
Value ask(const std::function<Value()>& provider)
{
    // Calling an empty std::function throws, so an unset provider yields the type's default
    // instead: false, an empty text or an empty optional.
    return provider ? provider() : Value();
}

QJsonObject presenceRecord(const PresenceContext& context, const QString& state)
{
    // Asked once, so that state, game, label and ping all describe the same route.
    const std::optional<PresenceRoute> route = ask(context.activeRoute);
    const QString routeState = route ? QStringLiteral("connected") : QStringLiteral("idle");
    return QJsonObject{
        {QStringLiteral("state"), state.isEmpty() ? routeState : state},
        {QStringLiteral("game"), route ? route->game : ask(context.runningGame)},
        {QStringLiteral("route"), route ? route->label : QString()},
        {QStringLiteral("pingMs"), route ? route->averagePingMs : 0},
        {QStringLiteral("version"), QCoreApplication::applicationVersion()},
    };
}

} // namespace

void presenceHeartbeat(const PresenceContext& context, const QString& state)
{
    if (context.api == nullptr || !ask(context.isSignedIn))
        return;
    if (state.isEmpty() && ask(context.isQuitting))
        return;
    context.api->post(PresencePath, presenceRecord(context, state), [](const ApiResponse&) {});
}
