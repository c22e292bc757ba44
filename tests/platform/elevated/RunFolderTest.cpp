#include "elevated/RunFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using platform::RunFolder;

namespace {

TEST(RunFolderTest, OpensTheRunFolderBelowTheAccountsHome)
{
    TemporaryHome home;
    const RunFolder::Opened opened = RunFolder::open(home.account());
    ASSERT_TRUE(opened.folder);
    EXPECT_EQ(opened.folder->path(), home.runFolder());
    EXPECT_EQ(opened.folder->owner(), home.account().uid);
}

TEST(RunFolderTest, RefusesFoldersThatAreNotTheUsersOwn)
{
    TemporaryHome home;
    platform::UserAccount noHome = home.account();
    noHome.home = "relative/home";
    EXPECT_EQ(RunFolder::open(noHome).refusal, RunFolder::Refusal::NoHome);
    EXPECT_EQ(RunFolder::open(noHome).refusedPath, "relative/home");

    ::chmod(home.runFolder().c_str(), 0750);
    EXPECT_EQ(RunFolder::open(home.account()).refusal, RunFolder::Refusal::OpenToOthers);
    EXPECT_EQ(RunFolder::open(home.account()).refusedPath, home.runFolder());

    TemporaryHome elsewhere;
    std::filesystem::remove_all(home.runFolder());
    std::filesystem::create_directory_symlink(elsewhere.runFolder(), home.runFolder());
    EXPECT_EQ(RunFolder::open(home.account()).refusal, RunFolder::Refusal::NotAFolder) << "run is a link";
    EXPECT_EQ(RunFolder::open(home.account()).refusedPath, home.runFolder());

    std::filesystem::remove_all(home.productFolder());
    std::filesystem::create_directory_symlink(elsewhere.productFolder(), home.productFolder());
    EXPECT_EQ(RunFolder::open(home.account()).refusal, RunFolder::Refusal::NotAFolder) << "Quorvel is a link";
    EXPECT_EQ(RunFolder::open(home.account()).refusedPath, home.productFolder());

    std::filesystem::remove(home.productFolder());
    EXPECT_EQ(RunFolder::open(home.account()).refusal, RunFolder::Refusal::Missing);
    EXPECT_EQ(RunFolder::open(home.account()).refusedPath, home.productFolder());

    TemporaryHome::writeFile(home.productFolder(), "");
    EXPECT_EQ(RunFolder::open(home.account()).refusal, RunFolder::Refusal::NotAFolder) << "Quorvel is a file";
}

// Dotfile managers link ~/.local or ~/.local/share elsewhere; the folder below
// is then reached through the link and keeps the path built from the home.
TEST(RunFolderTest, FollowsTheUsersOwnLinksAboveTheProductFolder)
{
    for (const std::string linked : {"/.local", "/.local/share"}) {
        SCOPED_TRACE(linked);
        TemporaryHome home;
        const std::string moved = home.home() + "/dotfiles";
        std::filesystem::rename(home.home() + linked, moved);
        std::filesystem::create_directory_symlink(moved, home.home() + linked);

        const RunFolder::Opened opened = RunFolder::open(home.account());
        ASSERT_TRUE(opened.folder);
        EXPECT_EQ(opened.folder->path(), home.runFolder());
        const std::string path = home.makeRunFile("quorvel-helper-1.status");
        EXPECT_TRUE(opened.folder->openFile(path)) << "a file named through the link";
    }
}

class RunFileTest : public testing::Test {
protected:
    RunFolder folder() const { return std::move(*RunFolder::open(m_home.account()).folder); }

    TemporaryHome m_home;
};

TEST_F(RunFileTest, OpensAFileDirectlyInside)
{
    const std::string path = m_home.makeRunFile("quorvel-helper-1.status");
    EXPECT_TRUE(folder().openFile(path));
    EXPECT_TRUE(folder().openFile(m_home.runFolder() + "/../run/quorvel-helper-1.status")) << "same folder, other spelling";
}

TEST_F(RunFileTest, RefusesEverythingElse)
{
    const std::string target = m_home.makeRunFile("target.status");
    const std::string link = m_home.runFolder() + "/link.status";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string hardLink = m_home.runFolder() + "/hard.status";
    ASSERT_EQ(::link(target.c_str(), hardLink.c_str()), 0);
    const std::string folderEntry = m_home.runFolder() + "/folder.status";
    ASSERT_EQ(::mkdir(folderEntry.c_str(), 0700), 0);
    const std::string fifo = m_home.runFolder() + "/fifo.status";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(m_home.runFolder() + "/deeper");
    const std::string deeper = m_home.runFolder() + "/deeper/x.status";
    TemporaryHome::writeFile(deeper, "STARTING");
    const std::string outside = m_home.productFolder() + "/x.status";
    TemporaryHome::writeFile(outside, "STARTING");

    const RunFolder run = folder();
    for (const std::string& path : {link, hardLink, target, folderEntry, fifo, deeper, outside,
             m_home.runFolder() + "/missing.status", std::string("relative.status"), m_home.runFolder() + "/",
             m_home.runFolder() + "/.."}) {
        EXPECT_FALSE(run.openFile(path)) << path;
    }
}

// Each names something other than the run file; C would stop reading at the
// NUL and open the run file itself.
TEST_F(RunFileTest, RefusesAPathWithANulInside)
{
    using namespace std::string_literals;
    const std::string path = m_home.makeRunFile("quorvel-helper-1.status");
    const RunFolder run = folder();
    ASSERT_TRUE(run.openFile(path));
    for (const std::string& named : {m_home.runFolder() + "\0/elsewhere/quorvel-helper-1.status"s,
             path + "\0.other"s, path + "\0"s}) {
        EXPECT_FALSE(run.openFile(named)) << named.size();
    }
}

TEST_F(RunFileTest, EntryAddressGoesThroughTheHeldDescriptor)
{
    const RunFolder run = folder();
    EXPECT_EQ(run.entryAddress("quorvel-ab"), "/proc/self/fd/" + std::to_string(run.fd()) + "/quorvel-ab");
}

} // namespace
