// The elevated copy's view of the deep-clean folder: only through descriptors
// of folders that are the user's own and private.
#include "DeepFolderFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace deepfolder;

namespace {

TEST_F(DeepFolder, OpensOnlyPrivateFoldersOfTheUser)
{
    // The untouched fixture opens, so each refusal below comes from the one thing changed. Modes
    // are put back before the next step for the same reason.
    EXPECT_TRUE(open());
    EXPECT_FALSE(platform::DeepCleanFolder::open(product().string(), "deep-clean", ::getuid() + 1));
    ::chmod(folder().c_str(), 0770);
    EXPECT_FALSE(open());
    ::chmod(folder().c_str(), 0700);
    ::chmod(product().c_str(), 0757);
    EXPECT_FALSE(open());
    ::chmod(product().c_str(), 0700);
    // This path leads back to the product folder itself, which is private and the user's own, so
    // it is the form of the name that gets it refused.
    EXPECT_FALSE(platform::DeepCleanFolder::open(product().string(), "../Quorvel", ::getuid()));
}

TEST_F(DeepFolder, LinksInEitherPlaceAreRefused)
{
    fs::create_directories(outside());
    fs::rename(folder(), m_folderAside());
    fs::create_directory_symlink(outside(), folder());
    EXPECT_FALSE(open());
    // Removes the link alone, not the folder it leads to, and makes way for the real one to return
    // to its place.
    fs::remove(folder());
    fs::rename(m_folderAside(), folder());
    const fs::path linkedProduct = product().parent_path() / "LinkedQuorvel";
    fs::create_directory_symlink(product(), linkedProduct);
    // The link's target is the same folder that opens under its real name, so the link is the only
    // ground for refusal.
    EXPECT_FALSE(platform::DeepCleanFolder::open(linkedProduct.string(), "deep-clean", ::getuid()));
}

// A negative `ageSeconds` puts the token's time ahead of the clock.
struct TokenCase {
    const char* name;
    std::string content;
    std::int64_t ageSeconds;
    bool taken;
};

class TokenTimes : public DeepFolder, public testing::WithParamInterface<TokenCase> {};

TEST_P(TokenTimes, FreshExactTokensAreTakenOnce)
{
    // A fixed time serves both as the file's stamp and as the clock given to `takeToken`, so the
    // age limits are met to the second however slowly the test runs.
    const std::int64_t now = 1'700'000'000 * Second;
    token(GetParam().content, now - GetParam().ageSeconds * Second);
    const auto opened = open();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->takeToken(TokenFile, Token, now), GetParam().taken);
    // Taking a token deletes its file, while a refused one is left where it was.
    EXPECT_EQ(fs::exists(folder() / TokenFile), !GetParam().taken);
    EXPECT_FALSE(opened->takeToken(TokenFile, Token, now)) << "a token is accepted at most once";
}

// Ages from 5 seconds ahead to 120 seconds old pass, both ends included. The content must match
// exactly, so even one line end after the 64 letters is refused.
INSTANTIATE_TEST_SUITE_P(Tokens, TokenTimes,
    testing::Values(TokenCase{"now", Token, 0, true}, TokenCase{"120s old", Token, 120, true},
        TokenCase{"121s old", Token, 121, false}, TokenCase{"5s ahead", Token, -5, true},
        TokenCase{"6s ahead", Token, -6, false}, TokenCase{"line end", Token + "\n", 0, false},
        TokenCase{"other token", std::string(64, 'b'), 0, false}, TokenCase{"empty", "", 0, false},
        TokenCase{"long", Token + std::string(200, 'a'), 0, false}),
    [](const testing::TestParamInfo<TokenCase>& param) {
        // Test names may hold only letters, digits and underscores, so `120s old` becomes
        // `120s_old`.
        std::string name = param.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST_F(DeepFolder, ATokenLinkIsRefusedAndStays)
{
    std::ofstream(outside().string() + "-file") << Token;
    fs::create_symlink(outside().string() + "-file", folder() / TokenFile);
    const auto opened = open();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->takeToken(TokenFile, Token, 0));
    EXPECT_TRUE(fs::exists(outside().string() + "-file"));
}

// A second name for the token's file (the user's own hard link) makes it no
// longer the one file the launcher made.
TEST_F(DeepFolder, ATokenWithASecondLinkIsRefused)
{
    // The file's time and the clock passed below are both zero, an age of zero, so age can't be
    // the reason for the refusal.
    token(Token, 0);
    fs::create_hard_link(folder() / TokenFile, m_folderAside());
    const auto opened = open();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->takeToken(TokenFile, Token, 0));
    // With the second name gone the same file is accepted, which shows that the refusal neither
    // deleted it nor used it up.
    fs::remove(m_folderAside());
    EXPECT_TRUE(opened->takeToken(TokenFile, Token, 0));
}

TEST_F(DeepFolder, ResultsAreNewPrivateFilesInTheOpenedFolder)
{
    const auto opened = open();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->createFile("r.json", "{}"));
    struct stat info {};
    ASSERT_EQ(::stat((folder() / "r.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::getuid());
    // The second call fails on a name already there, even though the content is the same.
    EXPECT_FALSE(opened->createFile("r.json", "{}")) << "never replaces";
    // The folder swapped for a link after opening: the result still lands in the original.
    fs::create_directories(outside());
    fs::rename(folder(), m_folderAside());
    fs::create_directory_symlink(outside(), folder());
    // The open object still holds the original folder, now named `aside`. Going by path again
    // would follow the link and write into `outside()`.
    ASSERT_TRUE(opened->createFile("s.json", "{}"));
    EXPECT_TRUE(fs::exists(m_folderAside() / "s.json"));
    EXPECT_TRUE(fs::is_empty(outside()));
    // Removal goes through the held folder as well, so it finds the file under the moved name.
    opened->removeFile("s.json");
    EXPECT_FALSE(fs::exists(m_folderAside() / "s.json"));
}

} // namespace
