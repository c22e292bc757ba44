#include "desktop/AutostartStore.h"

#include "base/KnownFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// An autostart value travels through four forms:
//
//   Windows command text  <->  argument vector  <->  Exec value  <->  key file line
//
// Each arrow below is a pair of functions; the vector in the middle is what both
// sides must agree on, so a command written by setValue reads back unchanged.

namespace platform {

namespace {

using Arguments = std::vector<std::string>;

constexpr std::string_view EntrySuffix = ".desktop";
constexpr std::string_view EntryGroup = "Desktop Entry";
constexpr mode_t NewFolderMode = 0700;
constexpr mode_t EntryFileMode = 0644;
// Desktop entries are a few hundred bytes; anything far larger is not one.
constexpr off_t MaxEntryFileSize = 1 << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isValidName(const std::string& name)
{
    if (name.empty() || name.front() == '.')
        return false;
    for (const char c : name) {
        if (c == '/' || isControl(c))
            return false;
    }
    return true;
}

// ---- Windows command text <-> argument vector ------------------------------
//
// The program path ends at the next quote when it starts with one (no escapes,
// as Windows reads a program path), else at the first blank. Arguments follow
// the C runtime rules: blanks split outside quotes, a quote toggles quoting,
// 2n backslashes before a quote give n backslashes, 2n+1 give n and a literal
// quote, and backslashes elsewhere are literal.

std::optional<std::size_t> splitProgram(std::string_view text, std::string& program)
{
    if (text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        program = std::string(text.substr(1, close - 1));
        const std::size_t next = close + 1;
        if (next < text.size() && !isBlank(text[next]))
            return std::nullopt;
        return next;
    }
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    program = std::string(text.substr(0, end));
    if (program.find('"') != std::string::npos)
        return std::nullopt;
    return end;
}

std::string readWindowsArgument(std::string_view text, std::size_t& pos)
{
    std::string argument;
    bool quoted = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\\') {
            std::size_t count = 0;
            while (pos < text.size() && text[pos] == '\\') {
                ++count;
                ++pos;
            }
            if (pos < text.size() && text[pos] == '"') {
                argument.append(count / 2, '\\');
                if (count % 2 == 1) {
                    argument += '"';
                    ++pos;
                }
            } else {
                argument.append(count, '\\');
            }
        } else if (c == '"') {
            quoted = !quoted;
            ++pos;
        } else if (isBlank(c) && !quoted) {
            break;
        } else {
            argument += c;
            ++pos;
        }
    }
    return argument;
}

std::optional<Arguments> argumentsFromWindowsCommand(std::string_view command)
{
    const std::string_view text = trimmed(command);
    if (text.empty())
        return std::nullopt;
    Arguments arguments(1);
    std::optional<std::size_t> pos = splitProgram(text, arguments.front());
    if (!pos || arguments.front().empty())
        return std::nullopt;
    for (;;) {
        while (*pos < text.size() && isBlank(text[*pos]))
            ++*pos;
        if (*pos >= text.size())
            break;
        arguments.push_back(readWindowsArgument(text, *pos));
    }
    return arguments;
}

std::string windowsQuotedArgument(const std::string& argument)
{
    const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    std::string out;
    if (quote)
        out += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only where a quote follows them.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(quote ? backslashes * 2 : backslashes, '\\');
    if (quote)
        out += '"';
    return out;
}

std::optional<std::string> windowsCommandFromArguments(const Arguments& arguments)
{
    // The program path has no escape: a quote inside it cannot be written.
    if (arguments.empty() || arguments.front().empty() || arguments.front().find('"') != std::string::npos)
        return std::nullopt;
    std::string command = "\"" + arguments.front() + "\"";
    for (std::size_t i = 1; i < arguments.size(); ++i)
        command += " " + windowsQuotedArgument(arguments[i]);
    return command;
}

// ---- argument vector <-> Exec value -----------------------------------------
//
// Desktop Entry rules: an argument holding a reserved character is put in
// double quotes, inside which ", `, $ and \ take a backslash; a literal percent
// sign is %%. Reading is as forgiving as the launchers are: single quotes and
// backslash escapes outside quotes are honoured too.

constexpr std::string_view ExecReserved = " \t\n\r\"'\\><~|&;$*?#()`";
constexpr std::string_view EscapedInsideQuotes = "\"`$\\";
// %f %F %u %U %i %c %k and the deprecated %d %D %n %N %v %m: the launcher's,
// never part of the command itself.
constexpr std::string_view FieldCodes = "fFuUickdDnNvm";

