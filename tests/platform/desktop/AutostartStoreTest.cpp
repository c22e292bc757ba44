/*
 * Exercises a store that keeps one autostart command per name in a desktop entry file, against
 * real folders below a fresh temporary root. Tests put values in through the store, or lay files,
 * links and folders in its way directly, and then compare what the store reports with what lies on
 * disk. The store's folder does not exist at first, so a test's first write has to make it. The
 * last test is about where the default folder lies, which depends on the environment and the
 * account.
 */
#include "base/CurrentUser.h"
#include "desktop/AutostartStore.h"
#include "desktop/DesktopEntry_linux.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::AutostartStore;
using platform::DesktopEntry;

namespace {

const std::string Name = "Quorvel";
// The program path holds a space, so a round trip shows that the quotes and the argument behind
// them both survive.
const std::string Command = R"("/opt/Quorvel Beta/quorvel" --minimized)";

class AutostartStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's, so it needs a writable array and not a
        // string literal.
        char root[] = "/tmp/quorvel-autostart-XXXXXX";
        ASSERT_NE(::mkdtemp(root), nullptr);
        m_root = root;
        // Not created yet: setValue must make it.
        m_folder = m_root + "/config/autostart";
    }

    void TearDown() override
    {
        // With an error code remove_all does not throw, so a failed clean-up cannot turn into a
        // test failure.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // The suffix is added to whatever name comes in, with no check: ".." gives "...desktop".
    std::string entryPath(const std::string& name) const { return m_folder + "/" + name + ".desktop"; }

    // Goes past the store, which lets a test lay down entries the store itself would not write. It
    // makes the folder, since it may run before any setValue.
    void writeEntry(const std::string& name, const std::string& bytes) const
    {
        fs::create_directories(m_folder);
        std::ofstream(entryPath(name), std::ios::binary) << bytes;
    }

    std::string entryText(const std::string& name) const
    {
        std::ostringstream text;
        text << std::ifstream(entryPath(name), std::ios::binary).rdbuf();
        return text.str();
    }

    std::vector<std::string> folderListing() const
    {
        std::vector<std::string> names;
        // A missing folder sets the error and leaves the list empty instead of throwing. The names
        // are sorted because a folder is listed in no fixed order.
        std::error_code error;
        for (const auto& item : fs::directory_iterator(m_folder, error))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_root;
    std::string m_folder;
    ScopedEnvironment m_environment;
};

} // namespace

TEST_F(AutostartStoreTest, OnlyASmallRegularFileIsAnEntry)
{
    AutostartStore store(m_folder);
    ASSERT_TRUE(store.setValue(Name, Command));
    // The entry is moved away with its content intact, so the link made next differs from a good
    // entry only in being a link.
    const std::string target = m_root + "/elsewhere.desktop";
    fs::rename(entryPath(Name), target);

    fs::create_symlink(target, entryPath("Linked"));
    EXPECT_EQ(store.value("Linked"), Command) << "a link to an entry counts";

    fs::create_symlink(m_root + "/missing", entryPath("Dangling"));
    EXPECT_FALSE(store.contains("Dangling"));

    // A plain open of a pipe for reading blocks until a writer comes, so a store that opened it
    // that way would hang here.
    ASSERT_EQ(::mkfifo(entryPath("Fifo").c_str(), 0600), 0);
    EXPECT_FALSE(store.contains("Fifo")) << "and returns instead of waiting for a writer";

    fs::create_directory(entryPath("Folder"));
    EXPECT_FALSE(store.contains("Folder"));

    // The text is a valid entry but for its length: the comment line alone has 1048576 characters,
    // so only the size can be the reason to refuse it.
    writeEntry("Huge", "[Desktop Entry]\nType=Application\nExec=/bin/x\n#" + std::string(1 << 20, 'x') + "\n");
    EXPECT_FALSE(store.contains("Huge"));

    // The link read as absent above, yet remove must still take it away. The check uses is_symlink
    // because exists would follow the link and be false either way.
    EXPECT_TRUE(store.remove("Dangling"));
    EXPECT_FALSE(fs::is_symlink(entryPath("Dangling")));
}

