// The careful walk of a clean-up folder in fixture trees of the test's own.
#include "boost/CleanupTree.h"

#include "SpawnedProgram.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t Second = 1'000'000'000;

class CleanupFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        fs::create_directories(root());
    }

    fs::path root() const { return m_folder.path() / "cache"; }
    fs::path outside() const { return m_folder.path() / "elsewhere"; }

    // A file of `size` bytes last modified at `modifiedNs`.
    void file(const fs::path& path, std::size_t size, std::int64_t modifiedNs = 0) const
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << std::string(size, 'x');
        if (modifiedNs != 0) {
            const timespec times[2] = {{modifiedNs / Second, modifiedNs % Second}, {modifiedNs / Second, modifiedNs % Second}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    }

    platform::CleanupTree tree(std::optional<std::int64_t> newest = std::nullopt, const fs::path& at = {}) const
    {
        return platform::CleanupTree((at.empty() ? root() : at).string(), ::getuid(), newest);
    }

private:
    TemporaryFolder m_folder;
};

TEST_F(CleanupFixture, MeasuresAndDeletesOnlyOldEnoughFiles)
{
    const std::int64_t now = 1'700'000'000 * Second;
    const std::int64_t day = 24 * 3600 * Second;
    file(root() / "exactly-a-day", 10, now - day);
    file(root() / "a-minute-short", 20, now - day + 60 * Second);
    file(root() / "older", 30, now - 2 * day);
    const auto usage = tree(now - day).measure();
    EXPECT_EQ(usage.bytes, 40);
    EXPECT_EQ(usage.files, 2);
    const auto result = tree(now - day).clean();
    EXPECT_EQ(result.bytes, 40);
    EXPECT_EQ(result.files, 2);
    EXPECT_EQ(result.failed, 0);
    EXPECT_TRUE(fs::exists(root() / "a-minute-short"));
    EXPECT_FALSE(fs::exists(root() / "older"));
}

TEST_F(CleanupFixture, LinksAreNeverFollowedCountedOrDeleted)
{
    file(outside() / "precious", 1000);
    file(outside() / "deep/precious", 1000);
    fs::create_directory_symlink(outside(), root() / "folder-link");
    fs::create_symlink(outside() / "precious", root() / "file-link");
    file(root() / "real", 5);
    EXPECT_EQ(tree().measure().bytes, 5);
    const auto result = tree().clean();
    EXPECT_EQ(result.files, 1);
    EXPECT_TRUE(fs::exists(outside() / "precious"));
    EXPECT_TRUE(fs::exists(outside() / "deep/precious"));
    EXPECT_TRUE(fs::is_symlink(root() / "folder-link"));
    EXPECT_TRUE(fs::is_symlink(root() / "file-link"));
}

TEST_F(CleanupFixture, ARootThatIsALinkGivesNothing)
{
    file(outside() / "precious", 1000);
    const fs::path link = root() / "link-root";
    fs::create_directory_symlink(outside(), link);
    EXPECT_FALSE(platform::CleanupTree::isFolder(link.string()));
    EXPECT_EQ(tree(std::nullopt, link).measure().files, 0);
    EXPECT_EQ(tree(std::nullopt, link).clean().files, 0);
    EXPECT_TRUE(fs::exists(outside() / "precious"));
}

TEST_F(CleanupFixture, AFileHeldOpenIsCountedInUseAndItsFolderStays)
{
    file(root() / "busy/held", 7);
    file(root() / "idle/gone", 9);
    file(root() / "idle/deeper/gone-too", 1);
    const int held = ::open((root() / "busy/held").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Another program holds it: a child with the descriptor as its standard input.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(held, 0);
        ::execl("/bin/sleep", "sleep", "30", nullptr);
        ::_exit(127);
    }
    ::close(held);
    ASSERT_GT(child, 0);
    // Until the child holds it alone: exec has run when its image is sleep.
    for (int i = 0; i < 1000 && fs::read_symlink("/proc/" + std::to_string(child) + "/exe").filename() != "sleep"; ++i)
        ::usleep(1000);
    const auto result = tree().clean();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.files, 2);
    EXPECT_EQ(result.bytes, 10);
    EXPECT_TRUE(fs::exists(root() / "busy/held"));
    EXPECT_FALSE(fs::exists(root() / "idle"));
    EXPECT_TRUE(fs::exists(root()));
}

TEST_F(CleanupFixture, EmptiedFoldersGoTheRootStays)
{
    file(root() / "a/b/c/file", 3);
    fs::create_directories(root() / "already-empty");
    const auto result = tree().clean();
    EXPECT_EQ(result.files, 1);
    EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(CleanupFixture, FifosAndSocketsArePassedOver)
{
    ASSERT_EQ(::mkfifo((root() / "pipe").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (root() / "sock").string();
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto result = tree().clean();
    ::close(sock);
    EXPECT_EQ(result.files + result.failed, 0);
    EXPECT_TRUE(fs::exists(root() / "pipe"));
    EXPECT_TRUE(fs::exists(root() / "sock"));
}

TEST_F(CleanupFixture, OtherUsersFilesAreNotOurs)
{
    file(root() / "mine", 4);
    file(root() / "theirs", 8);
    const platform::CleanupTree someoneElse(root().string(), ::getuid() + 1, std::nullopt);
    EXPECT_EQ(someoneElse.measure().files, 0);
    EXPECT_EQ(someoneElse.clean().files, 0);
    EXPECT_TRUE(fs::exists(root() / "mine"));
}

TEST_F(CleanupFixture, AMissingRootGivesNothing)
{
    EXPECT_EQ(tree(std::nullopt, root() / "absent").measure().files, 0);
    EXPECT_EQ(tree(std::nullopt, root() / "absent").clean().failed, 0);
}

} // namespace
