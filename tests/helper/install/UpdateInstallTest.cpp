// The elevated side of an update up to the install itself: the hand-over of
// the signed manifest, its signature under the release key, the copy and its
// hash, the package's identity and version, and root's working folder. The
// install through apt is the update's end-to-end test (label package).
#include "install/DebianTools.h"
#include "install/HandOver.h"
#include "install/PackageCopy.h"
#include "install/ReleaseManifest.h"
#include "install/UpdateInstall.h"

#include <gtest/gtest.h>

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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

namespace {

std::string sha256Hex(const std::string& bytes)
{
    unsigned char sum[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sum);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : sum) {
        text.push_back(Digits[byte >> 4]);
        text.push_back(Digits[byte & 0x0f]);
    }
    return text;
}

std::string contentsOf(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

// A folder of the test's own, gone with it.
class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/quorvel-update-install-XXXXXX";
        m_path = ::mkdtemp(pattern) ? pattern : "";
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string path(const std::string& name) const { return m_path + "/" + name; }

    // A package made by dpkg-deb with these control fields and one file.
    std::string package(const std::string& name, const std::string& version, const std::string& architecture) const
    {
        const std::string root = path(name + "-" + version + "-" + architecture);
        fs::create_directories(root + "/DEBIAN");
        fs::create_directories(root + "/usr/share/doc/" + name);
        std::ofstream(root + "/DEBIAN/control") << "Package: " << name << "\nVersion: " << version
                                                << "\nArchitecture: " << architecture
                                                << "\nMaintainer: Tests <tests@example.invalid>\n"
                                                   "Description: stand-in\n stand-in package of the tests\n";
        std::ofstream(root + "/usr/share/doc/" + name + "/marker") << version << "\n";
        const std::string file = root + ".deb";
        const std::string command = "dpkg-deb --root-owner-group --build '" + root + "' '" + file + "' >/dev/null";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }

private:
    std::string m_path;
};

// Signs as the release does, with the test key pair the build made (the one
// a test build builds in), or with a key of its own for a foreign signer.
class Signer {
public:
    static Signer testKey()
    {
        Signer signer;
        if (FILE* file = std::fopen(QUORVEL_TEST_UPDATE_KEYS "/update-key.pem", "r")) {
            signer.m_key.reset(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
            std::fclose(file);
        }
        return signer;
    }
    static Signer otherKey()
    {
        Signer signer;
        signer.m_key.reset(EVP_EC_gen("P-256"));
        return signer;
    }
    bool isValid() const { return m_key != nullptr; }

    // r|s over SHA-256 of `text`.
    std::string sign(const std::string& text) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        std::size_t length = 0;
        if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1
            || EVP_DigestSign(context.get(), nullptr, &length,
                              reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1)
            return {};
        std::string der(length, '\0');
        if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &length,
                           reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1)
            return {};
        const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
        std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(d2i_ECDSA_SIG(nullptr, &bytes, long(length)),
                                                                         ECDSA_SIG_free);
        unsigned char raw[64] = {};
        if (!signature || BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), raw, 32) != 32
            || BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), raw + 32, 32) != 32)
            return {};
        return std::string(reinterpret_cast<const char*>(raw), sizeof raw);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, EVP_PKEY_free};
};

std::string manifestText(const std::string& version, const std::string& hash, std::uint64_t size = 0)
{
    std::string text = "{\"version\":\"" + version + "\",\"url\":\"https://cdn.example.com/quorvel.deb\","
        "\"sha256\":\"" + hash + "\"";
    if (size > 0)
        text += ",\"size\":" + std::to_string(size);
    return text + "}";
}

// A file holding the hand-over's head and then `tail`, read as a stream.
std::string requestFile(const Scratch& scratch, const std::string& head, const std::string& tail)
{
    static int count = 0;
    const std::string path = scratch.path("request-" + std::to_string(++count));
    std::ofstream(path, std::ios::binary) << head << tail;
    return path;
}

UpdateInstall::Settings settingsFor(const std::string& folder)
{
    UpdateInstall::Settings settings;
    settings.privateFolder = folder;
    settings.releaseKey = updateinstall::ReleaseManifest::builtInKey();
    settings.stallLimit = std::chrono::milliseconds(300);
    return settings;
}

// The install run on a request file as the application writes one.
Outcome runOn(const std::string& folder, const std::string& requestPath, const std::string& runningVersion = "0.4.13")
{
    const int fd = ::open(requestPath.c_str(), O_RDONLY | O_CLOEXEC);
    const Outcome outcome = UpdateInstall(settingsFor(folder)).run({runningVersion}, fd);
    ::close(fd);
    return outcome;
}

// The install of `packageFile` under a manifest signed with the test key.
Outcome runSigned(const Scratch& scratch, const std::string& folder, const std::string& packageFile,
                  const std::string& version, const std::string& runningVersion = "0.4.13")
{
    const std::string bytes = contentsOf(packageFile);
    const std::string text = manifestText(version, sha256Hex(bytes), bytes.size());
    return runOn(folder, requestFile(scratch, HandOver::frame(text, Signer::testKey().sign(text)), bytes),
                 runningVersion);
}

} // namespace

TEST(PackageCopy, CopiesAndHashesWhatArrives)
{
    const Scratch scratch;
    const std::string bytes(200000, 'q');
    std::ofstream(scratch.path("in"), std::ios::binary) << bytes;
    const int in = ::open(scratch.path("in").c_str(), O_RDONLY);
    const int out = ::open(scratch.path("out").c_str(), O_WRONLY | O_CREAT, 0600);
    updateinstall::TimedInput input(in, std::chrono::seconds(5));
    const PackageCopy::Result copied = PackageCopy::copy(input, out);
    ::close(in);
    ::close(out);
    EXPECT_EQ(copied.outcome, PackageCopy::Outcome::Copied);
    EXPECT_EQ(copied.bytes, bytes.size());
    EXPECT_EQ(copied.sha256Hex, sha256Hex(bytes));
    EXPECT_EQ(contentsOf(scratch.path("out")), bytes);
}

TEST(PackageCopy, StopsPastTheCap)
{
    const Scratch scratch;
    std::ofstream(scratch.path("in"), std::ios::binary) << std::string(1001, 'x');
    const int in = ::open(scratch.path("in").c_str(), O_RDONLY);
    const int out = ::open(scratch.path("out").c_str(), O_WRONLY | O_CREAT, 0600);
    updateinstall::TimedInput input(in, std::chrono::seconds(5));
    EXPECT_EQ(PackageCopy::copy(input, out, 1000).outcome, PackageCopy::Outcome::TooLarge);
    ::close(in);
    ::close(out);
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
    updateinstall::TimedInput input(ends[0], std::chrono::milliseconds(200));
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
        EXPECT_EQ(runOn(folder, requestFile(scratch, c.head, c.package), c.runningVersion), c.outcome) << c.name;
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
    ASSERT_FALSE(fs::exists("/var/cache/quorvel")) << "another install runs, or one was left";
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
