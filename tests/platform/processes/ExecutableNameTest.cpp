/*
 * Checks how a process gets its name from its image path, its arguments and the kernel's short
 * name, and how the two helpers behind that work: cutting a path to its last part and finding a
 * Windows program among the arguments. Most cases are plain data and need no running process. The
 * last test compares the answer for a live process with the link the kernel keeps to its image.
 */
#include "processes/ExecutableName.h"

#include <gtest/gtest.h>

#include <unistd.h>

using platform::ProgramFacts;

namespace {

// The facts are listed as image path, arguments, short name.
struct NamingCase {
    const char* what;
    ProgramFacts facts;
    const char* expected;
};

// The image path decides first: only a Wine loader or an unreadable image lets a Windows argument
// give the name, so `sleep` with a game.exe argument stays `sleep`. With no image, the argument
// has to agree with the short name, which may be cut: `FortniteClient-` is the first 15 bytes of
// the full file name and so matches it. `sshd: user@pts/0` is no Windows program, and the short
// name stands.
const NamingCase NamingCases[] = {
    {"native program", {"/home/u/.steam/steamapps/common/cs2/cs2", {"./cs2", "-steam"}, "cs2"}, "cs2"},
    {"case kept", {"/opt/Game/RocketLeague", {}, "RocketLeague"}, "RocketLeague"},
    {"Wine program, Z: path with backslashes",
     {"/usr/lib/wine/wine64-preloader", {"Z:\\home\\u\\Games\\Game.exe"}, "Game.exe"}, "Game.exe"},
    {"Wine program behind the loader's own arguments",
     {"/usr/lib/wine/wine-preloader", {"/usr/lib/wine/wine", "C:\\Program Files\\Riot\\VALORANT.exe", "-dx12"},
      "VALORANT.exe"},
     "VALORANT.exe"},
    {"Windows path with forward slashes and upper-case suffix",
     {"/usr/bin/wine", {"C:/Games/Dota/DOTA2.EXE"}, "DOTA2.EXE"}, "DOTA2.EXE"},
    {"Windows command line in one argument, quoted",
     {"/usr/bin/wine64", {"\"C:\\Program Files\\Game\\game.exe\" -windowed"}, "game.exe"}, "game.exe"},
    {"Windows command line in one argument, unquoted",
     {"/usr/bin/wine64", {"C:\\Games\\cod.exe +set fs_game"}, "cod.exe"}, "cod.exe"},
    {"Proton's loader",
     {"/home/u/.steam/steam/steamapps/common/Proton 8.0/dist/bin/wine64-preloader",
      {"Z:\\home\\u\\.steam\\steam\\steamapps\\common\\Apex\\r5apex.exe"}, "r5apex.exe"},
     "r5apex.exe"},
    {"loader running no Windows program", {"/usr/bin/wine64-preloader", {"wine64-preloader"}, ""}, "wine64-preloader"},
    {"wineserver is not a loader", {"/usr/bin/wineserver", {"wineserver", "x.exe"}, "wineserver"}, "wineserver"},
    {"native program given a .exe argument", {"/usr/bin/sleep", {"sleep", "C:\\x\\game.exe"}, "sleep"}, "sleep"},
    {"image unreadable: Windows argument agrees with the short name",
     {"", {"Z:\\g\\Game.exe", "-x"}, "Game.exe"}, "Game.exe"},
    {"image unreadable: short name cut at 15 bytes",
     {"", {"C:\\Epic\\FortniteClient-Win64-Shipping.exe"}, "FortniteClient-"},
     "FortniteClient-Win64-Shipping.exe"},
    {"image unreadable: rewritten arguments", {"", {"sshd: user@pts/0"}, "sshd"}, "sshd"},
    {"image unreadable: loader first, program later", {"", {"wine64-preloader", "C:\\g\\Game.exe"}, "Game.exe"},
     "Game.exe"},
    {"ended process (only the short name left)", {"", {}, "defunct"}, "defunct"},
    {"nothing known", {"", {}, ""}, ""},
};

} // namespace

TEST(ExecutableName, NamesEveryKindOfProcess)
{
    for (const NamingCase& c : NamingCases)
        EXPECT_EQ(platform::executableName(c.facts), c.expected) << c.what;
}

TEST(ExecutableName, SplitsAtBothSeparators)
{
    // Both separators occur in one path here, and the cut comes after the last of either kind.
    EXPECT_EQ(platform::fileNameOf("C:\\Games\\x/y\\Game.exe"), "Game.exe");
    EXPECT_EQ(platform::fileNameOf("/usr/bin/sleep"), "sleep");
    EXPECT_EQ(platform::fileNameOf("plain"), "plain");
    // Nothing follows the last separator, so the name is empty rather than `folder`.
    EXPECT_EQ(platform::fileNameOf("folder/"), "");
}

TEST(ExecutableName, FindsTheWindowsProgramArgument)
{
    EXPECT_EQ(platform::windowsProgramArgument({"/usr/lib/wine/wine64", "\"C:\\A B\\g.exe\""}), "C:\\A B\\g.exe");
    // Inside quotes the program runs to the closing quote, so the `.exe` in the folder name does
    // not end it early.
    EXPECT_EQ(platform::windowsProgramArgument({"\"C:\\My.exe Files\\g.exe\" -x"}), "C:\\My.exe Files\\g.exe");
    EXPECT_EQ(platform::windowsProgramArgument({"C:\\My.exe Files\\g.exe -x"}), "C:\\My.exe")
        << "unquoted, the first word ending in .exe is the program, as Windows reads it";
    // The first only contains `.exe` in its middle, and the second has no name before the suffix.
    EXPECT_EQ(platform::windowsProgramArgument({"notes.exe.txt", ".exe"}), "");
    EXPECT_EQ(platform::windowsProgramArgument({}), "");
}

TEST(ExecutableName, NamesThisProcessByItsOwnFile)
{
    // readlink adds no terminating NUL. The zeroed buffer and the byte held back from the size
    // supply it.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(platform::executableNameOf(static_cast<std::uint32_t>(::getpid())), platform::fileNameOf(self));
    EXPECT_EQ(platform::executableNameOf(0), "") << "no process has id 0";
}
