#include "base/CurrentUser.h"
#include "desktop/AutostartStore.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

namespace {

const std::string Name = "Quorvel";
const std::string Command = R"("/opt/Quorvel Beta/quorvel" --minimized)";

class AutostartStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char root[] = "/tmp/quorvel-autostart-XXXXXX";
        ASSERT_NE(::mkdtemp(root), nullptr);
        m_root = root;
        // Not created yet: setValue must make it.
        m_folder = m_root + "/config/autostart";
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string entryPath(const std::string& name) const { return m_folder + "/" + name + ".desktop"; }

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

    std::string execLine(const std::string& name) const
    {
        std::istringstream text(entryText(name));
        for (std::string line; std::getline(text, line);) {
            if (line.rfind("Exec=", 0) == 0)
                return line.substr(5);
        }
        return "(no Exec)";
    }

    std::vector<std::string> folderListing() const
    {
        std::vector<std::string> names;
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

TEST_F(AutostartStoreTest, CommandsReadBackUnchanged)
{
    const std::string commands[] = {
        Command,
        R"("/opt/quorvel/quorvel")",
        R"("/usr/bin/env" FOO=1 "a b" "" c)",
        R"("/opt/back\slash/q" "two  blanks" "trailing ")",
        R"("/p" "say \"hi\" now" --name=\"x\")",
        R"cmd("/p" $HOME "$(rm -rf ~)" `whoami` ; | & * ? # ~ > < 'single' it's)cmd",
        R"("/p" 100% %u %% % --ratio=50%)",
        R"("/p" C:\dir\ "C:\a b\\" \\server\share a\\\"b)",
        "\"/opt/Ünïcode/квор/quorvel\" --größe=日本",
        "\"/p\" \"tab\tinside\" line\nbreak carriage\rreturn",
        R"("/opt/a$b (x)/q'r`" --x)",
    };
    AutostartStore store(m_folder);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(store.setValue(Name, command));
        EXPECT_EQ(store.value(Name), command);
        EXPECT_TRUE(store.contains(Name));
    }
}

TEST_F(AutostartStoreTest, WritesADesktopEntryWithEscapedExec)
{
    AutostartStore store(m_folder);
    ASSERT_TRUE(store.setValue(Name, Command));
    EXPECT_EQ(entryText(Name),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quorvel\n"
              "Exec=\"/opt/Quorvel Beta/quorvel\" --minimized\n"
              "X-GNOME-Autostart-enabled=true\n");

    const struct {
        std::string command;
        std::string exec;
    } cases[] = {
        {R"("/usr/bin/quorvel" --minimized)", R"(/usr/bin/quorvel --minimized)"},
        {R"("/opt/q/quorvel" "a $b" 100%)", R"(/opt/q/quorvel "a \\$b" 100%%)"},
        {R"("/p" C:\x)", R"(/p "C:\\\\x")"},
        {R"("/p" "x\"y")", R"(/p "x\\"y")"},
        {R"("/p" `a` ~ it's)", R"(/p "\\`a\\`" "~" "it's")"},
        {"\"/p\" \"line1\nline2\"", R"(/p "line1\nline2")"},
        {R"("/p" "")", R"(/p "")"},
        {R"("/opt/a$b/q")", R"("/opt/a\\$b/q")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(store.setValue(Name, c.command));
        EXPECT_EQ(execLine(Name), c.exec);
    }
}

TEST_F(AutostartStoreTest, ReadsEntriesWrittenByOthers)
{
    const std::string head = "[Desktop Entry]\nType=Application\nName=Foreign\n";
    const struct {
        const char* label;
        std::string bytes;
        std::optional<std::string> command;
    } cases[] = {
        {"file list field code", head + "Exec=/usr/bin/foo %U\n", R"("/usr/bin/foo")"},
        {"field code inside a word", head + "Exec=foo --file=%f --x\n", R"("foo" --file= --x)"},
        {"every field code", head + "Exec=foo %f %F %u %U %i %c %k %d %D %n %N %v %m --x\n", R"("foo" --x)"},
        {"quoted program and %%", head + R"(Exec="/opt/My App/run" --title "100%%")" + "\n",
         R"("/opt/My App/run" --title 100%)"},
        {"single quotes", head + "Exec=sh -c 'echo hi; exit'\n", R"("sh" -c "echo hi; exit")"},
        {"\\s escape", head + R"(Exec=env\sFOO=1 foo)" + "\n", R"("env" FOO=1 foo)"},
        {"one backslash before $ in quotes", head + R"(Exec=sh -c "echo \$HOME")" + "\n", R"("sh" -c "echo $HOME")"},
        {"four backslashes for one", head + R"(Exec="C:\\\\x")" + "\n", R"("C:\x")"},
        {"blanks around =, CRLF, indented lines, comments",
         "# written by hand\r\n[Desktop Entry]\r\n  Type = Application\r\nExec = /usr/bin/foo  --a\r\n",
         R"("/usr/bin/foo" --a)"},
        {"other groups and localised keys",
         head + "Exec=/bin/right\nExec[de]=/bin/wrong\n[Desktop Action x]\nExec=/bin/wrong\n", R"("/bin/right")"},
        {"last of equal keys", head + "Exec=/bin/first\nExec=/bin/second\n", R"("/bin/second")"},
        {"Hidden=false", head + "Hidden=false\nExec=/bin/x\n", R"("/bin/x")"},
        {"enabled", head + "X-GNOME-Autostart-enabled=true\nExec=/bin/x\n", R"("/bin/x")"},
        // absent
        {"hidden", head + "Hidden=true\nExec=/bin/x\n", std::nullopt},
        {"hidden as 1", head + "Hidden=1\nExec=/bin/x\n", std::nullopt},
        {"disabled", head + "X-GNOME-Autostart-enabled=false\nExec=/bin/x\n", std::nullopt},
        {"link", "[Desktop Entry]\nType=Link\nURL=https://example.com\nExec=/bin/x\n", std::nullopt},
        {"no type", "[Desktop Entry]\nExec=/bin/x\n", std::nullopt},
        {"no Exec", head, std::nullopt},
        {"empty Exec", head + "Exec=\n", std::nullopt},
        {"Exec of field codes only", head + "Exec=%U %f\n", std::nullopt},
        {"unterminated double quote", head + "Exec=\"/usr/bin/foo --x\n", std::nullopt},
        {"unterminated single quote", head + "Exec=foo 'bar\n", std::nullopt},
        {"unknown field code", head + "Exec=foo %z\n", std::nullopt},
        {"lone percent sign", head + "Exec=foo 50%\n", std::nullopt},
        {"trailing backslash", head + "Exec=foo bar\\\n", std::nullopt},
        {"quote in the program path", head + "Exec='/opt/a\"b'\n", std::nullopt},
        {"key before any group", "Type=Application\n[Desktop Entry]\nExec=/bin/x\n", std::nullopt},
        {"stray line", head + "Exec=/bin/x\nthis is no key\n", std::nullopt},
        {"unclosed group header", "[Desktop Entry\nType=Application\nExec=/bin/x\n", std::nullopt},
        {"other group only", "[Desktop Action x]\nType=Application\nExec=/bin/x\n", std::nullopt},
        {"empty file", "", std::nullopt},
        {"NUL in Exec", "[Desktop Entry]\nType=Application\nExec=/bin/x\0y\n"s, std::nullopt},
        {"executable", "\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0"s, std::nullopt},
    };
    AutostartStore store(m_folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeEntry("Foreign", c.bytes);
        EXPECT_EQ(store.value("Foreign"), c.command);
    }
}

TEST_F(AutostartStoreTest, DamagedFilesNeverBreakTheReader)
{
    const std::string valid = "[Desktop Entry]\nType=Application\nName=Q\nExec=\"/opt/a b/q\" 'x y' \"\\\\$\" %%\n";
    std::vector<std::string> damaged;
    for (std::size_t length = 0; length <= valid.size(); ++length)
        damaged.push_back(valid.substr(0, length));
    std::uint32_t seed = 12345;
    const auto nextByte = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<char>(seed >> 24);
    };
    for (int i = 0; i < 200; ++i) {
        std::string bytes = i % 2 == 0 ? "[Desktop Entry]\nType=Application\nExec=" : "";
        for (int n = 0; n < 64; ++n)
            bytes += nextByte();
        damaged.push_back(bytes);
    }

    AutostartStore store(m_folder);
    for (const std::string& bytes : damaged) {
        writeEntry("Damaged", bytes);
        const std::optional<std::string> command = store.value("Damaged");
        if (command) {
            ASSERT_GE(command->size(), 3u);
            EXPECT_EQ(command->front(), '"') << "a command always starts with its quoted program";
        }
    }
    writeEntry("Damaged", valid);
    EXPECT_EQ(store.value("Damaged"), std::string(R"("/opt/a b/q" "x y" $ %)"));
}

TEST_F(AutostartStoreTest, OnlyASmallRegularFileIsAnEntry)
{
    AutostartStore store(m_folder);
    ASSERT_TRUE(store.setValue(Name, Command));
    const std::string target = m_root + "/elsewhere.desktop";
    fs::rename(entryPath(Name), target);

    fs::create_symlink(target, entryPath("Linked"));
    EXPECT_EQ(store.value("Linked"), Command) << "a link to an entry counts";

    fs::create_symlink(m_root + "/missing", entryPath("Dangling"));
    EXPECT_FALSE(store.contains("Dangling"));

    ASSERT_EQ(::mkfifo(entryPath("Fifo").c_str(), 0600), 0);
    EXPECT_FALSE(store.contains("Fifo")) << "and returns instead of waiting for a writer";

    fs::create_directory(entryPath("Folder"));
    EXPECT_FALSE(store.contains("Folder"));

    writeEntry("Huge", "[Desktop Entry]\nType=Application\nExec=/bin/x\n#" + std::string(1 << 20, 'x') + "\n");
    EXPECT_FALSE(store.contains("Huge"));

    EXPECT_TRUE(store.remove("Dangling"));
    EXPECT_FALSE(fs::is_symlink(entryPath("Dangling")));
}

TEST_F(AutostartStoreTest, ReplacesAtomicallyInANewPrivateFolder)
{
    AutostartStore store(m_folder);
    ASSERT_TRUE(store.setValue(Name, R"("/old/quorvel")"));
    struct stat info {};
    ASSERT_EQ(::stat(m_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((m_root + "/config").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_TRUE(store.setValue(Name, Command));
    EXPECT_EQ(store.value(Name), Command);
    EXPECT_EQ(folderListing(), std::vector<std::string>{"Quorvel.desktop"}) << "no temporary file left";
    ASSERT_EQ(::stat(entryPath(Name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(AutostartStoreTest, FailedWriteLeavesNoTrace)
{
    AutostartStore store(m_folder);
    fs::create_directories(entryPath(Name));
    EXPECT_FALSE(store.setValue(Name, Command)) << "an entry path taken by a folder";
    EXPECT_EQ(folderListing(), std::vector<std::string>{"Quorvel.desktop"});

    std::ofstream(m_root + "/plainfile") << "x";
    AutostartStore onFile(m_root + "/plainfile/autostart");
    EXPECT_FALSE(onFile.setValue(Name, Command)) << "a folder path through a file";
}

TEST_F(AutostartStoreTest, CommandsThatCannotBeWrittenKeepTheFormerEntry)
{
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
    ASSERT_TRUE(store.setValue(Name, Command));
    for (const std::string& command : rejected) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(store.setValue(Name, command));
        EXPECT_EQ(store.value(Name), Command);
    }
    EXPECT_EQ(folderListing(), std::vector<std::string>{"Quorvel.desktop"});
}

TEST_F(AutostartStoreTest, UnquotedProgramIsReadBackQuoted)
{
    AutostartStore store(m_folder);
    ASSERT_TRUE(store.setValue(Name, "  /usr/bin/quorvel   --minimized  --x "));
    EXPECT_EQ(store.value(Name), R"("/usr/bin/quorvel" --minimized --x)");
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

    fs::create_directories(entryPath("Folder") + "/inside");
    EXPECT_FALSE(store.remove("Folder")) << "something that is no entry stays and is reported";
}

TEST_F(AutostartStoreTest, NamesThatAreNoPlainFileNameAreRefused)
{
    writeEntry("..", "[Desktop Entry]\nType=Application\nExec=/bin/x\n");
    const std::string names[] = {"", ".", "..", ".hidden", "a/b", "../escape", "line\nbreak", "nul\0x"s};
    AutostartStore store(m_folder);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.setValue(name, Command));
        EXPECT_EQ(store.value(name), std::nullopt);
        EXPECT_FALSE(store.remove(name));
    }
    EXPECT_EQ(folderListing(), std::vector<std::string>{"...desktop"});
    EXPECT_FALSE(fs::exists(m_root + "/config/escape.desktop"));

    const std::string unusual = "Quorvel Beta ü";
    ASSERT_TRUE(store.setValue(unusual, Command));
    EXPECT_EQ(store.value(unusual), Command);
}

TEST_F(AutostartStoreTest, StoreWithoutFolderRefusesEverything)
{
    AutostartStore store{std::string()};
    EXPECT_FALSE(store.setValue(Name, Command));
    EXPECT_EQ(store.value(Name), std::nullopt);
    EXPECT_FALSE(store.remove(Name));
}

TEST_F(AutostartStoreTest, DefaultFolderFollowsConfigHomeElseTheAccountHome)
{
    const std::optional<platform::UserAccount> user = platform::currentUser();
    ASSERT_TRUE(user.has_value());
    const std::string fromAccount = (user->home == "/" ? "" : user->home) + "/.config/autostart";
    m_environment.set("HOME", m_root + "/not-the-home");

    m_environment.set("XDG_CONFIG_HOME", m_root + "/cfg");
    EXPECT_EQ(AutostartStore::defaultFolder(), m_root + "/cfg/autostart");
    EXPECT_EQ(AutostartStore().folder(), m_root + "/cfg/autostart");

    m_environment.set("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(AutostartStore::defaultFolder(), fromAccount);

    m_environment.set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(AutostartStore::defaultFolder(), fromAccount);

    m_environment.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(AutostartStore::defaultFolder(), fromAccount);
}
