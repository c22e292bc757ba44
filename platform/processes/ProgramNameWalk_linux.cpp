#include "processes/ProgramNameWalk.h"

#include "processes/ExecutableName.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// About a thousand entries of /proc a call.
constexpr std::size_t ListingBufferSize = 32 * 1024;

// The fixed head of one linux_dirent64 record, read field by field since the
// buffer promises no alignment for the structure.
struct RecordHead {
    std::uint64_t inode = 0;
    std::uint16_t length = 0;
    const char* name = nullptr;
};

RecordHead recordAt(const char* record)
{
    RecordHead head;
    std::memcpy(&head.inode, record + offsetof(dirent64, d_ino), sizeof head.inode);
    std::memcpy(&head.length, record + offsetof(dirent64, d_reclen), sizeof head.length);
    head.name = record + offsetof(dirent64, d_name);
    return head;
}

// A process folder's name: a pid in plain decimal; "self", "net" and the
// files of /proc are not.
bool parsePid(const char* name, std::uint32_t& pid)
{
    const char* end = name + std::strlen(name);
    if (name == end || *name < '1' || *name > '9')
        return false;
    const auto [last, error] = std::from_chars(name, end, pid);
    return error == std::errc() && last == end;
}

std::string nameOf(std::uint32_t pid, const std::string& procRoot)
{
    const ProgramFacts facts = readProgramFacts(pid, procRoot);
    // Neither image nor command line: a kernel thread, a zombie, or a process
    // that ended while being read. None holds a socket.
    if (facts.imagePath.empty() && facts.arguments.empty())
        return {};
    return executableName(facts);
}

} // namespace

ProgramNameWalk::ProgramNameWalk(std::string procRoot, std::uint32_t refreshWalks)
    : m_procRoot(std::move(procRoot))
    , m_refreshWalks(std::max<std::uint32_t>(refreshWalks, 1))
    , m_buffer(ListingBufferSize)
{
}

const std::vector<ProgramName>& ProgramNameWalk::walk()
{
    if (!list()) {
        m_known.clear();
        m_named.clear();
        return m_named;
    }
    // Both lists ascend by pid: one pass pairs each listed folder with what
    // is known of it. Known processes whose folder is gone are dropped.
    m_next.clear();
    m_next.reserve(m_listed.size());
    auto known = m_known.begin();
    for (std::size_t rank = 0; rank < m_listed.size(); ++rank) {
        const Listed& listed = m_listed[rank];
        while (known != m_known.end() && known->pid < listed.pid)
            ++known;
        if (known != m_known.end() && known->pid == listed.pid && known->identity == listed.identity) {
            m_next.push_back(std::move(*known));
            if (m_next.back().dueAt <= m_walks)
                read(m_next.back());
        } else {
            m_next.push_back(discover(listed, rank));
        }
    }
    std::swap(m_known, m_next);
    ++m_walks;
    publish();
    return m_named;
}

// The folder stays open between walks and is read again from its start.
bool ProgramNameWalk::list()
{
    m_listed.clear();
    if (m_folder.isValid() && ::lseek(m_folder.get(), 0, SEEK_SET) != 0)
        m_folder.reset();
    if (!m_folder.isValid())
        m_folder.reset(::open(m_procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.isValid())
        return false;
    for (;;) {
        const ssize_t got = ::getdents64(m_folder.get(), m_buffer.data(), m_buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_folder.reset();
            return false;
        }
        if (got == 0)
            break;
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(got);) {
            const RecordHead head = recordAt(m_buffer.data() + offset);
            if (head.length == 0)
                break;
            std::uint32_t pid = 0;
            if (parsePid(head.name, pid))
                m_listed.push_back({pid, head.inode});
            offset += head.length;
        }
    }
    // /proc lists its processes in pid order; other folders (tests) may not.
    const auto byPid = [](const Listed& a, const Listed& b) { return a.pid < b.pid; };
    if (!std::is_sorted(m_listed.begin(), m_listed.end(), byPid))
        std::sort(m_listed.begin(), m_listed.end(), byPid);
    return true;
}

void ProgramNameWalk::read(Known& known)
{
    known.name = nameOf(known.pid, m_procRoot);
    known.dueAt = m_walks + known.interval;
    known.interval = std::min(known.interval * 2, m_refreshWalks);
}

ProgramNameWalk::Known ProgramNameWalk::discover(const Listed& listed, std::size_t rank)
{
    Known known;
    known.pid = listed.pid;
    known.identity = listed.identity;
    read(known);
    // The processes that ran before the first walk are no younger than any
    // other: each is read again once every refreshWalks walks, their turns
    // spread by rank so that no later walk reads them all.
    if (m_walks == 0) {
        known.dueAt = 1 + rank % m_refreshWalks;
        known.interval = m_refreshWalks;
    }
    return known;
}

void ProgramNameWalk::publish()
{
    const auto named = std::count_if(m_known.begin(), m_known.end(), [](const Known& k) { return !k.name.empty(); });
    // Resizing keeps the elements, and assigning keeps their strings' storage.
    m_named.resize(static_cast<std::size_t>(named));
    std::size_t at = 0;
    for (const Known& known : m_known) {
        if (known.name.empty())
            continue;
        m_named[at].pid = known.pid;
        m_named[at].exeName.assign(known.name);
        ++at;
    }
}

} // namespace platform
