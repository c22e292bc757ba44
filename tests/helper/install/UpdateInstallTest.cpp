// The elevated side of an update up to the install itself: the hand-over of
// the signed manifest, its signature under the release key, the copy and its
// hash, the limits on a caller that sends slowly, the package's identity and
// version, and root's working folder. The install through apt, with dpkg's
// state and locks, is UpdateInstallDpkgTest's and the update's end-to-end
// test's (label package).
#include "UpdateRequests.h"

#include "common/SystemClock.h"
#include "install/DebianTools.h"
#include "install/HandOver.h"
#include "install/PackageCopy.h"
#include "install/ReleaseManifest.h"
#include "install/UpdateInstall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using updateinstall::DebianTools;
using updateinstall::HandOver;
using updateinstall::PackageCopy;
using updateinstall::UpdateInstall;
using Outcome = UpdateInstall::Outcome;
using namespace updatetest;

namespace {

// Time as the request's bytes arrive: each byte the run has taken from the
// request file moves the clock on by the step of its part, the head's or the
// package's, so a row says how fast its caller sends and nothing sleeps.
class PacedClock : public sluicer::Clock {
public:
    PacedClock(int request, std::uint64_t headBytes, std::chrono::nanoseconds headStep,
               std::chrono::nanoseconds packageStep)
        : m_request(request)
        , m_headBytes(headBytes)
        , m_headStep(headStep.count())
        , m_packageStep(packageStep.count())
    {
    }
    std::int64_t steadyMicros() const override
    {
        const auto taken = std::uint64_t(::lseek(m_request, 0, SEEK_CUR));
        const std::uint64_t head = std::min(taken, m_headBytes);
        return Start + (std::int64_t(head) * m_headStep + std::int64_t(taken - head) * m_packageStep) / 1000;
    }
    std::uint64_t unixMicros() const override { return 0; }
    std::uint64_t tickMillis() const override { return 0; }

    static constexpr std::int64_t Start = 1'000'000;

private:
    int m_request;
    std::uint64_t m_headBytes;
    std::int64_t m_headStep;
    std::int64_t m_packageStep;
};

// Root's folder of the installed program, which the program itself works in:
// emptied of what a killed run left, before and after, unless an install
// holds it (its lock), which must then be left alone.
class InstalledProgramsFolder {
public:
    static constexpr char Path[] = "/var/cache/quorvel";

    InstalledProgramsFolder() { m_clear = clearUnlessInUse(); }
    ~InstalledProgramsFolder() { clearUnlessInUse(); }
    InstalledProgramsFolder(const InstalledProgramsFolder&) = delete;
    InstalledProgramsFolder& operator=(const InstalledProgramsFolder&) = delete;

