#pragma once

#include "relays/RouteTiming.h"

#include <QList>

#include <cstdint>

// Which relay is best, in which order relays are listed, and when to prefer
// direct play or another route. Every controller decides by these, so that
// all of them break ties the same way.
//
// A list ranks by total (ping + leg) as soon as one relay has both; relays
// without a total then fall behind. Until then it ranks by ping alone.

// ping + leg when both are known; -1 otherwise.
std::int32_t routeTotalMs(const RouteTiming& timing);

bool hasAnyTotal(const QList<RouteTiming>& timings);

// The ranking value: the total when the list uses totals, else the ping, as
// it is (so a pending ping still reads as pending).
std::int32_t routeShownMs(const RouteTiming& timing, bool useTotals);

// The id with the smallest known ranking value, the earlier one on a tie;
// -1 when no ranking value is known.
std::int32_t bestRouteId(const QList<RouteTiming>& timings);

// The route the current choice stands for: the manual one while it is in the
// list, else the best, else the first; -1 for an empty list.
std::int32_t selectRouteId(const QList<RouteTiming>& timings, bool automatic, std::int32_t manualId);

// Every id: known ranking values ascending; then, when totals are in use,
// relays with a ping but no total, by ping; then the rest in list order.
// Equal keys keep their list order.
QList<std::int32_t> rankRoutes(const QList<RouteTiming>& timings);

// Another route clearly better than the current one (by 25 ms, or any amount
// when the current total is not known) that direct play does not match within
// 3 ms; -1 when there is none.
std::int32_t suggestedRouteId(const QList<RouteTiming>& timings, std::int32_t currentId, std::int32_t currentTotalMs,
                              std::int32_t directMs);

// Direct play wins: both known and direct below the route's total plus the margin.
bool preferDirect(std::int32_t routeTotalMs, std::int32_t directMs, std::int32_t marginMs);

// The route is worse than direct by more than 25 ms and by more than a
// quarter of the direct ping; false unless both are known.
bool isRouteSlowerThanDirect(std::int32_t routeMs, std::int32_t directMs);

// How much lower the total of toId is than that of fromId; 0 when it is not
// lower, when either total is unknown or the ids are the same.
std::int32_t routeGainMs(const QList<RouteTiming>& timings, std::int32_t fromId, std::int32_t toId);

// An automatic choice may be made now: always for a manual choice or at most
// one relay; as soon as a total exists; once minWaitMs has passed with some
// ping; at maxWaitMs whatever has arrived.
bool routeChoiceReady(const QList<RouteTiming>& timings, bool automatic, std::int64_t waitedMs, std::int64_t minWaitMs,
                      std::int64_t maxWaitMs);
