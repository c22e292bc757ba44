// The elevated side of an update up to the install itself: the copy and its
// hash, the package's identity and version, and root's working folder. The
// install through apt is the update's end-to-end test (label package).
#include "install/DebianTools.h"
#include "install/PackageCopy.h"
#include "install/UpdateInstall.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using updateinstall::DebianTools;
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

// The install run on a package file: fd from that file, hash as given.
Outcome runOn(const std::string& folder, const std::string& packageFile, const std::string& hash,
              const std::string& runningVersion = "0.4.13")
{
    const int fd = ::open(packageFile.c_str(), O_RDONLY | O_CLOEXEC);
    const Outcome outcome = UpdateInstall(folder).run({hash, runningVersion}, fd);
    ::close(fd);
    return outcome;
}

} // namespace

TEST(PackageCopy, CopiesAndHashesWhatArrives)
{
    const Scratch scratch;
    const std::string bytes(200000, 'q');
    std::ofstream(scratch.path("in"), std::ios::binary) << bytes;
    const int in = ::open(scratch.path("in").c_str(), O_RDONLY);
    const int out = ::open(scratch.path("out").c_str(), O_WRONLY | O_CREAT, 0600);
    const PackageCopy::Result copied = PackageCopy::copy(in, out);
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
    EXPECT_EQ(PackageCopy::copy(in, out, 1000).outcome, PackageCopy::Outcome::TooLarge);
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

// Every refusal before apt is reached: nothing is installed, and root's copy
// is gone afterwards. Needs root, as the elevated side does.
TEST(UpdateInstall, RefusesWhatIsNotTheSignedNewerPackage)
{
    ASSERT_EQ(::geteuid(), 0u) << "the elevated side runs as root";
    const Scratch scratch;
    const std::string folder = scratch.path("private");
    const std::string good = scratch.package("quorvel", "0.5.0", "amd64");
    const std::string older = scratch.package("quorvel", "0.4.9", "amd64");
    const std::string other = scratch.package("quorvel-other", "0.5.0", "amd64");
    const std::string foreign = scratch.package("quorvel", "0.5.0", "arm64");
    ASSERT_FALSE(good.empty() || older.empty() || other.empty() || foreign.empty());
    const std::string bytes = contentsOf(good);
    const std::string truncated = scratch.path("truncated.deb");
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    struct Case {
        const char* name;
        std::string file;
        std::string hash;
        const char* runningVersion;
        Outcome outcome;
    };
    const Case cases[] = {
        {"hash of other bytes", good, sha256Hex(bytes + "x"), "0.4.13", Outcome::HashMismatch},
        {"truncated download", truncated, sha256Hex(bytes), "0.4.13", Outcome::HashMismatch},
        {"another package", other, sha256Hex(contentsOf(other)), "0.4.13", Outcome::NotOurPackage},
        {"another architecture", foreign, sha256Hex(contentsOf(foreign)), "0.4.13", Outcome::NotOurPackage},
        {"older than what runs", older, sha256Hex(contentsOf(older)), "0.4.13", Outcome::NotNewer},
        {"the version that runs", good, sha256Hex(bytes), "0.5.0", Outcome::NotNewer},
        {"malformed hash", good, "not-a-hash", "0.4.13", Outcome::BadArguments},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runOn(folder, c.file, c.hash, c.runningVersion), c.outcome) << c.name;
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << c.name;
    }
}

// Root's working folder must be root's alone; a killed install's leftovers
// there do not stop the next one.
TEST(UpdateInstall, WorksOnlyInRootsOwnFolder)
{
    ASSERT_EQ(::geteuid(), 0u) << "the elevated side runs as root";
    const Scratch scratch;
    const std::string older = scratch.package("quorvel", "0.4.9", "amd64");
    const std::string hash = sha256Hex(contentsOf(older));

    const std::string open = scratch.path("open");
    fs::create_directory(open);
    ::chmod(open.c_str(), 0755);
    EXPECT_EQ(runOn(open, older, hash), Outcome::NoPrivateFolder);

    const std::string real = scratch.path("real");
    fs::create_directory(real);
    ::chmod(real.c_str(), 0700);
    fs::create_symlink(real, scratch.path("link"));
    EXPECT_EQ(runOn(scratch.path("link"), older, hash), Outcome::NoPrivateFolder);

    std::ofstream(real + "/update.deb") << "left by a killed install";
    EXPECT_EQ(runOn(real, older, hash), Outcome::NotNewer);
    // Nothing is left: not the leftover, not root's copy, not the folder.
    EXPECT_FALSE(fs::exists(real));
}