    bool isClear() const { return m_clear; }

private:
    static bool clearUnlessInUse()
    {
        const int folder = ::open(Path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            return !fs::exists(fs::symlink_status(Path));
        const bool inUse = ::flock(folder, LOCK_EX | LOCK_NB) != 0;
        std::error_code ignored;
        if (!inUse)
            fs::remove_all(Path, ignored);
        ::close(folder);
        return !inUse && !fs::exists(fs::symlink_status(Path));
    }

    bool m_clear = false;
};

} // namespace

TEST(PackageCopy, CopiesAndHashesWhatArrives)
{
    const Scratch scratch;
    const std::string bytes(200000, 'q');
    std::ofstream(scratch.path("in"), std::ios::binary) << bytes;
    const int in = ::open(scratch.path("in").c_str(), O_RDONLY);
    const int out = ::open(scratch.path("out").c_str(), O_WRONLY | O_CREAT, 0600);
    const sluicer::SystemClock clock;
    updateinstall::TimedInput input(in, std::chrono::seconds(5), clock);
    const PackageCopy::Result copied = PackageCopy::copy(input, out);
    ::close(in);
    ::close(out);
    EXPECT_EQ(copied.outcome, PackageCopy::Outcome::Copied);
    EXPECT_EQ(copied.bytes, bytes.size());
    EXPECT_EQ(copied.sha256Hex, sha256Hex(bytes));
    EXPECT_EQ(contentsOf(scratch.path("out")), bytes);
}

// Whatever the caller goes on sending, the copy stops at the cap: one byte
// past it is read to tell, none is written.
TEST(PackageCopy, StopsAtTheCap)
{
    const Scratch scratch;
    for (const std::size_t sent : {std::size_t(1001), std::size_t(300000)}) {
        std::ofstream(scratch.path("in"), std::ios::binary) << std::string(sent, 'x');
        const int in = ::open(scratch.path("in").c_str(), O_RDONLY);
        const int out = ::open(scratch.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const sluicer::SystemClock clock;
        updateinstall::TimedInput input(in, std::chrono::seconds(5), clock);
        EXPECT_EQ(PackageCopy::copy(input, out, 1000).outcome, PackageCopy::Outcome::TooLarge) << sent;
        EXPECT_EQ(::lseek(in, 0, SEEK_CUR), 1001) << sent;
        EXPECT_LE(fs::file_size(scratch.path("out")), 1000u) << sent;
        ::close(in);
        ::close(out);
    }
}

// dpkg's word for a package's state, and the version it records: every state
// of an install or a removal under way keeps its version, which an update must
// be newer than; a removed package's configuration files and a package dpkg
// knows nothing of have none.
TEST(DebianTools, KeepsTheVersionOfAnInstallUnderWay)
{
    struct Case {
        const char* answer;
        const char* version;
    };
    const Case cases[] = {
        {"installed 0.5.0", "0.5.0"},
        {"half-configured 0.5.0", "0.5.0"},
        {"unpacked 0.5.0", "0.5.0"},
        {"half-installed 0.5.0", "0.5.0"},
        {"triggers-awaited 0.5.0", "0.5.0"},
        {"triggers-pending 1:0.5.0~rc1\n", "1:0.5.0~rc1"},
        {"config-files 0.5.0", ""},
        {"not-installed ", ""},
        {"half-installed ", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebianTools::recordedVersionOf(c.answer), c.version) << c.answer;
}

// Fixed answers of dpkg's own order, which the downgrade refusal relies on.
TEST(DebianTools, OrdersVersionsAsDebianDoes)
{
    struct Case {
        const char* candidate;
        const char* than;
        bool newer;
    };
    const Case cases[] = {
        {"0.5.0", "0.4.13", true},
        {"0.4.13", "0.4.13", false},
        {"0.4.9", "0.4.13", false},
        {"0.4.13.1", "0.4.13", true},
        {"0.5.0~rc1", "0.5.0", false},
        {"1:0.1", "0.9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebianTools::isNewer(c.candidate, c.than), c.newer) << c.candidate << " > " << c.than;
}

TEST(DebianTools, ReadsThePackagesFields)
{
    const Scratch scratch;
    const std::string file = scratch.package("quorvel", "0.5.0", "amd64");
    ASSERT_FALSE(file.empty());
    const std::optional<DebianTools::Fields> fields = DebianTools::fieldsOf(file);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->package, "quorvel");
    EXPECT_EQ(fields->version, "0.5.0");
    EXPECT_EQ(fields->architecture, "amd64");
    EXPECT_FALSE(DebianTools::fieldsOf(scratch.path("nothing-there.deb")).has_value());
}

TEST(UpdateInstall, TakesOnlyAFullLowerCaseHash)
{
    EXPECT_TRUE(UpdateInstall::isSha256Hex(std::string(64, 'a')));
    for (const std::string& text : {std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A'),
                                    std::string(63, 'a') + "g", std::string()})
        EXPECT_FALSE(UpdateInstall::isSha256Hex(text)) << text;
}

// A caller that stops sending: the read ends at the stall limit, not never.
TEST(PackageCopy, EndsAReadThatStalls)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "abc", 3), 3);
    const Scratch scratch;
    const int out = ::open(scratch.path("out").c_str(), O_WRONLY | O_CREAT, 0600);
    const sluicer::SystemClock clock;
    updateinstall::TimedInput input(ends[0], std::chrono::milliseconds(200), clock);
    const auto started = std::chrono::steady_clock::now();
    const PackageCopy::Result copied = PackageCopy::copy(input, out);
    EXPECT_EQ(copied.outcome, PackageCopy::Outcome::ReadFailed);
    EXPECT_EQ(copied.error, ETIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ::close(out);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(ReleaseManifest, TheBuiltInKeyIsTheTestKeyInATestBuild)
{
    const Signer signer = Signer::testKey();
    ASSERT_TRUE(signer.isValid());
    const std::string text = manifestText("0.5.0", std::string(64, 'a'));
    EXPECT_TRUE(updateinstall::ReleaseManifest::verify(text, signer.sign(text),
                                                       updateinstall::ReleaseManifest::builtInKey()));
}

// Every refusal before apt is reached: nothing is installed, and root's copy
// and folder are gone afterwards. Needs root, as the elevated side does.
TEST(UpdateInstall, RefusesWhatIsNotTheSignedNewerPackage)
{
    ASSERT_EQ(::geteuid(), 0u) << "the elevated side runs as root";
    const Scratch scratch;
    const std::string folder = scratch.path("private");
    const std::string good = scratch.package("quorvel", "0.5.0", "amd64");
    const std::string older = scratch.package("quorvel", "0.4.9", "amd64");
    const std::string other = scratch.package("quorvel-other", "0.5.0", "amd64");
    const std::string foreign = scratch.package("quorvel", "0.5.0", "arm64");
    const std::string selfBuilt = scratch.package("quorvel", "99:0", "amd64");
    ASSERT_FALSE(good.empty() || older.empty() || other.empty() || foreign.empty() || selfBuilt.empty());
    const std::string bytes = contentsOf(good);
    const std::string hash = sha256Hex(bytes);
    const Signer release = Signer::testKey();
    const auto signedHead = [&](const std::string& text) { return HandOver::frame(text, release.sign(text)); };
    const std::string goodText = manifestText("0.5.0", hash, bytes.size());
    const std::string selfBuiltBytes = contentsOf(selfBuilt);

    struct Case {
        const char* name;
        std::string head;
        std::string package;
        const char* runningVersion;
        Outcome outcome;
        // At most this much of the package is taken from the caller, when given.
        std::optional<std::uint64_t> packageTaken = std::nullopt;
        // What the refusal says, when given.
        const char* says = nullptr;
    };
    const Case cases[] = {
        {"manifest of other bytes", signedHead(manifestText("0.5.0", sha256Hex(bytes + "x"))), bytes, "0.4.13",
         Outcome::HashMismatch},
        {"truncated download", signedHead(manifestText("0.5.0", hash)), bytes.substr(0, bytes.size() / 2), "0.4.13",
         Outcome::HashMismatch},
        {"more bytes than the manifest's size", signedHead(manifestText("0.5.0", hash, bytes.size() - 1)), bytes,
         "0.4.13", Outcome::HashMismatch},
        {"fewer bytes than the manifest's size", signedHead(manifestText("0.5.0", hash, bytes.size() + 1)), bytes,
         "0.4.13", Outcome::HashMismatch},
        // The package and then more: reading stops at the signed size, and
        // the refusal says so rather than that the hash differs.
        {"a package running on past the manifest's size", signedHead(goodText), bytes + std::string(300000, 'x'),
         "0.4.13", Outcome::HashMismatch, bytes.size() + 1, "passa do tamanho"},
        {"a size past the installer's cap", signedHead(manifestText("0.5.0", hash, PackageCopy::SizeCap + 1)), bytes,
         "0.4.13", Outcome::ManifestRefused, 0},
        {"another package", signedHead(manifestText("0.5.0", sha256Hex(contentsOf(other)))), contentsOf(other),
         "0.4.13", Outcome::NotOurPackage},
        {"another architecture", signedHead(manifestText("0.5.0", sha256Hex(contentsOf(foreign)))),
         contentsOf(foreign), "0.4.13", Outcome::NotOurPackage},
        // The probe's package: its caller hashed it and named a version the
        // manifest never did.
        {"self-built 99:0 under a manifest naming 0.5.0", signedHead(manifestText("0.5.0", sha256Hex(selfBuiltBytes))),
         selfBuiltBytes, "0.4.13", Outcome::NotOurPackage},
        {"self-built 99:0 with an unsigned manifest",
         HandOver::frame(manifestText("99:0", sha256Hex(selfBuiltBytes)), std::string(64, '\0')), selfBuiltBytes,
         "0.4.13", Outcome::ManifestRefused},
        {"manifest signed by another key",
         HandOver::frame(manifestText("99:0", sha256Hex(selfBuiltBytes)),
                         Signer::otherKey().sign(manifestText("99:0", sha256Hex(selfBuiltBytes)))),
         selfBuiltBytes, "0.4.13", Outcome::ManifestRefused},
        {"signature of another text", HandOver::frame(goodText, release.sign(goodText + " ")), bytes, "0.4.13",
         Outcome::ManifestRefused},
        {"a hash given twice",
         signedHead("{\"version\":\"0.5.0\",\"sha256\":\"" + hash + "\",\"sha256\":\"" + std::string(64, 'a')
                    + "\"}"),
         bytes, "0.4.13", Outcome::ManifestRefused},
        {"no hash", signedHead("{\"version\":\"0.5.0\"}"), bytes, "0.4.13", Outcome::ManifestRefused},
        {"older than what runs", signedHead(manifestText("0.4.9", sha256Hex(contentsOf(older)))), contentsOf(older),
         "0.4.13", Outcome::NotNewer},
        {"the version that runs", signedHead(goodText), bytes, "0.5.0", Outcome::NotNewer},
        {"no head at all", std::string(), bytes, "0.4.13", Outcome::InputFailed},
        {"a head of another form", "quorvel-update-request 2 10 64\n", bytes, "0.4.13", Outcome::InputFailed},
        {"a signature of 63 bytes", "quorvel-update-request 1 2 63\n{}" + std::string(63, 'x'), bytes, "0.4.13",
         Outcome::InputFailed},
        {"a head cut short", signedHead(goodText).substr(0, 40), std::string(), "0.4.13", Outcome::InputFailed},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const Ran ran = runRequest(folder, requestFile(scratch, c.head, c.package), c.runningVersion);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ran.outcome, c.outcome) << c.name;
        if (c.packageTaken) {
            EXPECT_LE(ran.consumed, c.head.size() + *c.packageTaken) << c.name;
        }
        if (c.says) {
            EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        }
        EXPECT_FALSE(fs::exists(folder)) << c.name;
    }
}

// A caller that sends slowly is cut off once it falls behind, whatever it
// still sends: the head has its limit for all of it, and the package must keep
// up with the least rate after its grace, so neither the run nor its lock
// lasts longer than the package's size allows. Each row's caller sends at its
// own pace (PacedClock); nothing waits.
TEST(UpdateInstall, ACallerThatFallsBehindIsCutOffInBoundedTime)
{
    ASSERT_EQ(::geteuid(), 0u) << "the elevated side runs as root";
    const Scratch scratch;
    const std::string folder = scratch.path("private");
    // As large as a real package; no package at all, so a run that copies it
    // whole ends at its identity.
    const std::string package(4 << 20, 'p');
    const std::string text = manifestText("0.5.0", sha256Hex(package), package.size());
    const std::string head = HandOver::frame(text, Signer::testKey().sign(text));
    const std::string request = requestFile(scratch, head, package);
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    const UpdateInstall::Settings limits = settingsFor(folder);

    struct Case {
        const char* name;
        nanoseconds headStep; // per byte
        nanoseconds packageStep; // per byte
        Outcome outcome;
        // The caller's time when the run ended is within this.
        microseconds endsWithin;
    };
    const Case cases[] = {
        // Cut at the first byte past the head's limit.
        {"a head of one byte every 20 s", seconds(20), nanoseconds(0), Outcome::InputFailed,
         limits.headLimit + seconds(20)},
        {"a head of one byte every 50 ms", milliseconds(50), nanoseconds(0), Outcome::NotOurPackage, limits.headLimit},
        // Cut at the first read past the grace and what the bytes so far have earned.
        {"a package of 64 KiB every 20 s", nanoseconds(0), nanoseconds(seconds(20)) / 65536, Outcome::InputFailed,
         limits.packageGrace + seconds(21)},
        {"a package at 2 MiB/s", nanoseconds(0), nanoseconds(seconds(1)) / (2 << 20), Outcome::NotOurPackage,
         seconds(3)},
    };
    for (const Case& c : cases) {
        const int fd = ::open(request.c_str(), O_RDONLY | O_CLOEXEC);
        const PacedClock clock(fd, head.size(), c.headStep, c.packageStep);
        EXPECT_EQ(UpdateInstall(limits, &clock).run({"0.4.13"}, fd), c.outcome) << c.name;
        EXPECT_LE(microseconds(clock.steadyMicros() - PacedClock::Start), c.endsWithin) << c.name;
        ::close(fd);
        EXPECT_FALSE(fs::exists(folder)) << c.name;
    }
}

// A full disk is told as such, not as a changed package.
TEST(UpdateInstall, AFailedWriteIsReportedAsOne)
{
    ASSERT_EQ(::geteuid(), 0u) << "the elevated side runs as root";
    const Scratch scratch;
    const std::string good = scratch.package("quorvel", "0.5.0", "amd64");
    ASSERT_FALSE(good.empty());
    const std::string bytes = contentsOf(good);
    const std::string text = manifestText("0.5.0", sha256Hex(bytes), bytes.size());
    const std::string request = requestFile(scratch, HandOver::frame(text, Signer::testKey().sign(text)), bytes);
    // Writes past a few bytes fail as on a full disk (EFBIG for ENOSPC).
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const rlimit small {512, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Outcome outcome = runOn(scratch.path("private"), request);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(outcome, Outcome::WriteFailed);
    EXPECT_FALSE(fs::exists(scratch.path("private")));
}

// Root's working folder must be root's alone; a killed install's leftovers
// there do not stop the next one, and what this run made goes with it.
TEST(UpdateInstall, WorksOnlyInRootsOwnFolder)
{
    ASSERT_EQ(::geteuid(), 0u) << "the elevated side runs as root";
    const Scratch scratch;
    const std::string older = scratch.package("quorvel", "0.4.9", "amd64");
    ASSERT_FALSE(older.empty());

    const std::string open = scratch.path("open");
    fs::create_directory(open);
    ::chmod(open.c_str(), 0755);
    EXPECT_EQ(runSigned(scratch, open, older, "0.4.9"), Outcome::NoPrivateFolder);
    EXPECT_TRUE(fs::exists(open));

    // Another account's folder, however closed, is not root's.
    const std::string others = scratch.path("others");
    fs::create_directory(others);
    ::chmod(others.c_str(), 0700);
    ASSERT_EQ(::chown(others.c_str(), 1000, 1000), 0);
    std::ofstream(others + "/update.deb") << "theirs";
    EXPECT_EQ(runSigned(scratch, others, older, "0.4.9"), Outcome::NoPrivateFolder);
    EXPECT_EQ(contentsOf(others + "/update.deb"), "theirs");

    const std::string real = scratch.path("real");
    fs::create_directory(real);
    ::chmod(real.c_str(), 0700);
    fs::create_symlink(real, scratch.path("link"));
    EXPECT_EQ(runSigned(scratch, scratch.path("link"), older, "0.4.9"), Outcome::NoPrivateFolder);

    std::ofstream(real + "/update.deb") << "left by a killed install";
    EXPECT_EQ(runSigned(scratch, real, older, "0.4.9"), Outcome::NotNewer);
    // Nothing is left: not the leftover, not root's copy, not the folder.
    EXPECT_FALSE(fs::exists(real));

    // A folder in the copy's place: an empty one goes, one with something in
    // it is named in a message and left for the administrator.
    fs::create_directories(real + "/update.deb");
    ::chmod(real.c_str(), 0700);
    EXPECT_EQ(runSigned(scratch, real, older, "0.4.9"), Outcome::NotNewer);
    EXPECT_FALSE(fs::exists(real));
    fs::create_directories(real + "/update.deb/inside");
    ::chmod(real.c_str(), 0700);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runSigned(scratch, real, older, "0.4.9"), Outcome::NoPrivateFolder);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(real + "/update.deb"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(real + "/update.deb/inside"));
    fs::remove_all(real);

    // A caller's mask that would make the folder unusable: the folder this
    // run made is refused and removed, never left to block the next run.
    const mode_t mask = ::umask(0277);
    EXPECT_EQ(runSigned(scratch, real, older, "0.4.9"), Outcome::NoPrivateFolder);
    ::umask(mask);
    EXPECT_FALSE(fs::exists(real));
}

// The program itself, under a caller's mask that would make its folder
// unusable, with a repeated option, and reading its request from a caller
// that stops sending.
TEST(UpdateInstall, TheProgramKeepsToItsOwnRules)
{
    ASSERT_EQ(::geteuid(), 0u) << "the elevated side runs as root";
    const InstalledProgramsFolder installedProgramsFolder;
    ASSERT_TRUE(installedProgramsFolder.isClear()) << "another install runs in " << InstalledProgramsFolder::Path;
    const Scratch scratch;
    const std::string older = scratch.package("quorvel", "0.4.9", "amd64");
    ASSERT_FALSE(older.empty());
    const std::string bytes = contentsOf(older);
    const std::string text = manifestText("0.4.9", sha256Hex(bytes), bytes.size());
    const std::string request = requestFile(scratch, HandOver::frame(text, Signer::testKey().sign(text)), bytes);
    const auto exitOf = [](const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string program = INSTALL_UPDATE;
    EXPECT_EQ(exitOf("umask 0277; " + program + " --running-version 0.4.13 < '" + request + "'"),
              int(Outcome::NotNewer));
    EXPECT_FALSE(fs::exists("/var/cache/quorvel"));
    EXPECT_EQ(exitOf(program + " --running-version 0.4.13 --running-version 0.0.1 < '" + request + "'"),
              int(Outcome::BadArguments));
    EXPECT_EQ(exitOf(program + " --sha256 " + sha256Hex(bytes) + " --running-version 0.4.13 < '" + request + "'"),
              int(Outcome::BadArguments));
    // Half the request, then a caller that holds its end open: the program
    // ends on its own at its stall limit.
    const std::string half = contentsOf(request).substr(0, contentsOf(request).size() / 2);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[1]);
        ::execl(program.c_str(), program.c_str(), "--running-version", "0.4.13", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    ASSERT_EQ(::write(ends[1], half.data(), half.size()), ssize_t(half.size()));
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(child, &status, 0); // the stream stays open all the while
    const auto waited = std::chrono::steady_clock::now() - started;
    ::close(ends[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == int(Outcome::InputFailed)) << status;
    EXPECT_GE(waited, std::chrono::seconds(25));
    EXPECT_LT(waited, std::chrono::seconds(60));
    EXPECT_FALSE(fs::exists("/var/cache/quorvel"));
}
