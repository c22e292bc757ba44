/*
 * Checks a store that keeps numeric switches in sections of a text file, working on real files in
 * a temporary folder. The fixture places the file one folder below the temporary root but creates
 * neither, so a test decides whether the store meets given text or no file at all. The
 * parameterised cases feed one text and read one key, while the write tests go through the store
 * and read the values back through it.
 */
#include "boost/GamingSwitchStore.h"

#include "SpawnedProgram.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const std::string Dvr = "System\\GameConfigStore";

class SwitchFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    std::string path() const { return (m_folder.path() / "Quorvel/gaming-switches.ini").string(); }
    void write(const std::string& text) const
    {
        std::filesystem::create_directories(m_folder.path() / "Quorvel");
        std::ofstream(path()) << text;
    }
    std::string text() const
    {
        std::ifstream file(path());
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

private:
    TemporaryFolder m_folder;
};

struct ReadCase {
    const char* content;
    std::optional<std::uint32_t> value;
};

class SwitchReads : public SwitchFile, public testing::WithParamInterface<ReadCase> {};

TEST_P(SwitchReads, OnlyAWholeNumberInTheRightSectionCounts)
{
    write(GetParam().content);
    EXPECT_EQ(platform::GamingSwitchStore(path()).read(Dvr, "GameDVR_Enabled"), GetParam().value);
}

// Spaces around key and value are dropped, as in the second case. 99999999999 is above 4294967295,
// the largest 32-bit unsigned value, so it must read as nothing and not as a wrapped number.
INSTANTIATE_TEST_SUITE_P(Contents, SwitchReads,
    testing::Values(ReadCase{"[System\\GameConfigStore]\nGameDVR_Enabled=0\n", 0u},
        ReadCase{"[System\\GameConfigStore]\n GameDVR_Enabled = 1 \n", 1u},
        ReadCase{"[Other]\nGameDVR_Enabled=0\n", std::nullopt},
        ReadCase{"[System\\GameConfigStore]\nGameDVR_Enabled=zero\n", std::nullopt},
        ReadCase{"[System\\GameConfigStore]\nGameDVR_Enabled=-1\n", std::nullopt},
        ReadCase{"[System\\GameConfigStore]\nGameDVR_Enabled=99999999999\n", std::nullopt},
        ReadCase{"[System\\GameConfigStore]\nGameDVR_Enabled=\n", std::nullopt},
        ReadCase{"\x01\x02garbage[[[\n=\n", std::nullopt}, ReadCase{"", std::nullopt}));

TEST_F(SwitchFile, MissingFileReadsNothingAndWritesCreateIt)
{
    const platform::GamingSwitchStore store(path());
    EXPECT_EQ(store.read(Dvr, "GameDVR_Enabled"), std::nullopt);
    ASSERT_TRUE(store.write(Dvr, "GameDVR_Enabled", 0));
    ASSERT_TRUE(store.write("Software\\Microsoft\\GameBar", "AutoGameModeEnabled", 1));
    // This repeats a key after another section has been added behind it, so the value must be
    // replaced in its own section: 0 becomes 1.
    ASSERT_TRUE(store.write(Dvr, "GameDVR_Enabled", 1));
    EXPECT_EQ(store.read(Dvr, "GameDVR_Enabled"), 1u);
    EXPECT_EQ(store.read("Software\\Microsoft\\GameBar", "AutoGameModeEnabled"), 1u);
}

TEST_F(SwitchFile, AWriteKeepsTheRestOfTheFile)
{
    write("[System\\GameConfigStore]\nKeep=5\n\n[Mine]\nX=1\n");
    const platform::GamingSwitchStore store(path());
    ASSERT_TRUE(store.write(Dvr, "GameDVR_Enabled", 0));
    EXPECT_EQ(store.read(Dvr, "Keep"), 5u);
    EXPECT_EQ(store.read("Mine", "X"), 1u);
    EXPECT_EQ(store.read(Dvr, "GameDVR_Enabled"), 0u);
    // Mine is the last section, so a line simply appended to the file would have landed there and
    // shown up in this read.
    EXPECT_EQ(store.read("Mine", "GameDVR_Enabled"), std::nullopt);
}

} // namespace
