/*
 * Takes one update from a stream to an installed package through a chain of checks, where the
 * first that fails ends the run with its own exit code. The manifest is verified before the file
 * system is touched, and its size and digest then govern the copy. The tools work on that copy by
 * path, while PrivateFolder holds the folder's lock until run returns and then clears the copy
 * away. One TimedInput serves both the head and the package, with a new pace set for each.
 */
#include "install/UpdateInstall.h"

#include "base/UniqueFd.h"
#include "install/DebianTools.h"
#include "install/HandOver.h"
#include "install/PackageCopy.h"
#include "install/ReleaseManifest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updateinstall {

namespace {

using platform::UniqueFd;

constexpr char CopyName[] = "update.deb";
constexpr std::size_t Sha256HexLength = 64;

void say(const std::string& text, const std::string& detail = {})
{
    std::fprintf(stderr, "quorvel-install-update: %s%s%s\n", text.c_str(), detail.empty() ? "" : ": ",
                 detail.c_str());
}

// Root's folder, made when missing, held open and locked: one install at a
// time, and nothing reached through a path that someone else could redirect.
// What this run made goes again when the run ends, however it ends.
class PrivateFolder {
public:
    explicit PrivateFolder(std::string path)
        : m_path(std::move(path))
    {
        // The result is kept because it decides who removes the folder later. An existing folder
        // is acceptable, but must pass the checks below.
        m_made = ::mkdir(m_path.c_str(), 0700) == 0;
        if (!m_made && errno != EEXIST)
            return;
        // O_NOFOLLOW refuses a symbolic link in the folder's place. Owner and mode are then read
        // from the open descriptor, so what is checked is what is held, even if the path changes.
        UniqueFd folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        // The mask takes in the set-id and sticky bits, so 0750 and 01700 are refused alike; only
        // a plain 0700 passes.
        if (!folder.isValid() || ::fstat(folder.get(), &info) != 0 || info.st_uid != 0
            || (info.st_mode & 07777) != 0700)
            return;
        // LOCK_NB makes a second install fail at once instead of queueing behind the first.
        if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
            // Another install's folder: not this run's to remove.
            m_made = false;
            return;
        }
        // Stored only after all checks and the lock, so isOpen() stands for a folder that is both
        // verified and locked.
        m_fd = std::move(folder);
    }
    // The copy goes first because rmdir removes only an empty folder. m_fd is closed after this
    // body has run, which keeps the lock through both steps.
    ~PrivateFolder()
    {
        if (m_fd.isValid())
            ::unlinkat(m_fd.get(), CopyName, 0);
        // Still locked, so no other install has taken it meanwhile.
        if (m_made || m_fd.isValid())
            ::rmdir(m_path.c_str());
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isOpen() const { return m_fd.isValid(); }
    int fd() const { return m_fd.get(); }
    const std::string& path() const { return m_path; }

    // What a killed install left behind goes before anything new is written;
    // false when something there cannot go.
    bool removeLeftovers() const
    {
        // closedir closes the descriptor it was given, so the listing gets a duplicate and m_fd
        // stays open. The lock belongs to the open file that both share, so closing the duplicate
        // does not release it.
        const int listing = ::dup(m_fd.get());
        DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!entries) {
            if (listing >= 0)
                ::close(listing);
            return false;
        }
        bool removed = true;
        while (const dirent* entry = ::readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            // Names are resolved against the held folder, and a symbolic link is removed itself,
            // not its target.
            if (::unlinkat(m_fd.get(), entry->d_name, 0) == 0)
                continue;
            // Linux answers EISDIR for a directory; the second call removes it only when it is
            // empty.
            if (errno == EISDIR && ::unlinkat(m_fd.get(), entry->d_name, AT_REMOVEDIR) == 0)
                continue;
            say("não foi possível remover o que uma instalação anterior deixou (uma pasta que não está vazia?); "
                "remova-o e tente de novo",
                m_path + "/" + entry->d_name);
            // The loop goes on, so one run names each entry that has to be removed by hand.
            removed = false;
        }
        ::closedir(entries);
        return removed;
    }

private:
    std::string m_path;
    UniqueFd m_fd;
    // True while the folder is this run's to remove, even if opening or checking it failed.
    bool m_made = false;
};

// Turns a copy that run rejected into a message and an exit code. It is also called for a copy
// that succeeded but does not match the manifest.
UpdateInstall::Outcome refusedCopy(const PackageCopy::Result& copied)
{
    switch (copied.outcome) {
    case PackageCopy::Outcome::WriteFailed:
        say("não foi possível gravar a cópia do pacote (disco cheio?)", std::strerror(copied.error));
        return UpdateInstall::Outcome::WriteFailed;
    case PackageCopy::Outcome::ReadFailed:
        say("a leitura do pacote falhou, parou ou ficou mais lenta que o mínimo", std::strerror(copied.error));
        return UpdateInstall::Outcome::InputFailed;
    case PackageCopy::Outcome::TooLarge:
        say("o pacote passa do tamanho que o manifesto assinado nomeia; a leitura parou nesse tamanho");
        return UpdateInstall::Outcome::HashMismatch;
    // All bytes were stored, but their digest or count differs; a package cut short ends up here
    // too.
    case PackageCopy::Outcome::Copied:
        break;
    }
    say("o pacote não confere com o manifesto assinado");
    return UpdateInstall::Outcome::HashMismatch;
}

} // namespace

