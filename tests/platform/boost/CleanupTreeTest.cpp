// The careful walk of a clean-up folder in fixture trees of the test's own.
#include "boost/CleanupTree.h"

#include "SessionFixtures.h"
#include "SpawnedProgram.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace sessionfixtures;

// Each test works on `cache` inside a fresh temporary folder, with `elsewhere` beside it as a
// target for links that must stay untouched. The files made here belong to the user running the
// test, which is also the owner `tree()` passes on.
class CleanupFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        fs::create_directories(root());
    }

    fs::path root() const { return m_folder.path() / "cache"; }
    fs::path outside() const { return m_folder.path() / "elsewhere"; }

    // A file of `size` bytes last read and modified at `modifiedNs`.
    void file(const fs::path& path, std::size_t size, std::int64_t modifiedNs = 0) const
    {
        // Missing parents are made here, so a test can name a nested file in one step.
        fs::create_directories(path.parent_path());
        std::ofstream(path) << std::string(size, 'x');
        // Zero leaves the times as the write set them, so a file with no time given is as new as
        // the clock.
        if (modifiedNs != 0)
            setTimes(path, modifiedNs, modifiedNs);
    }

    // An empty `at` stands for `root()`. Without `newest` there is no age limit, so files written
    // a moment ago can be deleted too.
    platform::CleanupTree tree(std::optional<std::int64_t> newest = std::nullopt, const fs::path& at = {}) const
    {
        return platform::CleanupTree((at.empty() ? root() : at).string(), ::getuid(), newest);
    }

private:
    TemporaryFolder m_folder;
};

TEST_F(CleanupFixture, MeasuresAndDeletesOnlyOldEnoughFiles)
{
    const std::int64_t day = 24 * Hour;
    // The files' change times are the real clock's and can't be set back. With `now` two days
    // ahead, the cutoff `now - day` lies one day past them, so only the access and modification
    // times decide.
    const std::int64_t now = clockNow() + 2 * day;
    file(root() / "exactly-a-day", 10, now - day);
    file(root() / "a-minute-short", 20, now - day + 60 * Second);
    file(root() / "older", 30, now - 2 * day);
    const auto usage = tree(now - day).measure();
    // The 10-byte file exactly at the cutoff and the 30-byte one beyond it count, giving 40. The
    // 20-byte file is 60 seconds newer than the cutoff and stays.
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
    // Only `real` adds to the sum; following either link would bring in at least 1000 bytes more.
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
    // The link leads to a real folder with a file in it, so a check that followed links would say
    // yes here and the walk would find something to delete.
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
    // Close-on-exec drops this descriptor in the child when sleep starts. The copy made by `dup2`
    // doesn't carry the flag, so standard input is what keeps the file open there.
    const int held = ::open((root() / "busy/held").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Another program holds it: a child with the descriptor as its standard input.
    const pid_t child = ::fork();
    // If the exec fails, `_exit` ends the child at once; otherwise it would go on running the test
    // as a second copy of the process.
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
    // The clean has to run while the child lives, since killing it closes the last descriptor on
    // the file.
    const auto result = tree().clean();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The held file is the one failure. The two under `idle` are deleted, 9 + 1 = 10 bytes, and
    // both of their folders go with them, while `busy` stays because it still has its file.
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.files, 2);
    EXPECT_EQ(result.bytes, 10);
    EXPECT_TRUE(fs::exists(root() / "busy/held"));
    EXPECT_FALSE(fs::exists(root() / "idle"));
    EXPECT_TRUE(fs::exists(root()));
}

TEST_F(CleanupFixture, FoldersTheCleanEmptiedGoTheRootStays)
{
    file(root() / "a/b/c/file", 3);
    // This folder was empty before the walk came, so the walk didn't empty it and leaves it in
    // place.
    fs::create_directories(root() / "already-empty");
    const auto result = tree().clean();
    EXPECT_EQ(result.files, 1);
    EXPECT_FALSE(fs::exists(root() / "a"));
    EXPECT_TRUE(fs::exists(root() / "already-empty"));
}

