#include "desktop/DesktopEntry_linux.h"

#include <algorithm>
#include <map>
#include <vector>

// A command travels through four forms:
//
//   Windows command text  <->  argument vector  <->  Exec value  <->  key file line
//
// Each arrow below is a pair of functions; the vector in the middle is what both
// sides must agree on, so a command written by textFor reads back unchanged
// through commandOf.

namespace platform {

namespace {

using Arguments = std::vector<std::string>;

constexpr std::string_view EntryGroup = "Desktop Entry";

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
    // The writer's rules hold for what is read too (a program path without
    // '=', no control characters but tab and line breaks), so every command
    // read here can be written back.
    if (arguments.empty() || arguments.front().empty() || arguments.front().find('=') != std::string::npos)
        return std::nullopt;
    if (!std::all_of(arguments.begin(), arguments.end(), canBeInExec))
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

} // namespace

std::optional<std::string> DesktopEntry::textFor(const std::string& name, const std::string& command)
{
    const std::optional<Arguments> arguments = argumentsFromWindowsCommand(command);
    if (!arguments)
        return std::nullopt;
    const std::optional<std::string> exec = execFromArguments(*arguments);
    if (!exec)
        return std::nullopt;
    return entryText(name, *exec);
}

std::optional<std::string> DesktopEntry::commandOf(std::string_view text)
{
    return commandFromEntry(text);
}

} // namespace platform
