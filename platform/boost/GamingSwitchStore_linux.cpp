/*
 * Looks up or changes one number in a small text file, loading and parsing the file afresh on each
 * call, so no values are cached between calls. Both read and write split the text into trimmed
 * lines and let findValue locate the entry. From there read converts what follows the equals sign,
 * while write replaces that line, or adds it with its section where needed, and hands the whole
 * text to WholeFile::replace.
 */
#include "boost/GamingSwitchStore.h"

#include "base/WholeFile.h"

#include <charconv>
#include <filesystem>
#include <sstream>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t FileLimit = 64 * 1024;

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Expects a trimmed line: a trailing blank or carriage return would hide the closing bracket.
bool isSection(const std::string& line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(trimmed(line));
    return lines;
}

// The line index of name inside the section, or npos; sectionEnd gets the index
// after the section's last line (npos when the section is missing).
std::size_t findValue(const std::vector<std::string>& lines, const std::string& keyPath, const std::string& name,
    std::size_t& sectionEnd)
{
    sectionEnd = std::string::npos;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i])) {
            // The next header ends the search, so a second section with the same key path further
            // down is not looked at.
            if (inside)
                return std::string::npos;
            inside = lines[i] == "[" + keyPath + "]";
            if (inside)
                sectionEnd = i + 1;
            continue;
        }
        if (!inside)
            continue;
        // Moves on with each line, blank ones included: with the header at index 0 and only x=1 at
        // index 1, a missing name leaves 2, where write inserts.
        sectionEnd = i + 1;
        const std::size_t equals = lines[i].find('=');
        if (equals != std::string::npos && trimmed(lines[i].substr(0, equals)) == name)
            return i;
    }
    return std::string::npos;
}

std::string currentText(const std::string& path)
{
    const auto read = WholeFile::read(path, FileLimit);
    return read.ok() ? read.bytes : std::string();
}

} // namespace

GamingSwitchStore::GamingSwitchStore(std::string filePath)
    : m_filePath(std::move(filePath))
{
}

std::optional<std::uint32_t> GamingSwitchStore::read(const std::string& keyPath, const std::string& name) const
{
    const auto lines = linesOf(currentText(m_filePath));
    std::size_t sectionEnd = 0;
    const std::size_t at = findValue(lines, keyPath, name, sectionEnd);
    if (at == std::string::npos)
        return std::nullopt;
    const std::string text = trimmed(lines[at].substr(lines[at].find('=') + 1));
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits 32 bits: 12x stops early, -1 has a sign the
    // unsigned type does not take, and 4294967296 is out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool GamingSwitchStore::write(const std::string& keyPath, const std::string& name, std::uint32_t value) const
{
    const std::filesystem::path path(m_filePath);
    std::error_code ignored;
    // The error code keeps a failure here from throwing; the result of write comes from the
    // replace at the end alone.
    std::filesystem::create_directories(path.parent_path(), ignored);
    auto lines = linesOf(currentText(m_filePath));
    std::size_t sectionEnd = 0;
    const std::size_t at = findValue(lines, keyPath, name, sectionEnd);
    const std::string line = name + "=" + std::to_string(value);
    if (at != std::string::npos) {
        lines[at] = line;
    } else if (sectionEnd != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), line);
    } else {
        // Sets the new section off with a blank line, unless the file is empty or already ends in
        // one.
        if (!lines.empty() && !lines.back().empty())
            lines.emplace_back();
        lines.push_back("[" + keyPath + "]");
        lines.push_back(line);
    }
    std::string text;
    for (const std::string& item : lines)
        text += item + "\n";
    return WholeFile::replace(path.parent_path().string(), path.filename().string(), text, 0600) == 0;
}

} // namespace platform
