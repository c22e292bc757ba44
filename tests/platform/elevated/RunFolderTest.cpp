/*
 * Builds a fresh home for each test, opens its run folder through RunFolder::open, and checks
 * either the folder that comes back or the refusal with the path it names. The table tests spoil
 * the home first and then open it, so a row shows which step of the path stops the walk. The
 * RunFileTest cases start from a folder that opened and ask it for files inside, by spellings and
 * kinds of entry that should or should not be accepted.
 */
#include "elevated/RunFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using platform::RunFolder;

namespace {

TEST(RunFolderTest, OpensTheFolderAsNamed)
{
    TemporaryHome home;
    // A trailing slash and a doubled leading one are accepted, and path() gives the plain spelling
    // back for both.
    for (const std::string& named : {home.runFolder(), home.runFolder() + "/", "/" + home.runFolder()}) {
        SCOPED_TRACE(named);
        const RunFolder::Opened opened = RunFolder::open(named, ::getuid());
        ASSERT_TRUE(opened.folder);
        EXPECT_EQ(opened.folder->path(), home.runFolder());
        EXPECT_EQ(opened.folder->owner(), ::getuid());
    }
}

// A run folder spoilt on the way: the refusal and the step it names.
struct RefusalCase {
    const char* name;
    // Runs before open. A plain function pointer is enough, since the lambdas in the table capture
    // nothing.
    void (*spoil)(const TemporaryHome& home);
    std::string (*named)(const TemporaryHome& home); // the path handed to open
    RunFolder::Refusal refusal;
    // The path expected in refusedPath: the step where the walk stops, which may lie above the
    // folder that was asked for.
    std::string (*refused)(const TemporaryHome& home);
};

// Free functions in place of the member functions, because a pointer to member would not fit the
// table's function pointers.
std::string runFolderOf(const TemporaryHome& home)
{
    return home.runFolder();
}

std::string productFolderOf(const TemporaryHome& home)
{
    return home.productFolder();
}

std::string localFolderOf(const TemporaryHome& home)
{
    return home.home() + "/.local";
}

// Moves the folder elsewhere in the home and puts a link to it in its place.
void linkInPlace(const std::string& folder, const TemporaryHome& home)
{
    const std::string moved = home.home() + "/moved";
    // The rename has to come first, as the link needs the name free. It also keeps owner and mode,
    // so the link is the one thing wrong with the path.
    std::filesystem::rename(folder, moved);
    std::filesystem::create_directory_symlink(moved, folder);
}

// The refused path ends at the offending step: for run/../run it is run/.., without the last run,
// although the whole spelling leads to the same folder on disk. With the product folder removed,
// Missing names that folder and not the run folder below it. Modes 0750 and 0704 cover the group
// bits and the bits for others separately.
const RefusalCase RefusalCases[] = {
    {"Relative", [](const TemporaryHome&) {}, [](const TemporaryHome&) { return std::string("share/Quorvel/run"); },
        RunFolder::Refusal::BadPath, [](const TemporaryHome&) { return std::string("share/Quorvel/run"); }},
    {"DotDotStep", [](const TemporaryHome&) {},
        [](const TemporaryHome& home) { return home.runFolder() + "/../run"; }, RunFolder::Refusal::BadPath,
        [](const TemporaryHome& home) { return home.runFolder() + "/.."; }},
    {"Root", [](const TemporaryHome&) {}, [](const TemporaryHome&) { return std::string("/"); },
        RunFolder::Refusal::BadPath, [](const TemporaryHome&) { return std::string("/"); }},
    {"OpenToOthers", [](const TemporaryHome& home) { ::chmod(home.runFolder().c_str(), 0750); }, runFolderOf,
        RunFolder::Refusal::OpenToOthers, runFolderOf},
    {"ReadableByOthers", [](const TemporaryHome& home) { ::chmod(home.runFolder().c_str(), 0704); }, runFolderOf,
        RunFolder::Refusal::OpenToOthers, runFolderOf},
    {"RunIsALink", [](const TemporaryHome& home) { linkInPlace(home.runFolder(), home); }, runFolderOf,
        RunFolder::Refusal::NotAFolder, runFolderOf},
    {"ProductIsALink", [](const TemporaryHome& home) { linkInPlace(home.productFolder(), home); }, runFolderOf,
        RunFolder::Refusal::NotAFolder, productFolderOf},
    // Even the user's own link far above: root follows none.
    {"LinkAbove", [](const TemporaryHome& home) { linkInPlace(home.home() + "/.local", home); }, runFolderOf,
        RunFolder::Refusal::NotAFolder, localFolderOf},
    {"Missing", [](const TemporaryHome& home) { std::filesystem::remove_all(home.productFolder()); }, runFolderOf,
        RunFolder::Refusal::Missing, productFolderOf},
    {"ProductIsAFile",
        [](const TemporaryHome& home) {
            // The folder must go before a file can take its name. The step then exists but cannot
            // be walked through, which is NotAFolder rather than Missing.
            std::filesystem::remove_all(home.productFolder());
            TemporaryHome::writeFile(home.productFolder(), "");
        },
        runFolderOf, RunFolder::Refusal::NotAFolder, productFolderOf},
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunFolderRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RunFolderRefusalTest, NamesTheStepRefused)
{
    const RefusalCase& c = GetParam();
    TemporaryHome home;
    c.spoil(home);
    const RunFolder::Opened opened = RunFolder::open(c.named(home), ::getuid());
    EXPECT_FALSE(opened.folder);
    EXPECT_EQ(opened.refusal, c.refusal);
    // Worked out after the spoiling, which is fine because the expected paths are built from the
    // home's names and do not depend on what is on disk.
    EXPECT_EQ(opened.refusedPath, c.refused(home));
}

// The row names become part of the test names, so they may hold only letters, digits and
// underscores, and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Table, RunFolderRefusalTest, testing::ValuesIn(RefusalCases),
    [](const testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

TEST(RunFolderTest, RefusesAFolderOfAnotherAccount)
{
    TemporaryHome home;
    // Both folders belong to the current user, so expecting the next uid makes each of them wrong.
    // The product folder is named because its owner is judged before that of the run folder inside
    // it.
    const RunFolder::Opened opened = RunFolder::open(home.runFolder(), ::getuid() + 1);
    EXPECT_EQ(opened.refusal, RunFolder::Refusal::WrongOwner);
    EXPECT_EQ(opened.refusedPath, home.productFolder()) << "the folder that holds it first";
}

class RunFileTest : public testing::Test {
protected:
    // Opens the folder anew on each call and moves it out of the result. The optional is not
    // checked first, so this may be called only while the home is unspoilt.
    RunFolder folder() const { return std::move(*RunFolder::open(m_home.runFolder(), ::getuid()).folder); }

    TemporaryHome m_home;
};

TEST_F(RunFileTest, OpensAFileDirectlyInside)
{
    const std::string path = m_home.makeRunFile("quorvel-helper-1.status");
    EXPECT_TRUE(folder().openFile(path));
    // Here a .. inside the path is accepted, unlike in the path given to RunFolder::open: what
    // counts is that the file's parent is the held folder.
    EXPECT_TRUE(folder().openFile(m_home.runFolder() + "/../run/quorvel-helper-1.status")) << "same folder, other spelling";
}

TEST_F(RunFileTest, RefusesEverythingElse)
{
    // A good run file until the hard link below gives it a second name; after that it is refused
    // under either one.
    const std::string target = m_home.makeRunFile("target.status");
    const std::string link = m_home.runFolder() + "/link.status";
    // The link points to an existing file in the same folder, so it is refused for being a link
    // and not for where it leads.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string hardLink = m_home.runFolder() + "/hard.status";
    ASSERT_EQ(::link(target.c_str(), hardLink.c_str()), 0);
    const std::string folderEntry = m_home.runFolder() + "/folder.status";
    ASSERT_EQ(::mkdir(folderEntry.c_str(), 0700), 0);
    const std::string fifo = m_home.runFolder() + "/fifo.status";
    // Opening a FIFO to read normally blocks until a writer comes, and there is none here, so a
    // plain blocking open would hang the test.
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
    // The unaltered path opens, so the refusals below come from the NUL and not from the file.
    ASSERT_TRUE(run.openFile(path));
    // The s suffix keeps the NUL and what follows; a plain literal would end there. In the first
    // path the part after the last slash is the real file name, and the part before it, read as a
    // C string, is the run folder.
    for (const std::string& named : {m_home.runFolder() + "\0/elsewhere/quorvel-helper-1.status"s,
             path + "\0.other"s, path + "\0"s}) {
        // The size tells the rows apart, since a NUL hardly shows in printed text.
        EXPECT_FALSE(run.openFile(named)) << named.size();
    }
}

TEST_F(RunFileTest, EntryAddressGoesThroughTheHeldDescriptor)
{
    const RunFolder run = folder();
    // The kernel resolves this address from the open descriptor, so it keeps leading to the held
    // folder even if the folder's path is renamed or replaced. The entry itself need not exist:
    // only the text is compared.
    EXPECT_EQ(run.entryAddress("quorvel-ab"), "/proc/self/fd/" + std::to_string(run.fd()) + "/quorvel-ab");
}

} // namespace
