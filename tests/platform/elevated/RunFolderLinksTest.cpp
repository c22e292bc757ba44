// Links above the product folder, owned by the account, by root or by another
// account. Giving a link or folder to another account takes root.
#include "elevated/RunFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::RunFolder;

namespace {

// Made-up ids that no file of the test belongs to otherwise.
constexpr uid_t AccountUid = 64101;
constexpr uid_t StrangerUid = 64102;
constexpr uid_t RootUid = 0;

enum class Linked { Local, Share };

struct LinkCase {
    const char* name;
    Linked linked;
    uid_t linkOwner;
    uid_t targetOwner;
    RunFolder::Refusal refusal;
};

const LinkCase LinkCases[] = {
    {"LocalOfTheAccount", Linked::Local, AccountUid, AccountUid, RunFolder::Refusal::None},
    {"LocalOfRoot", Linked::Local, RootUid, RootUid, RunFolder::Refusal::None},
    {"ShareOfTheAccountToRootsFolder", Linked::Share, AccountUid, RootUid, RunFolder::Refusal::None},
    {"LocalOfAStranger", Linked::Local, StrangerUid, AccountUid, RunFolder::Refusal::UntrustedLink},
    {"ShareOfAStranger", Linked::Share, StrangerUid, AccountUid, RunFolder::Refusal::UntrustedLink},
    {"LocalToAStrangersFolder", Linked::Local, AccountUid, StrangerUid, RunFolder::Refusal::UntrustedLink},
    {"ShareOfRootToAStrangersFolder", Linked::Share, RootUid, StrangerUid, RunFolder::Refusal::UntrustedLink},
};

void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunFolderLinksTest : public testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::geteuid(), 0U) << "only root gives files away";
        m_account = m_home.account();
        m_account.uid = AccountUid;
        ASSERT_EQ(::chown(m_home.productFolder().c_str(), AccountUid, AccountUid), 0);
        ASSERT_EQ(::chown(m_home.runFolder().c_str(), AccountUid, AccountUid), 0);
    }

    // Moves the folder elsewhere in the home and puts a link in its place,
    // absolute for .local and relative for share; answers the link's path.
    std::string linkInPlace(Linked linked, uid_t linkOwner, uid_t targetOwner) const
    {
        const bool local = linked == Linked::Local;
        const std::string link = m_home.home() + (local ? "/.local" : "/.local/share");
        const std::string moved = m_home.home() + (local ? "/dotfiles-local" : "/dotfiles-share");
        std::filesystem::rename(link, moved);
        const std::string target = local ? moved : "../dotfiles-share";
        EXPECT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        EXPECT_EQ(::lchown(link.c_str(), linkOwner, linkOwner), 0);
        EXPECT_EQ(::chown(moved.c_str(), targetOwner, targetOwner), 0);
        return link;
    }

    TemporaryHome m_home;
    platform::UserAccount m_account;
};

TEST_P(RunFolderLinksTest, FollowsOnlyLinksOfTheAccountOrRoot)
{
    const LinkCase& c = GetParam();
    const std::string link = linkInPlace(c.linked, c.linkOwner, c.targetOwner);

    const RunFolder::Opened opened = RunFolder::open(m_account);
    EXPECT_EQ(opened.refusal, c.refusal);
    if (c.refusal == RunFolder::Refusal::None) {
        ASSERT_TRUE(opened.folder);
        EXPECT_EQ(opened.folder->path(), m_home.runFolder());
        EXPECT_EQ(opened.folder->owner(), AccountUid);
    } else {
        EXPECT_FALSE(opened.folder);
        EXPECT_EQ(opened.refusedPath, link) << "the message names the link";
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, RunFolderLinksTest, testing::ValuesIn(LinkCases),
    [](const testing::TestParamInfo<LinkCase>& testCase) { return std::string(testCase.param.name); });

} // namespace