bool canBeInExec(const std::string& argument)
{
    for (const char c : argument) {
        if (isControl(c) && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

std::string execArgument(const std::string& argument)
{
    std::string quoted;
    const bool quote = argument.empty() || argument.find_first_of(ExecReserved) != std::string::npos;
    if (quote)
        quoted += '"';
    for (const char c : argument) {
        if (quote && EscapedInsideQuotes.find(c) != std::string_view::npos)
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    if (quote)
        quoted += '"';
    return quoted;
}

std::optional<std::string> execFromArguments(const Arguments& arguments)
{
    // The program path may not hold '=' in an Exec value.
    if (arguments.empty() || arguments.front().find('=') != std::string::npos)
        return std::nullopt;
    std::string exec;
    for (const std::string& argument : arguments) {
        if (!canBeInExec(argument))
            return std::nullopt;
        if (!exec.empty())
            exec += ' ';
        exec += execArgument(argument);
    }
    return exec;
}

// One word of an Exec value with quoting undone; field codes are left for later.
// nullopt for an unterminated quote or a trailing backslash.
std::optional<std::string> readExecWord(std::string_view exec, std::size_t& pos)
{
    std::string word;
    while (pos < exec.size()) {
        const char c = exec[pos];
        if (c == ' ' || c == '\t' || c == '\n')
            break;
        ++pos;
        if (c == '"') {
            for (;;) {
                if (pos >= exec.size())
                    return std::nullopt;
                const char q = exec[pos++];
                if (q == '"')
                    break;
                if (q == '\\' && pos < exec.size() && EscapedInsideQuotes.find(exec[pos]) != std::string_view::npos)
                    word += exec[pos++];
                else
                    word += q;
            }
        } else if (c == '\'') {
            const std::size_t close = exec.find('\'', pos);
            if (close == std::string_view::npos)
                return std::nullopt;
            word += exec.substr(pos, close - pos);
            pos = close + 1;
        } else if (c == '\\') {
            if (pos >= exec.size())
                return std::nullopt;
            word += exec[pos++];
        } else {
            word += c;
        }
    }
    return word;
}

struct ExpandedWord {
    std::string text;
    bool hadFieldCode = false;
};

// %% becomes %, known field codes vanish; an unknown code makes the Exec invalid.
std::optional<ExpandedWord> expandFieldCodes(const std::string& word)
{
    ExpandedWord expanded;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            expanded.text += word[i];
            continue;
        }
        if (++i >= word.size())
            return std::nullopt;
        if (word[i] == '%')
            expanded.text += '%';
        else if (FieldCodes.find(word[i]) != std::string_view::npos)
            expanded.hadFieldCode = true;
        else
            return std::nullopt;
    }
    return expanded;
}

std::optional<Arguments> argumentsFromExec(std::string_view exec)
{
    if (exec.find('\0') != std::string_view::npos)
        return std::nullopt;
    Arguments arguments;
    std::size_t pos = 0;
    for (;;) {
        while (pos < exec.size() && (exec[pos] == ' ' || exec[pos] == '\t' || exec[pos] == '\n'))
            ++pos;
        if (pos >= exec.size())
            break;
        const std::optional<std::string> word = readExecWord(exec, pos);
        if (!word)
            return std::nullopt;
        const std::optional<ExpandedWord> expanded = expandFieldCodes(*word);
        if (!expanded)
            return std::nullopt;
        // A word that was nothing but field codes is dropped with them.
        if (expanded->hadFieldCode && expanded->text.empty())
            continue;
        arguments.push_back(expanded->text);
    }
    if (arguments.empty() || arguments.front().empty())
        return std::nullopt;
    return arguments;
}

// ---- Exec value <-> key file ------------------------------------------------
//
// String values escape \ as \\ and line breaks and tabs as \n, \r, \t; a value
// starting with a blank starts with \s. Unknown escapes are kept as written, so
// an entry that writes \$ once inside quotes still means $.

std::string escapedString(std::string_view value)
{
    std::string escaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        case ' ': escaped += i == 0 ? "\\s" : " "; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string unescapedString(std::string_view value)
{
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 >= value.size()) {
            plain += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': plain += ' '; break;
        case 'n': plain += '\n'; break;
        case 't': plain += '\t'; break;
        case 'r': plain += '\r'; break;
        case '\\': plain += '\\'; break;
        default:
            plain += '\\';
            plain += value[i];
            break;
        }
    }
    return plain;
}

using EntryKeys = std::map<std::string, std::string, std::less<>>;

bool isGroupHeader(std::string_view line, std::string& group)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    const std::string_view name = line.substr(1, line.size() - 2);
    for (const char c : name) {
        if (c == '[' || c == ']' || isControl(c))
            return false;
    }
    group = std::string(name);
    return true;
}

