/*
 * Takes one snapshot of the process's user ids, its parent's real id and the PKEXEC_UID entry, and
 * answers from it alone whether a self-test may run and whether a uid is the user the elevation
 * tool named.
 */
#include "run/Invoker.h"

#include "common/DecimalText.h"
#include "processes/ProcessWatch.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace sluicer {

Invoker Invoker::ofThisProcess()
{
    Invoker invoker;
    if (const char* named = std::getenv("PKEXEC_UID"))
        invoker.elevationToolUid = named;
    invoker.realUid = ::getuid();
    invoker.effectiveUid = ::geteuid();
    invoker.parentRealUid = platform::ProcessWatch::realUidOf(::getppid());
    return invoker;
}

bool Invoker::maySelfTest() const
{
    if (elevationToolUid || effectiveUid != realUid)
        return false;
    // A parent id that could not be read compares unequal to 0, so root is refused then as well.
    return effectiveUid != 0 || parentRealUid == uid_t{0};
}

bool Invoker::isNamedUser(uid_t uid) const
{
    if (!elevationToolUid)
        return false;
    // Decimal digits only: a value that is anything else names nobody.
    const std::optional<std::uint64_t> named = DecimalText::wholeNumber(*elevationToolUid);
    // The range check must come before the cast: with a 32-bit uid_t, 4294967296 would wrap to 0
    // and match root.
    return named && *named <= std::numeric_limits<uid_t>::max() && static_cast<uid_t>(*named) == uid;
}

} // namespace sluicer
