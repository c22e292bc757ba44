#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace sluicer {

// Who sluicer runs for, read once from the process at start. The elevation
// tool (pkexec) runs it as root with real and effective ids 0 and names the
// user who asked in PKEXEC_UID, an entry its caller can neither set nor
// remove; other ways to root (a set-user-id wrapper, sudo or doas from a
// user's shell) leave a real id or a parent that is not root's.
struct Invoker {
    std::optional<std::string> elevationToolUid; // PKEXEC_UID as found; none when unset
    uid_t realUid = 0;
    uid_t effectiveUid = 0;
    std::optional<uid_t> parentRealUid; // none when it cannot be read

    static Invoker ofThisProcess();

    // The self-test modes read and write what their arguments name with the
    // rights they run with, so they run only with their caller's own: never
    // for the elevation tool, never with an effective id other than the real
    // one, and as root only when root started them.
    bool maySelfTest() const;

    // A route started through the elevation tool serves the user it names
    // alone: the application's process, its run folder and its pipe must all
    // be that user's. Not asked when the tool named nobody.
    bool isNamedUser(uid_t uid) const;
    bool namesUser() const { return elevationToolUid.has_value(); }
};

} // namespace sluicer
