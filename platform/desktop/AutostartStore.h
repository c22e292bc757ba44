#pragma once

#include <optional>
#include <string>

namespace platform {

// The per-user list of programs started at log-in, as named values that each
// hold a command line in the Windows form: a double-quoted program path
// followed by blank-separated arguments ("\"/opt/q/quorvel\" --minimized").
// Arguments follow the Windows command-line rules: one holding a blank is
// double-quoted, a literal quote is written \", and backslashes are literal
// except right before a quote.
//
// On Linux each value is an XDG autostart entry <folder>/<name>.desktop whose
// Exec key holds the same command (DesktopEntry). An entry that reads as no
// command there, or that is not a small regular file (a link to one counts),
// reads as absent; reading never waits on a FIFO or device in its place.
// value() gives the command back in DesktopEntry's canonical form.
//
// A name is a file name without ".desktop": it may not be empty, start with
// '.', or hold '/', NUL or other control characters. A call with such a name
// fails: setValue and remove answer false, value nullopt.
class AutostartStore {
public:
    // The user's autostart folder: $XDG_CONFIG_HOME/autostart when that is an
    // absolute path, else <passwd home>/.config/autostart; empty when neither
    // is known, and a store on an empty folder fails every call.
    static std::string defaultFolder();

    explicit AutostartStore(std::string folder = defaultFolder());

    const std::string& folder() const { return m_folder; }

    std::optional<std::string> value(const std::string& name) const;
    bool contains(const std::string& name) const { return value(name).has_value(); }
    // Replaces the entry atomically (platform::WholeFile::replace, mode 0644),
    // creating the folder (0700) when missing; false when the entry cannot be
    // written or DesktopEntry cannot express the command, and then any former
    // entry stays as it was.
    bool setValue(const std::string& name, const std::string& command);
    // true when no entry remains afterwards.
    bool remove(const std::string& name);

private:
    bool isUsable(const std::string& name) const;
    std::string pathFor(const std::string& name) const;
    std::string m_folder;
};

} // namespace platform
