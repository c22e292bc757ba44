#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text of an XDG autostart entry, a Desktop Entry key file, for a command
// line in the Windows form that AutostartStore holds (see AutostartStore.h).
// The entry's Exec key holds the same command, escaped per the Desktop Entry
// rules. Text only: where the entries live and how they are read and written
// is AutostartStore's.
class DesktopEntry {
public:
    // A complete [Desktop Entry] of Type=Application named name, whose Exec
    // starts command. nullopt when the command cannot be expressed: no
    // program, an unbalanced program quote, '=' in the program path, or
    // control characters other than tab, CR and line feed.
    static std::optional<std::string> textFor(const std::string& name, const std::string& command);

    // The command an entry starts, in its canonical form: the program path
    // always quoted, the arguments joined by one blank, each quoted only when
    // it holds a blank (or is empty); launcher field codes such as %u or %f
    // are dropped. nullopt for an entry that is hidden, disabled, not an
    // application, without Exec, with an Exec that does not parse, or a text
    // that is no key file at all.
    static std::optional<std::string> commandOf(std::string_view text);
};

} // namespace platform
