#pragma once

#include <string>

// What pkexec (polkit 122) writes to its standard error when it runs
// nothing, as the real one does (tests/platform/desktop checks them against
// it on a system bus of their own), for the stand-in elevation tools.
namespace PkexecWords {

// A wrong password at the agent's prompt, or a policy that says no (127).
inline constexpr char NotAuthorised[] =
    "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n";
// No agent, and no terminal for its own fallback: a program started from the
// desktop (127).
inline constexpr char NoAgentNoTerminal[] =
    "Error creating textual authentication agent: Error opening current controlling terminal for the process "
    "(`/dev/tty'): No such device or address\n";
// No agent, with its fallback turned off (127).
inline constexpr char NoAgentFound[] = "Error executing command as another user: No authentication agent found.\n";
// polkitd does not answer on the system bus (127): the last line is the reason.
inline constexpr char NoAuthority[] =
    "\n** (process:4242): WARNING **: 07:46:37.110: Error enumerating actions: "
    "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.PolicyKit1 was not provided "
    "by any .service files\n"
    "Error checking for authorization org.freedesktop.policykit.exec: "
    "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.PolicyKit1 was not provided "
    "by any .service files\n";
inline constexpr char NoAuthorityReason[] =
    "Error checking for authorization org.freedesktop.policykit.exec: "
    "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.PolicyKit1 was not provided "
    "by any .service files";
// No system bus at all (127).
inline constexpr char NoBus[] =
    "Error getting authority: Error initializing authority: Could not connect: No such file or directory\n";
inline constexpr char NoBusReason[] =
    "Error getting authority: Error initializing authority: Could not connect: No such file or directory";
// The prompt cancelled (126).
inline constexpr char Dismissed[] = "Error executing command as another user: Request dismissed\n";

// A shell command for a stand-in tool that refuses as pkexec does: its words
// on standard error, then its code.
inline std::string refusingScript(int code, const std::string& words)
{
    std::string quoted;
    for (const char c : words)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "printf '%s' '" + quoted + "' >&2; exit " + std::to_string(code);
}

} // namespace PkexecWords
