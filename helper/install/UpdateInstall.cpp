#include "install/UpdateInstall.h"

#include "base/UniqueFd.h"
#include "install/DebianTools.h"
#include "install/PackageCopy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updateinstall {

namespace {

using platform::UniqueFd;

constexpr char CopyName[] = "update.deb";
constexpr std::size_t Sha256HexLength = 64;

void say(const char* text, const std::string& detail = {})
{
    std::fprintf(stderr, "quorvel-install-update: %s%s%s\n", text, detail.empty() ? "" : ": ", detail.c_str());
}

// Root's folder, made when missing, held open and locked: one install at a
// time, and nothing reached through a path that someone else could redirect.
UniqueFd openPrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.isValid() || ::fstat(folder.get(), &info) != 0 || info.st_uid != 0
        || (info.st_mode & 07777) != 0700 || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
        return {};
    return folder;
}

// What a killed install left behind goes before anything new is written.
void removeLeftovers(int folder)
{
    const int listing = ::dup(folder);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace

UpdateInstall::UpdateInstall(std::string privateFolder)
    : m_privateFolder(std::move(privateFolder))
{
}

bool UpdateInstall::isSha256Hex(const std::string& text)
{
    if (text.size() != Sha256HexLength)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

UpdateInstall::Outcome UpdateInstall::run(const Request& request, int packageFd)
{
    if (!isSha256Hex(request.sha256Hex) || request.runningVersion.empty())
        return Outcome::BadArguments;
    if (::geteuid() != 0)
        return Outcome::NotRoot;
    const UniqueFd folder = openPrivateFolder(m_privateFolder);
    if (!folder.isValid()) {
        say("pasta de trabalho indisponível", m_privateFolder);
        return Outcome::NoPrivateFolder;
    }
    removeLeftovers(folder.get());

    const std::string copyPath = m_privateFolder + "/" + CopyName;
    UniqueFd copy(::openat(folder.get(), CopyName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.isValid())
        return Outcome::NoPrivateFolder;
    const PackageCopy::Result copied = PackageCopy::copy(packageFd, copy.get());
    copy = UniqueFd();
    const Outcome outcome = [&] {
        if (copied.outcome != PackageCopy::Outcome::Copied || copied.sha256Hex != request.sha256Hex) {
            say("o pacote não confere com o manifesto assinado");
            return Outcome::HashMismatch;
        }
        const std::optional<DebianTools::Fields> fields = DebianTools::fieldsOf(copyPath);
        if (!fields || fields->package != PackageName || fields->architecture != Architecture) {
            say("não é o pacote do Quorvel para esta arquitetura");
            return Outcome::NotOurPackage;
        }
        const std::string installed = DebianTools::installedVersion(PackageName);
        if (!DebianTools::isNewer(fields->version, request.runningVersion)
            || (!installed.empty() && !DebianTools::isNewer(fields->version, installed))) {
            say("versão não é mais nova que a instalada", fields->version);
            return Outcome::NotNewer;
        }
        if (!DebianTools::finishInterrupted() || DebianTools::install(copyPath) != 0) {
            say("a instalação falhou", fields->version);
            return Outcome::InstallFailed;
        }
        return Outcome::Installed;
    }();
    ::unlinkat(folder.get(), CopyName, 0);
    // Still locked, so no other install has taken it meanwhile.
    ::rmdir(m_privateFolder.c_str());
    return outcome;
}

} // namespace updateinstall
