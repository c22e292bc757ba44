#pragma once

#include "tickets/TunnelPath.h"
#include "tickets/TunnelRequest.h"

#include <QString>
#include <QStringList>

struct GameProfile;

// Every port but 53 and 443 (UDP), and but 53, 80 and 443 (TCP): what a game
// without a profile is captured on, by its folders, so that name lookups and
// the web stay direct.
inline constexpr char WideUdpRanges[] = "1-52,54-442,444-65535";
inline constexpr char WideTcpRanges[] = "1-52,54-79,81-442,444-65535";

// The game's side of a session's tunnel request: with a profile its ranges,
// executables and application flag; without one but with the game's install
// folders, those folders (strictly) on the wide ranges; with neither, no
// ranges at all. exit is the session's relay, its ticket left to the planner.
TunnelRequest sessionTunnelRequest(const GameProfile* profile, const QStringList& processDirs,
                                   bool reconnectGame, const TunnelPath& exit);

// Whether the request carries anything; without ranges the session runs on
// ping figures alone.
bool hasCaptureRanges(const TunnelRequest& request);

// The paths a session asks the planner for: the exit and up to two entry
// relays when multipath is on and the relay pings are known, else the exit.
int sessionPathCount(bool multipath, bool hasRelayList);