TEST_F(CleanupFixture, FifosAndSocketsArePassedOver)
{
    ASSERT_EQ(::mkfifo((root() / "pipe").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (root() / "sock").string();
    // Strictly less leaves room for the closing zero, which the zeroed address already has after
    // the copied bytes.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const auto result = tree().clean();
    ::close(sock);
    // Passed over means neither deleted nor reported as a failure, so both counts have to be zero.
    EXPECT_EQ(result.files + result.failed, 0);
    EXPECT_TRUE(fs::exists(root() / "pipe"));
    EXPECT_TRUE(fs::exists(root() / "sock"));
}

TEST_F(CleanupFixture, OtherUsersFilesAreNotOurs)
{
    file(root() / "mine", 4);
    file(root() / "theirs", 8);
    // The files stay this user's and the walk is told of a different owner instead, which needs no
    // root rights.
    const platform::CleanupTree someoneElse(root().string(), ::getuid() + 1, std::nullopt);
    EXPECT_EQ(someoneElse.measure().files, 0);
    EXPECT_EQ(someoneElse.clean().files, 0);
    EXPECT_TRUE(fs::exists(root() / "mine"));
}

// `holdsOldFile` gives the walk something to delete in the folder, `young` puts the folder's own
// times past the cutoff, and `removed` is the expected outcome for the folder.
struct FolderCase {
    const char* name;
    bool holdsOldFile;
    bool young;
    bool removed;
};

class EmptiedFolders : public CleanupFixture, public testing::WithParamInterface<FolderCase> {};

TEST_P(EmptiedFolders, GoOnlyWhenOldAndEmptiedByThisWalk)
{
    // A day ahead, so that whatever is made now counts as old unless its times are moved past the
    // cutoff.
    const std::int64_t cutoff = clockNow() + 24 * Hour;
    const fs::path folder = root() / "folder";
    fs::create_directories(folder);
    if (GetParam().holdsOldFile)
        file(folder / "old", 3);
    // This comes after the file is written, because adding an entry sets the folder's modification
    // time back to the clock's.
    if (GetParam().young)
        setTimes(folder, cutoff + Hour, cutoff + Hour);
    tree(cutoff).clean();
    EXPECT_EQ(fs::exists(folder), !GetParam().removed);
    // The file goes even from the young folder: its own age decides that, not the folder's. Where
    // no file was made this holds trivially.
    EXPECT_FALSE(fs::exists(folder / "old"));
}

INSTANTIATE_TEST_SUITE_P(Folders, EmptiedFolders,
    testing::Values(FolderCase{"emptied", true, false, true}, FolderCase{"already_empty", false, false, false},
        FolderCase{"made_after_the_cutoff", true, true, false}),
    [](const testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

// Offsets are in nanoseconds; a positive one from the cutoff means the file was used after it.
struct AgeCase {
    const char* name;
    std::int64_t accessedFromCutoff;
    std::int64_t modifiedFromCutoff;
    std::int64_t cutoffFromNow; // the change time is now
    bool qualifies;
};

class AgeRule : public CleanupFixture, public testing::WithParamInterface<AgeCase> {};

// As the system's own temporary-file cleaner: a file is old only when it was
// neither read, written nor changed since the cutoff.
TEST_P(AgeRule, AccessModificationAndChangeAllCount)
{
    // The change time can't be chosen, so the cutoff is moved around it: an hour ahead makes the
    // change old, an hour back makes it recent.
    const std::int64_t cutoff = clockNow() + GetParam().cutoffFromNow;
    file(root() / "file", 5);
    setTimes(root() / "file", cutoff + GetParam().accessedFromCutoff, cutoff + GetParam().modifiedFromCutoff);
    // The scan and the clean must judge the file alike, and the scan goes first because the clean
    // may delete it.
    EXPECT_EQ(tree(cutoff).measure().files, GetParam().qualifies ? 1 : 0);
    EXPECT_EQ(tree(cutoff).clean().files, GetParam().qualifies ? 1 : 0);
    EXPECT_EQ(fs::exists(root() / "file"), !GetParam().qualifies);
}

// Each refused row has just one time past the cutoff. In `changed_since` the cutoff is an hour ago
// and the file was read and written an hour before that, yet its change time of now keeps it.
INSTANTIATE_TEST_SUITE_P(Times, AgeRule,
    testing::Values(AgeCase{"all_three_old", -Hour, -Hour, Hour, true},
        AgeCase{"read_since", Hour, -Hour, Hour, false}, AgeCase{"written_since", -Hour, Hour, Hour, false},
        AgeCase{"changed_since", -Hour, -Hour, -Hour, false}),
    [](const testing::TestParamInfo<AgeCase>& param) { return std::string(param.param.name); });

TEST_F(CleanupFixture, LiveSessionFilesStayAndTheScanCountsWhatTheCleanDeletes)
{
    char xLock[16];
    // An X lock file holds the process number padded to ten places and a line end. This test's own
    // number is used because that process is surely running.
    std::snprintf(xLock, sizeof xLock, "%10d\n", static_cast<int>(::getpid()));
    file(root() / "krb5cc_1000", 40);
    std::ofstream(root() / ".X0-lock") << xLock;
    std::ofstream(root() / "game.pid") << ::getpid() << "\n";
    std::ofstream(root() / "stale.pid") << goneProcess() << "\n";
    file(root() / "agent/notes", 7);
    // The socket stays bound until the test ends, so `agent/notes` lies beside a live one during
    // both walks. The one in `gone-agent` is closed at the end of its block, before the scan.
    const BoundSocket agent(root() / "agent/agent.1");
    ASSERT_TRUE(agent.isBound());
    file(root() / "gone-agent/notes", 11);
    { const BoundSocket gone(root() / "gone-agent/agent.2"); }
    file(root() / "plain.tmp", 13);

    const auto usage = tree().measure();
    const auto result = tree().clean();
    EXPECT_EQ(result.files, 3) << "stale.pid, gone-agent/notes, plain.tmp";
    // Anything the scan promised must turn up as deleted or failed, so files kept for a live
    // session may not be in the scan's count.
    EXPECT_EQ(usage.files, result.files + result.failed);
    EXPECT_EQ(usage.bytes, result.bytes);
    for (const char* kept : {"krb5cc_1000", ".X0-lock", "game.pid", "agent/notes", "agent/agent.1"})
        EXPECT_TRUE(fs::exists(root() / kept)) << kept;
    for (const char* gone : {"stale.pid", "gone-agent/notes", "plain.tmp"})
        EXPECT_FALSE(fs::exists(root() / gone)) << gone;
}

TEST_F(CleanupFixture, AMissingRootGivesNothing)
{
    // A root that doesn't exist is an empty result, not an error: no files found and no failure
    // counted.
    EXPECT_EQ(tree(std::nullopt, root() / "absent").measure().files, 0);
    EXPECT_EQ(tree(std::nullopt, root() / "absent").clean().failed, 0);
}

} // namespace
