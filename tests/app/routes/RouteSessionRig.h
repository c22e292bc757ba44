#pragma once

#include "ApiClient.h"
#include "AppConfig.h"
#include "CaptureController.h"
#include "ConnectionController.h"
#include "GameDetector.h"
#include "HistoryModel.h"
#include "RouteChoice.h"
#include "RouteModel.h"

#include <QObject>
#include <QString>

// The route session's controllers as the composition makes and wires them,
// without a window: the relay list, the history, sluicer's side, the session,
// the route choice and the game detector on the live process list, signed in
// with a bearer token. The service is whatever QUORVEL_API_URL names when
// the rig is made.
//
// Wired as the composition does: the choice follows the selected game, the
// session watches every detection scan, a detected game is selected while no
// route is on, and an ended session reloads the history.
class RouteSessionRig : public QObject {
    Q_OBJECT

public:
    RouteSessionRig(CaptureSettings settings, const QString& token, QObject* parent = nullptr);
    ~RouteSessionRig() override;

    // Loads the relay list and the history, and scans for the game every scanMs.
    void start(int scanMs);
    // Turns the route on to the relay the choice designates, with the label
    // and address the relay list gives it, as the panel does; false while
    // the choice designates none.
    bool connectToChosen();

    AppConfig config;
    ApiClient api{&config};
    RouteModel routes{&api};
    HistoryModel history{&api};
    CaptureController capture;
    ConnectionController conn{&api, &capture};
    RouteChoice choice{&routes, &config};
    GameDetector detector;
};
