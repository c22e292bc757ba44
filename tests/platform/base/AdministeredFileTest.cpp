// The check of a program root will run: file, folders above it, owners,
// modes and links, on a small installed layout made for each case.
#include "base/AdministeredFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::AdministeredFile;
using Verdict = AdministeredFile::Verdict;

namespace {

// <top>/usr/libexec/quorvel/sluicer, every step 0755, owned by this user;
// the walk ends at <top>, a private folder of the test.
class Layout {
public:
    Layout()
    {
        char pattern[] = "/tmp/quorvel-administered-XXXXXX";
        m_top = ::mkdtemp(pattern) ? pattern : "";
        fs::create_directories(folder());
        for (const std::string& step : {m_top + "/usr", m_top + "/usr/libexec", folder()})
            ::chmod(step.c_str(), 0755);
        std::ofstream(program()) << "#!/bin/sh\n";
        ::chmod(program().c_str(), 0755);
    }
    ~Layout()
    {
        std::error_code ignored;
        fs::remove_all(m_top, ignored);
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    const std::string& top() const { return m_top; }
    std::string folder() const { return m_top + "/usr/libexec/quorvel"; }
    std::string program() const { return folder() + "/sluicer"; }

private:
    std::string m_top;
};

struct Case {
    const char* name;
    // Spoils the layout; answers the path the verdict must name.
    std::function<std::string(const Layout&)> spoil;
    Verdict verdict;
    // The owner the check expects: this user, or another one.
    bool expectsOtherOwner = false;
    // The spoiling gives a step away to another account, which only root can.
    bool givesAway = false;
};

std::string chmodded(const std::string& path, mode_t mode)
{
    ::chmod(path.c_str(), mode);
    return path;
}

std::string givenAway(const std::string& path)
{
    return ::chown(path.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0 ? path : std::string();
}

// A link in place of `path` to a copy of what was there.
std::string linked(const std::string& path)
{
    const std::string real = path + "-real";
    fs::rename(path, real);
    fs::create_symlink(real, path);
    return path;
}

const Case Cases[] = {
    {"installed as it should be", [](const Layout& l) { return l.program(); }, Verdict::Trusted},
    {"program writable by its group", [](const Layout& l) { return chmodded(l.program(), 0775); },
        Verdict::OpenToOthers},
    {"program writable by everyone", [](const Layout& l) { return chmodded(l.program(), 0757); },
        Verdict::OpenToOthers},
    {"own folder writable by everyone", [](const Layout& l) { return chmodded(l.folder(), 0777); },
        Verdict::OpenToOthers},
    {"folder two steps up writable by its group",
        [](const Layout& l) { return chmodded(l.top() + "/usr", 0775); }, Verdict::OpenToOthers},
    {"sticky shared folder on the way",
        [](const Layout& l) { return chmodded(l.top() + "/usr/libexec", 01777); }, Verdict::OpenToOthers},
    {"top of the walk writable by everyone", [](const Layout& l) { return chmodded(l.top(), 0777); },
        Verdict::OpenToOthers},
    {"program replaced by a link", [](const Layout& l) { return linked(l.program()); }, Verdict::Link},
    {"folder on the way is a link", [](const Layout& l) { return linked(l.top() + "/usr/libexec"); },
        Verdict::Link},
    {"program missing",
        [](const Layout& l) {
            fs::remove(l.program());
            return l.program();
        },
        Verdict::Missing},
    {"a folder where the program should be",
        [](const Layout& l) {
            fs::remove(l.program());
            fs::create_directory(l.program());
            return l.program();
        },
        Verdict::NotRegular},
    {"owned by another account", [](const Layout& l) { return l.program(); }, Verdict::WrongOwner, true},
    {"own folder owned by another account", [](const Layout& l) { return givenAway(l.folder()); },
        Verdict::WrongOwner, false, true},
    {"folder two steps up owned by another account", [](const Layout& l) { return givenAway(l.top() + "/usr"); },
        Verdict::WrongOwner, false, true},
};

class AdministeredFileTest : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(AdministeredFileTest, NamesTheFirstStepThatFails)
{
    if (GetParam().givesAway && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder away";
    const Layout layout;
    ASSERT_FALSE(layout.top().empty());
    const std::string failing = GetParam().spoil(layout);
    const uid_t owner = GetParam().expectsOtherOwner ? ::geteuid() + 1 : ::geteuid();

    const AdministeredFile::Check check = AdministeredFile::check(layout.program(), owner, layout.top());
    EXPECT_EQ(check.verdict, GetParam().verdict);
    EXPECT_EQ(check.path, failing);
    EXPECT_EQ(check.error, GetParam().verdict == Verdict::Missing ? ENOENT : 0);
    // Put back, so the folder can go.
    ::chmod(layout.top().c_str(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AdministeredFileTest, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<Case>& row) {
        std::string name = row.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST(AdministeredFile, TakesOnlyAbsolutePathsAsWritten)
{
    for (const char* path : {"", "usr/bin/true", "/usr/bin/../bin/true", "/usr/./bin/true"})
        EXPECT_EQ(AdministeredFile::check(path).verdict, Verdict::NotAbsolute) << path;
}

// The walk reaches "/" when nothing stops it before: a program of the
// system's own, installed by root, passes as it is.
TEST(AdministeredFile, WalksToTheRootOfTheSystem)
{
    const AdministeredFile::Check check = AdministeredFile::check("/usr/bin/env");
    EXPECT_EQ(check.verdict, Verdict::Trusted) << check.path;
    EXPECT_EQ(AdministeredFile::check("/tmp").verdict, Verdict::NotRegular);
}
