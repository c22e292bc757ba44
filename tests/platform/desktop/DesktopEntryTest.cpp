/*
 * Checks the conversion between a command line and the text of a Linux desktop entry. One
 * direction writes an entry from a name and a command, the other recovers the command from entry
 * text, and either gives nothing for input it refuses. The tests send commands through both, pin
 * the written bytes, and feed the reader foreign and damaged text. Both directions have to agree
 * on quoting and on what they refuse, or a written command would not read back.
 */
#include "desktop/DesktopEntry_linux.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;
using platform::DesktopEntry;

namespace {

const std::string Name = "Quorvel";
const std::string Command = R"("/opt/Quorvel Beta/quorvel" --minimized)";

std::string textFor(const std::string& command)
{
    // A refused command becomes this marker, so a comparison fails with a readable difference
    // where value() would throw.
    return DesktopEntry::textFor(Name, command).value_or("(not expressible)");
}

std::string execLine(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Matches at position 0 alone, so a localised Exec[de]= is passed over. The value keeps
        // its file escapes.
        if (line.rfind("Exec=", 0) == 0)
            return line.substr(5);
    }
    return "(no Exec)";
}

TEST(DesktopEntryTest, CommandsReadBackUnchanged)
{
    // These are already in the reader's normal form, with the program in double quotes and single
    // blanks between arguments. An unquoted program would come back quoted and fail here.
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
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const std::optional<std::string> text = DesktopEntry::textFor(Name, command);
        ASSERT_TRUE(text);
        EXPECT_EQ(DesktopEntry::commandOf(*text), command);
    }
}

TEST(DesktopEntryTest, WritesADesktopEntryWithEscapedExec)
{
    EXPECT_EQ(textFor(Command),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quorvel\n"
              "Exec=\"/opt/Quorvel Beta/quorvel\" --minimized\n"
              "X-GNOME-Autostart-enabled=true\n");

    // Two layers of escaping meet in exec. Quoting puts a backslash before $, then the file's
    // string escaping doubles it: $ becomes \$ and then \\$. The one backslash of C:\x becomes two
    // and then four. A newline gets just the file's \n, and % is doubled so that it is not read as
    // a field code.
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
        EXPECT_EQ(execLine(textFor(c.command)), c.exec);
    }
}

TEST(DesktopEntryTest, ReadsEntriesWrittenByOthers)
{
    const std::string head = "[Desktop Entry]\nType=Application\nName=Foreign\n";
    // Decoding order shows in the cases: \s becomes a blank before words are split, so env\sFOO=1
    // gives the program env and the argument FOO=1. A word that is just a field code vanishes,
    // while --file=%f keeps --file=. The s suffix on two literals keeps the bytes after their
    // NULs.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DesktopEntry::commandOf(c.bytes), c.command);
    }
}

TEST(DesktopEntryTest, DamagedFilesNeverBreakTheReader)
{
    const std::string valid = "[Desktop Entry]\nType=Application\nName=Q\nExec=\"/opt/a b/q\" 'x y' \"\\\\$\" %%\n";
    std::vector<std::string> damaged;
    for (std::size_t length = 0; length <= valid.size(); ++length)
        damaged.push_back(valid.substr(0, length));
    std::uint32_t seed = 12345;
    // Unsigned wraparound makes this a generator modulo 2^32, and the fixed seed repeats the same
    // bytes on each run. The top byte is used because the low bits of such a generator have short
    // periods.
    const auto nextByte = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<char>(seed >> 24);
    };
    for (int i = 0; i < 200; ++i) {
        // Half the inputs start with a sound head, so their random bytes land in the Exec value.
        std::string bytes = i % 2 == 0 ? "[Desktop Entry]\nType=Application\nExec=" : "";
        for (int n = 0; n < 64; ++n)
            bytes += nextByte();
        damaged.push_back(bytes);
    }

    for (const std::string& bytes : damaged) {
        const std::optional<std::string> command = DesktopEntry::commandOf(bytes);
        // The undamaged text is in the list too, so a result is allowed and just its form is
        // checked. Two quotes and a program of one character make the minimum of 3; asserting that
        // first keeps front() off an empty string.
        if (command) {
            ASSERT_GE(command->size(), 3u);
            EXPECT_EQ(command->front(), '"') << "a command always starts with its quoted program";
        }
    }
    // Fails a reader that gets through the loop by rejecting everything.
    EXPECT_EQ(DesktopEntry::commandOf(valid), std::string(R"("/opt/a b/q" "x y" $ %)"));
}

// Found by fuzzing: the reader took commands the writer refuses (a program
// holding '=', a control character), so they could not be written back.
TEST(DesktopEntryTest, CommandsTheWriterRefusesAreNotRead)
{
    // An equals sign is refused in the program, quoted or not, and a control byte in the program
    // or an argument. One literal is split after \x17 because the 0 would be read as another hex
    // digit.
    const std::string entries[] = {
        "[Desktop Entry]\nType=Application\nName=Q\nExec=/opt/q/enabled=true\n",
        "[Desktop Entry]\nType=Application\nName=Q\nExec=\"/opt/a=b/q\" --x\n",
        "[Desktop Entry]\nType=Application\nName=Q\nExec=/opt/q 10\x17" "0%%\n",
        "[Desktop Entry]\nType=Application\nName=Q\nExec=/opt/q\x01\n",
    };
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(DesktopEntry::commandOf(entry), std::nullopt);
    }
    // The refusal is narrow: = passes in an argument, and so does a tab written as \t.
    EXPECT_EQ(DesktopEntry::commandOf("[Desktop Entry]\nType=Application\nExec=/opt/q --a=b \"x\\ty\"\n"),
        std::string("\"/opt/q\" --a=b \"x\ty\""));
}

TEST(DesktopEntryTest, UnquotedProgramIsReadBackQuoted)
{
    // Writing and reading back drops the outer blanks and shrinks runs of blanks to one.
    EXPECT_EQ(DesktopEntry::commandOf(textFor("  /usr/bin/quorvel   --minimized  --x ")),
        R"("/usr/bin/quorvel" --minimized --x)");
}

} // namespace
