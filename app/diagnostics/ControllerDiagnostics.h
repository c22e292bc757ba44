#pragma once

#include "diagnostics/DiagnosticSnapshot.h"

class AutoConnect;
class ConnectionController;
class GameDetector;
class GameLink;
class RouteModel;

// The readers of a problem report's snapshot over the program's own
// controllers: the route session and the selected game, the running game's
// server, the detected game, the automatic route and the relay list, each
// read when a report is sent. The controllers must outlive the readers.
DiagnosticSources controllerDiagnosticSources(const ConnectionController& connection, const GameLink& link,
                                              const GameDetector& detector, const AutoConnect& autoConnect,
                                              const RouteModel& routes);