TEST_F(AutostartStoreTest, ReplacesAtomicallyInANewPrivateFolder)
{
    AutostartStore store(m_folder);
    // This first write has to make both "config" and "autostart", and the mode is checked on each
    // level.
    ASSERT_TRUE(store.setValue(Name, R"("/old/quorvel")"));
    struct stat info {};
    ASSERT_EQ(::stat(m_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((m_root + "/config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_TRUE(store.setValue(Name, Command));
    EXPECT_EQ(store.value(Name), Command);
    // The file must hold exactly the text the entry class makes, with nothing left of the older
    // command.
    EXPECT_EQ(entryText(Name), DesktopEntry::textFor(Name, Command));
    EXPECT_EQ(folderListing(), std::vector<std::string>{"Quorvel.desktop"}) << "no temporary file left";
    ASSERT_EQ(::stat(entryPath(Name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(AutostartStoreTest, FailedWriteLeavesNoTrace)
{
    AutostartStore store(m_folder);
    // A folder under the entry's own file name cannot be replaced by a file. The listing then
    // shows that the failed attempt left nothing beside it.
    fs::create_directories(entryPath(Name));
    EXPECT_FALSE(store.setValue(Name, Command)) << "an entry path taken by a folder";
    EXPECT_EQ(folderListing(), std::vector<std::string>{"Quorvel.desktop"});

    std::ofstream(m_root + "/plainfile") << "x";
    AutostartStore onFile(m_root + "/plainfile/autostart");
    EXPECT_FALSE(onFile.setValue(Name, Command)) << "a folder path through a file";
}

TEST_F(AutostartStoreTest, CommandsThatCannotBeWrittenKeepTheFormerEntry)
{
    // Refused are blank commands, an empty program, a quote that is not closed or not followed by
    // a space, a quote inside a bare word, "=" in the program path and control characters. The s
    // on the last one keeps the zero byte; without it the string would end there and be a valid
    // command.
    const std::string rejected[] = {
        "",
        "   ",
        R"("")",
        R"("" --minimized)",
        R"("/opt/unclosed --minimized)",
        R"("/opt/q/quorvel"--minimized)",
        R"(/opt/a"b/quorvel)",
        R"("/opt/a=b/quorvel" --minimized)",
        "\"/opt/q/quorvel\" bell\x07",
        "\"/opt/q/quorvel\" nul\0byte"s,
    };
    AutostartStore store(m_folder);
    // A good entry comes first, so each refusal can be checked for leaving it readable and
    // unchanged.
    ASSERT_TRUE(store.setValue(Name, Command));
    for (const std::string& command : rejected) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(store.setValue(Name, command));
        EXPECT_EQ(store.value(Name), Command);
    }
    EXPECT_EQ(folderListing(), std::vector<std::string>{"Quorvel.desktop"});
}

TEST_F(AutostartStoreTest, RemoveLeavesNoEntry)
{
    AutostartStore store(m_folder);
    ASSERT_TRUE(store.setValue(Name, Command));
    writeEntry("Hidden", "[Desktop Entry]\nType=Application\nHidden=true\nExec=/bin/x\n");

    EXPECT_TRUE(store.remove(Name));
    EXPECT_FALSE(store.contains(Name));
    EXPECT_TRUE(store.remove("Hidden")) << "an entry that reads as absent still goes";
    EXPECT_TRUE(folderListing().empty());
    EXPECT_TRUE(store.remove(Name)) << "nothing there";

    // The folder is not empty, so neither unlink nor rmdir could take it away.
    fs::create_directories(entryPath("Folder") + "/inside");
    EXPECT_FALSE(store.remove("Folder")) << "something that is no entry stays and is reported";
}

TEST_F(AutostartStoreTest, NamesThatAreNoPlainFileNameAreRefused)
{
    // This file is what a store that only added the suffix would find for "..". Reading nothing
    // then shows that the name itself was refused.
    writeEntry("..", "[Desktop Entry]\nType=Application\nExec=/bin/x\n");
    const std::string names[] = {"", ".", "..", ".hidden", "a/b", "../escape", "line\nbreak", "nul\0x"s};
    AutostartStore store(m_folder);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.setValue(name, Command));
        EXPECT_EQ(store.value(name), std::nullopt);
        EXPECT_FALSE(store.remove(name));
    }
    // The planted file is still there, so neither setValue nor remove acted on it.
    EXPECT_EQ(folderListing(), std::vector<std::string>{"...desktop"});
    // From config/autostart, "../escape" would lead to this path, one level above the store's
    // folder.
    EXPECT_FALSE(fs::exists(m_root + "/config/escape.desktop"));

    // Spaces and letters outside ASCII are allowed; the refusals above concern separators, leading
    // dots and control characters.
    const std::string unusual = "Quorvel Beta ü";
    ASSERT_TRUE(store.setValue(unusual, Command));
    EXPECT_EQ(store.value(unusual), Command);
}

TEST_F(AutostartStoreTest, StoreWithoutFolderRefusesEverything)
{
    // An empty folder given explicitly stays empty. It is not replaced by the default folder,
    // which the constructor without arguments uses.
    AutostartStore store{std::string()};
    EXPECT_FALSE(store.setValue(Name, Command));
    EXPECT_EQ(store.value(Name), std::nullopt);
    EXPECT_FALSE(store.remove(Name));
}

TEST_F(AutostartStoreTest, DefaultFolderFollowsConfigHomeElseTheAccountHome)
{
    const std::optional<platform::UserAccount> user = platform::currentUser();
    ASSERT_TRUE(user.has_value());
    // A home of "/" is dropped before joining, so the result is "/.config/autostart" and does not
    // start with two slashes.
    const std::string fromAccount = (user->home == "/" ? "" : user->home) + "/.config/autostart";
    // HOME points elsewhere on purpose: the fallback must come from the account and not from this
    // variable.
    m_environment.set("HOME", m_root + "/not-the-home");

    m_environment.set("XDG_CONFIG_HOME", m_root + "/cfg");
    EXPECT_EQ(AutostartStore::defaultFolder(), m_root + "/cfg/autostart");
    EXPECT_EQ(AutostartStore().folder(), m_root + "/cfg/autostart");

    // The XDG rules allow only absolute paths here, so a relative one is ignored, and an empty one
    // counts as not set.
    m_environment.set("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(AutostartStore::defaultFolder(), fromAccount);

    m_environment.set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(AutostartStore::defaultFolder(), fromAccount);

    m_environment.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(AutostartStore::defaultFolder(), fromAccount);
}
