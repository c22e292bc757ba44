#include "base/ProcFiles_linux.h"

#include "base/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace platform::procfiles {

namespace {

constexpr std::string_view DeletedMark = " (deleted)";
constexpr std::size_t ReadChunk = 4096;

} // namespace

std::optional<std::string> readText(const std::string& path, std::size_t limit)
{
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return std::nullopt;
    std::string content;
    while (content.size() < limit) {
        const std::size_t want = std::min(ReadChunk, limit - content.size());
        const std::size_t used = content.size();
        content.resize(used + want);
        const ssize_t got = ::read(file.get(), content.data() + used, want);
        if (got < 0 && errno == EINTR) {
            content.resize(used);
            continue;
        }
        if (got < 0)
            return std::nullopt;
        content.resize(used + static_cast<std::size_t>(got));
        // Only a read of nothing is the end: a table such as /proc/net/unix or
        // a process's maps comes a page of whole lines per read, however much
        // was asked for.
        if (got == 0)
            break;
    }
    return content;
}

std::string linkTarget(const std::string& path)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    // A target that fills the buffer may have been cut.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    target.resize(static_cast<std::size_t>(length));
    if (target.size() > DeletedMark.size() && target.ends_with(DeletedMark))
        target.resize(target.size() - DeletedMark.size());
    return target;
}

std::vector<std::string> splitAtNul(const std::string& bytes)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        items.emplace_back(bytes, start, end - start);
        start = end + 1;
    }
    return items;
}

std::string entryPath(const std::string& procRoot, unsigned long pid, const char* entry)
{
    return procRoot + '/' + std::to_string(pid) + '/' + entry;
}

} // namespace platform::procfiles