// A clock passed in is kept by reference and must outlive this object.
UpdateInstall::UpdateInstall(Settings settings, const sluicer::Clock* clock)
    : m_settings(std::move(settings))
    , m_clock(clock != nullptr ? *clock : m_systemClock)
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

UpdateInstall::Outcome UpdateInstall::run(const Request& request, int inputFd)
{
    if (request.runningVersion.empty())
        return Outcome::BadArguments;
    if (::geteuid() != 0)
        return Outcome::NotRoot;
    TimedInput input(inputFd, m_settings.stallLimit, m_clock);
    // Without a rate this is a fixed deadline for the whole head: arriving bytes do not extend it.
    input.keepUp(m_settings.headLimit);
    HandOver::Request handOver;
    switch (HandOver::read(input, handOver)) {
    case HandOver::Outcome::Read:
        break;
    case HandOver::Outcome::Malformed:
        say("a entrada não traz o manifesto assinado na forma esperada");
        return Outcome::InputFailed;
    case HandOver::Outcome::Failed:
        say("a leitura do manifesto falhou, parou ou passou do prazo");
        return Outcome::InputFailed;
    }
    const std::optional<ReleaseManifest> manifest
        = ReleaseManifest::verify(handOver.manifest, handOver.signature, m_settings.releaseKey);
    if (!manifest) {
        say("o manifesto não tem a assinatura do Quorvel ou não nomeia versão e SHA-256");
        return Outcome::ManifestRefused;
    }
    // Refused on the signed number alone, before a folder is made or a package byte is read.
    if (manifest->size > PackageCopy::SizeCap) {
        say("o manifesto nomeia um pacote maior que o limite");
        return Outcome::ManifestRefused;
    }

    // Declared before the copy and kept to the end of run, so each return below also cleans up.
    const PrivateFolder folder(m_settings.privateFolder);
    if (!folder.isOpen()) {
        say("pasta de trabalho indisponível", folder.path());
        return Outcome::NoPrivateFolder;
    }
    if (!folder.removeLeftovers())
        return Outcome::NoPrivateFolder;
    // O_EXCL insists on a new file, which is why the leftovers, perhaps an old copy of the same
    // name, had to go first.
    UniqueFd copy(::openat(folder.fd(), CopyName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.isValid()) {
        say("não foi possível criar a cópia do pacote", std::strerror(errno));
        return Outcome::NoPrivateFolder;
    }
    // With a signed size of 50000000 the copy stops as TooLarge at byte 50000001; without a size
    // only the general cap holds.
    const std::uint64_t cap = manifest->size > 0 ? manifest->size : PackageCopy::SizeCap;
    // Starts the clock again, so time spent on the head does not count against the package. At the
    // default settings 100 MiB must be in within 130 seconds.
    input.keepUp(m_settings.packageGrace, m_settings.packageBytesPerSecond);
    const PackageCopy::Result copied = PackageCopy::copy(input, copy.get(), cap);
    // Closes the write descriptor before the tools open the file by its path.
    copy = UniqueFd();
    // The size is compared only when the manifest names one; the digest must match in either case.
    if (copied.outcome != PackageCopy::Outcome::Copied || copied.sha256Hex != manifest->sha256Hex
        || (manifest->size > 0 && copied.bytes != manifest->size))
        return refusedCopy(copied);

    const std::string copyPath = folder.path() + "/" + CopyName;
    const std::optional<DebianTools::Fields> fields = DebianTools::fieldsOf(copyPath);
    // The version must equal the signed one exactly, so a package cannot pass under a manifest for
    // another release.
    if (!fields || fields->package != PackageName || fields->architecture != Architecture
        || fields->version != manifest->version) {
        say("não é o pacote do Quorvel desta arquitetura na versão do manifesto assinado",
            fields ? fields->package + " " + fields->version + " " + fields->architecture : std::string());
        return Outcome::NotOurPackage;
    }
    // An install that was interrupted still counts: its version is what dpkg
    // finishes before this one.
    const std::string installed = DebianTools::recordedVersion(PackageName);
    // The package must be newer than both versions. The running one is the caller's word, while
    // the recorded one comes from the system: with 1.4 running and 1.5 recorded, a 1.5 package
    // passes the first test and fails the second. An empty record skips the second.
    if (!DebianTools::isNewer(fields->version, request.runningVersion)
        || (!installed.empty() && !DebianTools::isNewer(fields->version, installed))) {
        say("versão não é mais nova que a instalada", fields->version);
        return Outcome::NotNewer;
    }
    // The order matters: interrupted work is finished first, and if that fails the new package is
    // not attempted.
    if (!DebianTools::finishInterrupted() || DebianTools::install(copyPath) != 0) {
        say("a instalação falhou", fields->version);
        return Outcome::InstallFailed;
    }
    return Outcome::Installed;
}

} // namespace updateinstall