// The keys of the [Desktop Entry] group (the last of equal keys wins), with
// values still escaped; nullopt when any line is neither blank, comment, group
// header nor key=value inside a group, so a damaged file is no entry at all.
std::optional<EntryKeys> desktopEntryKeys(std::string_view text)
{
    EntryKeys keys;
    std::string group;
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (isGroupHeader(line, group)) {
            inGroup = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = trimmed(line.substr(0, equals));
        if (key.empty())
            return std::nullopt;
        for (const char c : key) {
            if (isControl(c))
                return std::nullopt;
        }
        if (group == EntryGroup)
            keys[std::string(key)] = std::string(trimmed(line.substr(equals + 1)));
    }
    return keys;
}

std::optional<std::string> keyValue(const EntryKeys& keys, std::string_view key)
{
    const auto found = keys.find(key);
    if (found == keys.end())
        return std::nullopt;
    return unescapedString(found->second);
}

bool isTrue(const std::optional<std::string>& value)
{
    return value && (*value == "true" || *value == "1");
}

bool isFalse(const std::optional<std::string>& value)
{
    return value && (*value == "false" || *value == "0");
}

std::optional<std::string> commandFromEntry(std::string_view text)
{
    const std::optional<EntryKeys> keys = desktopEntryKeys(text);
    if (!keys)
        return std::nullopt;
    if (keyValue(*keys, "Type") != "Application" || isTrue(keyValue(*keys, "Hidden"))
        || isFalse(keyValue(*keys, "X-GNOME-Autostart-enabled")))
        return std::nullopt;
    const std::optional<std::string> exec = keyValue(*keys, "Exec");
    if (!exec)
        return std::nullopt;
    const std::optional<Arguments> arguments = argumentsFromExec(*exec);
    if (!arguments)
        return std::nullopt;
    return windowsCommandFromArguments(*arguments);
}

std::string entryText(const std::string& name, const std::string& exec)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + escapedString(name) + "\n"
           "Exec=" + escapedString(exec) + "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// ---- files -----------------------------------------------------------------

// The whole file when it is a regular file of sensible size; never blocks on a
// FIFO or device that sits where an entry is expected.
std::optional<std::string> readEntryFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MaxEntryFileSize) {
        text.emplace();
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || text->size() + static_cast<std::size_t>(got) > static_cast<std::size_t>(MaxEntryFileSize)) {
                text.reset();
                break;
            }
            if (got == 0)
                break;
            text->append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return text;
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p with 0700 for every folder it makes.
bool makeFolders(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    if (errno != ENOENT)
        return false;
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash)))
        return false;
    return (::mkdir(folder.c_str(), NewFolderMode) == 0 || errno == EEXIST) && isFolder(folder);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Readers see the old file or the new one, never a partial one: the bytes go to
// a hidden temporary in the same folder (no ".desktop" suffix, so no session
// picks it up) and are renamed over the entry once on disk.
bool replaceFile(const std::string& folder, const std::string& path, std::string_view bytes)
{
    std::string temporary = folder + "/.autostart-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, EntryFileMode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace

std::string AutostartStore::defaultFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return std::string(configHome) + "/autostart";
    const std::optional<UserAccount> user = currentUser();
    return user ? pathBelowHome(*user, ".config/autostart") : std::string();
}

AutostartStore::AutostartStore(std::string folder)
    : m_folder(std::move(folder))
{
}

bool AutostartStore::isUsable(const std::string& name) const
{
    return !m_folder.empty() && isValidName(name);
}

std::string AutostartStore::pathFor(const std::string& name) const
{
    return m_folder + "/" + name + std::string(EntrySuffix);
}

std::optional<std::string> AutostartStore::value(const std::string& name) const
{
    if (!isUsable(name))
        return std::nullopt;
    const std::optional<std::string> text = readEntryFile(pathFor(name));
    if (!text)
        return std::nullopt;
    return commandFromEntry(*text);
}

bool AutostartStore::setValue(const std::string& name, const std::string& command)
{
    if (!isUsable(name))
        return false;
    const std::optional<Arguments> arguments = argumentsFromWindowsCommand(command);
    if (!arguments)
        return false;
    const std::optional<std::string> exec = execFromArguments(*arguments);
    if (!exec)
        return false;
    if (!makeFolders(m_folder))
        return false;
    return replaceFile(m_folder, pathFor(name), entryText(name, *exec));
}

bool AutostartStore::remove(const std::string& name)
{
    if (!isUsable(name))
        return false;
    return ::unlink(pathFor(name).c_str()) == 0 || errno == ENOENT;
}

} // namespace platform
