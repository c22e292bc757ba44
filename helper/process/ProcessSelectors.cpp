/*
 * Turns the two command-line texts that select processes into lists in one fixed form. Both
 * parsers pass forEachItem a callback that returns true to store or skip an item and false to end
 * the walk, which refuses the whole text even when earlier items were good. No state outlives a
 * call.
 */
#include "process/ProcessSelectors.h"

#include "process/AsciiText.h"

namespace sluicer::ProcessSelectors {

namespace {

constexpr std::string_view ExeSuffix = ".exe";
constexpr std::size_t ShortestFolder = 4;

// Calls take(item) for every item between separators; stops at the first false.
template<typename Take>
bool forEachItem(std::string_view text, char separator, Take take)
{
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        if (!take(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin)))
            return false;
        // The last item has no separator after it, so an empty text or a trailing separator still
        // yields an empty item: "a,,b," gives "a", "", "b" and "".
        if (end == std::string_view::npos)
            return true;
        begin = end + 1;
    }
}

// Number of continuation bytes a lead byte announces, or -1 when it is no lead byte.
int continuationCount(unsigned char lead)
{
    if (lead < 0x80)
        return 0;
    // 0x80 to 0xC1 fall through to -1: continuation bytes cannot lead, and 0xC0 and 0xC1 could
    // only spell ASCII in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 2;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 3;
    return -1;
}

// Overlong forms, surrogates and code points above U+10FFFF show in the second byte.
bool isValidSecondByte(unsigned char lead, unsigned char second)
{
    if (lead == 0xE0)
        return second >= 0xA0;
    if (lead == 0xED)
        return second <= 0x9F;
    if (lead == 0xF0)
        return second >= 0x90;
    if (lead == 0xF4)
        return second <= 0x8F;
    return true;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int more = continuationCount(lead);
        // i is below the size here, so the subtraction cannot wrap. The bytes E2 82 announce two
        // more, have one left, and are refused before the loop reads past the end.
        if (more < 0 || text.size() - i - 1 < static_cast<std::size_t>(more))
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80 || (k == 1 && !isValidSecondByte(lead, next)))
                return false;
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

std::optional<std::vector<std::string>> parseNames(std::string_view text)
{
    std::vector<std::string> names;
    const bool valid = forEachItem(text, ',', [&](std::string_view item) {
        if (item.empty())
            return true;
        if (!isValidUtf8(item))
            return false;
        std::string name = asciiLower(item);
        // Only one suffix goes: "A.exe.EXE" becomes "a.exe", and a bare ".exe" stays a name.
        if (name.size() > ExeSuffix.size() && name.ends_with(ExeSuffix))
            name.resize(name.size() - ExeSuffix.size());
        names.push_back(std::move(name));
        return true;
    });
    if (!valid || names.empty())
        return std::nullopt;
    return names;
}

std::optional<std::vector<std::string>> parseFolders(std::string_view text)
{
    std::vector<std::string> folders;
    const bool valid = forEachItem(text, '|', [&](std::string_view item) {
        // Skipped ahead of the UTF-8 check, so a short broken item does not refuse the list. It
        // also means back() below has a character to read.
        if (item.size() < ShortestFolder)
            return true;
        if (!isValidUtf8(item))
            return false;
        std::string folder = asciiLower(item);
        // Bytes of multi-byte UTF-8 characters are 0x80 or above, so this changes real slashes
        // only: "C:/Games/Foo" ends up as "c:\games\foo\".
        for (char& c : folder) {
            if (c == '/')
                c = '\\';
        }
        if (folder.back() != '\\')
            folder += '\\';
        folders.push_back(std::move(folder));
        return true;
    });
    if (!valid || folders.empty())
        return std::nullopt;
    return folders;
}

} // namespace sluicer::ProcessSelectors
