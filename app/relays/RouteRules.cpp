/*
 * Ranks relays and weighs them against direct play from lists of ping and leg times, keeping no
 * state between calls. hasAnyTotal fixes the ranking mode for a whole list, routeShownMs gives
 * each relay its value in that mode, and bestRouteId and rankRoutes order by that value.
 * selectRouteId puts the manual choice ahead of that result, while the switch advice and the gain
 * look at totals alone. A negative time means unmeasured, and sums are made in 64 bits so that
 * large inputs cannot overflow.
 */
#include "relays/RouteRules.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Direct play within this much of a better route makes switching pointless.
constexpr std::int64_t SwitchDirectMarginMs = 3;
// A route must beat the current one by this much before a switch is offered.
constexpr std::int64_t SwitchGainMs = 25;
// A route is slower than direct only past this much and a quarter of direct.
constexpr std::int64_t SlowerThanDirectMs = 25;
constexpr std::int64_t SlowerThanDirectQuarters = 4;

bool isKnown(std::int64_t ms)
{
    return ms >= 0;
}

// Ranking groups: known value first, then a ping without a total while the
// list uses totals, then everything else in list order.
enum class RankGroup { Known = 0, PingOnly = 1, Unknown = 2 };

// The group is compared before the value, so a bare ping is never weighed against a total.
struct RankKey {
    RankGroup group;
    std::int32_t value;
};

RankKey rankKey(const RouteTiming& timing, bool useTotals)
{
    const std::int32_t shown = routeShownMs(timing, useTotals);
    if (isKnown(shown))
        return {RankGroup::Known, shown};
    // Matters only with totals in use; otherwise the shown value is already the ping.
    if (useTotals && isKnown(timing.pingMs))
        return {RankGroup::PingOnly, timing.pingMs};
    // One shared value makes all unknown relays equal, which lets the stable sort keep their list
    // order.
    return {RankGroup::Unknown, 0};
}

std::int32_t totalOf(const QList<RouteTiming>& timings, std::int32_t routeId)
{
    const auto found = std::find_if(timings.cbegin(), timings.cend(),
                                    [routeId](const RouteTiming& t) { return t.routeId == routeId; });
    // An id missing from the list gives the same -1 as an unmeasured relay, so routeGainMs handles
    // both with one test.
    return found == timings.cend() ? -1 : routeTotalMs(*found);
}

bool containsRoute(const QList<RouteTiming>& timings, std::int32_t routeId)
{
    return std::any_of(timings.cbegin(), timings.cend(), [routeId](const RouteTiming& t) { return t.routeId == routeId; });
}

} // namespace

std::int32_t routeTotalMs(const RouteTiming& timing)
{
    if (!isKnown(timing.pingMs) || !isKnown(timing.legMs))
        return -1;
    const std::int64_t total = std::int64_t(timing.pingMs) + timing.legMs;
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

bool hasAnyTotal(const QList<RouteTiming>& timings)
{
    return std::any_of(timings.cbegin(), timings.cend(), [](const RouteTiming& t) { return isKnown(routeTotalMs(t)); });
}

std::int32_t routeShownMs(const RouteTiming& timing, bool useTotals)
{
    return useTotals ? routeTotalMs(timing) : timing.pingMs;
}

std::int32_t bestRouteId(const QList<RouteTiming>& timings)
{
    const bool useTotals = hasAnyTotal(timings);
    std::int32_t bestId = -1;
    std::int32_t bestValue = -1;
    for (const RouteTiming& timing : timings) {
        const std::int32_t value = routeShownMs(timing, useTotals);
        // The strict comparison keeps the earlier relay on a tie. The test of bestValue lets the
        // first known value in, since nothing known is below the initial -1.
        if (isKnown(value) && (!isKnown(bestValue) || value < bestValue)) {
            bestId = timing.routeId;
            bestValue = value;
        }
    }
    return bestId;
}

std::int32_t selectRouteId(const QList<RouteTiming>& timings, bool automatic, std::int32_t manualId)
{
    if (!automatic && containsRoute(timings, manualId))
        return manualId;
    const std::int32_t best = bestRouteId(timings);
    // With relays but no measurement yet, the first one is used so that there is still a route.
    if (best != -1 || timings.isEmpty())
        return best;
    return timings.first().routeId;
}

QList<std::int32_t> rankRoutes(const QList<RouteTiming>& timings)
{
    const bool useTotals = hasAnyTotal(timings);
    QList<RankKey> keys;
    keys.reserve(timings.size());
    for (const RouteTiming& timing : timings)
        keys.append(rankKey(timing, useTotals));

    // Sorts positions instead of ids, so that each one finds its key. For A (ping 10, no leg), B
    // (40 + 30), C (20 + 30) and D (nothing), the keys give C at 50, B at 70, then A, then D.
    QList<qsizetype> order(timings.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        if (keys[a].group != keys[b].group)
            return keys[a].group < keys[b].group;
        return keys[a].value < keys[b].value;
    });

    QList<std::int32_t> ids;
    ids.reserve(order.size());
    for (const qsizetype index : order)
        ids.append(timings[index].routeId);
    return ids;
}

