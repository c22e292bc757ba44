// Where the crash folder is made, in a child process of each case's own, since
// the writer's handlers are the whole process's.
#include "base/CrashDumpWriter.h"

#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A private folder holding "real" and "link", a link to "real".
std::string linkedLayout(const TemporaryFolder& folder)
{
    fs::create_directories(folder.path() / "real");
    fs::create_directory_symlink(folder.path() / "real", folder.path() / "link");
    return folder.path().string();
}

// Whether a process with the writer installed for `folder` could make it.
bool preparedInAChild(const std::string& folder, bool withoutLinks)
{
    const pid_t child = ::fork();
    if (child == 0) {
        platform::CrashDumpWriter::Settings settings;
        settings.folder = folder;
        settings.filePrefix = "test";
        settings.version = "1";
        settings.withoutLinks = withoutLinks;
        ::_exit(platform::CrashDumpWriter::install(settings) && platform::CrashDumpWriter::prepareFolder() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int modeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// An elevated process's folder: made step by step where missing, and never
// through a link, which whoever could plant it would steer.
TEST(CrashDumpWriter, WithoutLinksTheFolderIsReachedOnlyAsItReads)
{
    const struct {
        const char* name;
        const char* below; // the folder, below the layout's top
        bool withoutLinks;
        bool prepared;
        const char* made; // where it is then, below the top
    } cases[] = {
        {"missing steps made", "real/a/crashes", true, true, "real/a/crashes"},
        {"doubled and trailing slashes", "real//b/crashes/", true, true, "real/b/crashes"},
        {"a link on the way", "link/c/crashes", true, false, nullptr},
        {"the folder itself a link", "link", true, false, nullptr},
        {"a user's folder may lie beyond a link", "link/d/crashes", false, true, "real/d/crashes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryFolder folder;
        ASSERT_TRUE(folder.isValid());
        const std::string top = linkedLayout(folder);
        EXPECT_EQ(preparedInAChild(top + "/" + c.below, c.withoutLinks), c.prepared);
        if (c.made != nullptr) {
            EXPECT_EQ(modeOf(top + "/" + c.made), 0700);
        } else {
            EXPECT_TRUE(fs::is_empty(top + "/real")) << "something was made through the link";
        }
    }
}
