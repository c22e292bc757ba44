// The run folder as sluicer, root, judges it for the account that runs the
// application: owners of the folder and of the one above it, and links on the
// way whoever owns them. Giving a link or folder to another account takes root.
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

enum class Step { None, Local, Product, Run };

struct OwnerCase {
    const char* name;
    Step strangers; // the folder given to the stranger
    Step linked;    // the folder moved away with a link in its place
    uid_t linkOwner;
    RunFolder::Refusal refusal;
    Step refused;
};

const OwnerCase OwnerCases[] = {
    {"TheAccountsOwn", Step::None, Step::None, AccountUid, RunFolder::Refusal::None, Step::None},
    {"RunOfAStranger", Step::Run, Step::None, AccountUid, RunFolder::Refusal::WrongOwner, Step::Run},
    {"ProductOfAStranger", Step::Product, Step::None, AccountUid, RunFolder::Refusal::WrongOwner, Step::Product},
    // Above the product folder only the path matters to ownership.
    {"LocalOfAStranger", Step::Local, Step::None, AccountUid, RunFolder::Refusal::None, Step::None},
    // No link is followed, whoever owns it: a link is the environment's say.
    {"LocalLinkOfTheAccount", Step::None, Step::Local, AccountUid, RunFolder::Refusal::NotAFolder, Step::Local},
    {"LocalLinkOfRoot", Step::None, Step::Local, RootUid, RunFolder::Refusal::NotAFolder, Step::Local},
    {"LocalLinkOfAStranger", Step::None, Step::Local, StrangerUid, RunFolder::Refusal::NotAFolder, Step::Local},
    {"RunLinkOfRoot", Step::None, Step::Run, RootUid, RunFolder::Refusal::NotAFolder, Step::Run},
};

void PrintTo(const OwnerCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunFolderOwnersTest : public testing::TestWithParam<OwnerCase> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::geteuid(), 0U) << "only root gives files away";
        ASSERT_EQ(::chown(m_home.productFolder().c_str(), AccountUid, AccountUid), 0);
        ASSERT_EQ(::chown(m_home.runFolder().c_str(), AccountUid, AccountUid), 0);
    }

    std::string pathOf(Step step) const
    {
        switch (step) {
        case Step::Local: return m_home.home() + "/.local";
        case Step::Product: return m_home.productFolder();
        case Step::Run: return m_home.runFolder();
        case Step::None: break;
        }
        return {};
    }

    // Moves the folder elsewhere in the home, with its owner, and puts a link
    // of linkOwner in its place.
    void linkInPlace(Step step, uid_t linkOwner) const
    {
        const std::string link = pathOf(step);
        const std::string moved = m_home.home() + "/moved";
        std::filesystem::rename(link, moved);
        EXPECT_EQ(::symlink(moved.c_str(), link.c_str()), 0);
        EXPECT_EQ(::lchown(link.c_str(), linkOwner, linkOwner), 0);
    }

    TemporaryHome m_home;
};

TEST_P(RunFolderOwnersTest, TakesOnlyTheAccountsFolderReachedWithoutLinks)
{
    const OwnerCase& c = GetParam();
    if (c.strangers != Step::None)
        ASSERT_EQ(::chown(pathOf(c.strangers).c_str(), StrangerUid, StrangerUid), 0);
    if (c.linked != Step::None)
        linkInPlace(c.linked, c.linkOwner);

    const RunFolder::Opened opened = RunFolder::open(m_home.runFolder(), AccountUid);
    EXPECT_EQ(opened.refusal, c.refusal);
    if (c.refusal == RunFolder::Refusal::None) {
        ASSERT_TRUE(opened.folder);
        EXPECT_EQ(opened.folder->path(), m_home.runFolder());
        EXPECT_EQ(opened.folder->owner(), AccountUid);
    } else {
        EXPECT_FALSE(opened.folder);
        EXPECT_EQ(opened.refusedPath, pathOf(c.refused));
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, RunFolderOwnersTest, testing::ValuesIn(OwnerCases),
    [](const testing::TestParamInfo<OwnerCase>& testCase) { return std::string(testCase.param.name); });

} // namespace
