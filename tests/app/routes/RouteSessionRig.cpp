/*
 * Builds the session's controllers as members, joins them by signals in the constructor, and
 * leaves loading and scanning to start(). A running game found by the detector is passed to the
 * session, whose change of game then reaches the route choice. connectToChosen() looks the chosen
 * id up in the relay list, so it needs the list that start() asks for.
 */
#include "RouteSessionRig.h"

#include <QVariantMap>

RouteSessionRig::RouteSessionRig(CaptureSettings settings, const QString& token, QObject* parent)
    : QObject(parent)
    , capture(std::move(settings), nullptr)
{
    api.setToken(token);
    conn.setDependencies(&config, &routes);
    // The signal below tells of later changes, so the game already selected is copied once here.
    choice.setGame(conn.gameName());
    connect(&conn, &ConnectionController::gameChanged, &choice, [this] { choice.setGame(conn.gameName()); });
    conn.setDetector(&detector);
    connect(&detector, &GameDetector::scanned, &conn, &ConnectionController::watchGameRunning);
    connect(&conn, &ConnectionController::sessionEnded, &history, &HistoryModel::reload);
    connect(&conn, &ConnectionController::sessionRecorded, &history, &HistoryModel::reload);
    connect(&detector, &GameDetector::runningGameChanged, &conn, [this] {
        // An empty name leaves the earlier selection standing.
        if (!detector.runningGame().isEmpty() && !conn.isConnected())
            conn.selectGame(detector.runningGame());
    });
}

RouteSessionRig::~RouteSessionRig()
{
    // As at quitting: nothing may start once the session is being torn down.
    conn.disconnect();
    capture.stop();
}

void RouteSessionRig::start(int scanMs)
{
    routes.reload();
    history.reload();
    detector.start(scanMs);
}

bool RouteSessionRig::connectToChosen()
{
    const QVariantMap route = routes.byId(choice.selectedId());
    if (route.isEmpty())
        return false;
    const QString label = routes.routeLabel(choice.selectedId());
    conn.connectTo(choice.selectedId(), label, route.value(QStringLiteral("host")).toString(),
                   route.value(QStringLiteral("udpPort")).toInt());
    return true;
}