std::int32_t suggestedRouteId(const QList<RouteTiming>& timings, std::int32_t currentId, std::int32_t currentTotalMs,
                              std::int32_t directMs)
{
    std::int32_t candidateId = -1;
    std::int32_t candidateTotal = -1;
    for (const RouteTiming& timing : timings) {
        const std::int32_t total = routeTotalMs(timing);
        // Relays without a total are passed over, however low their ping.
        if (timing.routeId != currentId && isKnown(total) && (!isKnown(candidateTotal) || total < candidateTotal)) {
            candidateId = timing.routeId;
            candidateTotal = total;
        }
    }
    if (candidateId == -1)
        return -1;
    // For a candidate at 80, direct play at 82 ends the suggestion and 83 does not.
    if (isKnown(directMs) && directMs < std::int64_t(candidateTotal) + SwitchDirectMarginMs)
        return -1;
    // For the same candidate, a current total of 104 stays and 105 allows the switch.
    if (isKnown(currentTotalMs) && currentTotalMs < std::int64_t(candidateTotal) + SwitchGainMs)
        return -1;
    return candidateId;
}

bool preferDirect(std::int32_t routeTotalMs, std::int32_t directMs, std::int32_t marginMs)
{
    // The parameter hides the function of the same name here. With a total of 80 and a margin of
    // 5, direct wins at 84 but not at 85.
    return isKnown(routeTotalMs) && isKnown(directMs) && directMs < std::int64_t(routeTotalMs) + marginMs;
}

bool isRouteSlowerThanDirect(std::int32_t routeMs, std::int32_t directMs)
{
    if (!isKnown(routeMs) || !isKnown(directMs))
        return false;
    // Both limits must be passed. With direct at 200, a route at 240 is 40 worse, but 40 * 4 = 160
    // is not above 200; at 251 it is 51 worse and 204 is.
    const std::int64_t worseBy = std::int64_t(routeMs) - directMs;
    // worseBy > directMs / 4, kept in whole numbers.
    return worseBy > SlowerThanDirectMs && worseBy * SlowerThanDirectQuarters > directMs;
}

std::int32_t routeGainMs(const QList<RouteTiming>& timings, std::int32_t fromId, std::int32_t toId)
{
    if (fromId == toId)
        return 0;
    const std::int32_t from = totalOf(timings, fromId);
    const std::int32_t to = totalOf(timings, toId);
    if (!isKnown(from) || !isKnown(to) || to >= from)
        return 0;
    return from - to;
}

bool routeChoiceReady(const QList<RouteTiming>& timings, bool automatic, std::int64_t waitedMs, std::int64_t minWaitMs,
                      std::int64_t maxWaitMs)
{
    if (!automatic || timings.size() <= 1 || hasAnyTotal(timings))
        return true;
    const bool anyPing =
        std::any_of(timings.cbegin(), timings.cend(), [](const RouteTiming& t) { return isKnown(t.pingMs); });
    if (anyPing && waitedMs >= minWaitMs)
        return true;
    // Holds even without a single ping, so the wait ends; selectRouteId then falls back to the
    // first relay.
    return waitedMs >= maxWaitMs;
}
