#include "desktop/AutostartStore.h"

#include "base/KnownFolders.h"
#include "base/WholeFile.h"
#include "desktop/DesktopEntry_linux.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view EntrySuffix = ".desktop";
constexpr mode_t NewFolderMode = 0700;
constexpr mode_t EntryFileMode = 0644;
// Desktop entries are a few hundred bytes; anything far larger is not one.
constexpr std::size_t MaxEntryFileSize = 1 << 20;

bool isValidName(const std::string& name)
{
    if (name.empty() || name.front() == '.')
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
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
    // Entries are often links into the applications folder: the last link is
    // followed, and what it leads to must still be a small regular file.
    const WholeFile::Read read = WholeFile::read(pathFor(name), MaxEntryFileSize, WholeFile::LastLink::Follow);
    if (!read.ok())
        return std::nullopt;
    return DesktopEntry::commandOf(read.bytes);
}

bool AutostartStore::setValue(const std::string& name, const std::string& command)
{
    if (!isUsable(name))
        return false;
    const std::optional<std::string> text = DesktopEntry::textFor(name, command);
    if (!text || !makeFolders(m_folder))
        return false;
    // The temporary's name does not end in ".desktop", so no session picks it up.
    return WholeFile::replace(m_folder, name + std::string(EntrySuffix), *text, EntryFileMode) == 0;
}

bool AutostartStore::remove(const std::string& name)
{
    if (!isUsable(name))
        return false;
    return ::unlink(pathFor(name).c_str()) == 0 || errno == ENOENT;
}

} // namespace platform
