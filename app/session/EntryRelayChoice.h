#pragma once

#include "tickets/TunnelPath.h"

#include <QHash>
#include <QList>

// At most 2 entry relays in front of the exit.
inline constexpr int MaxEntryRelays = 2;

// The entry relays for a session of `requested` paths: the candidates that
// are neither the exit (by id, or by host and UDP port) nor unmeasured
// (pings holds no value of 0 or more for them), fastest first; equal pings
// keep the candidates' order. At most requested - 1 of them, and at most
// MaxEntryRelays.
QList<TunnelPath> pickEntryRelays(const QList<TunnelPath>& candidates, const TunnelPath& exit,
                                  const QHash<int, int>& pings, int requested);
