/*
 * Checks whole-file writing, publishing and reading against real files, pipes and links. Writes
 * must finish in spite of short counts and signals; replace and create must publish a complete
 * file under its name or leave the folder as it was; reads must answer with a status and with no
 * more bytes than the limit. The fixture gives each test an empty folder and plain helpers that
 * inspect the result without the code under test. The read cases are a table of makers, each
 * building an entry and answering the path to read.
 */
#include "base/UniqueFd.h"
#include "base/WholeFile.h"
#include "ShortWrites.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using platform::UniqueFd;
using platform::WholeFile;
using namespace std::chrono_literals;

namespace {

// Bytes whose every position differs from its neighbours', so a lost, doubled
// or misplaced chunk shows.
std::string patternOf(std::size_t size)
{
    std::string bytes(size, '\0');
    // Steps by 7 letters and shifts one more every 26 bytes: positions 0 and 1 hold 'a' and 'h',
    // and position 26 holds 'b' (183 % 26 = 1). The pattern repeats only after 676 bytes.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

// Each test works in a folder of its own, inside a home that goes with it.
class WholeFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::create_directory(m_folder)); }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    // Read apart from the unit under test, so that its reader and writer
    // cannot share a fault.
    std::string contents(const std::string& name) const
    {
        // A missing file and an empty one both give an empty string, so a test that must tell them
        // apart needs listing or modeOf.
        std::ostringstream bytes;
        bytes << std::ifstream(path(name), std::ios::binary).rdbuf();
        return bytes.str();
    }

    // A failed assertion here returns from this helper only; the calling test goes on with its
    // failure recorded.
    void put(const std::string& name, const std::string& bytes) const
    {
        const UniqueFd fd(::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        ASSERT_TRUE(fd.isValid());
        ASSERT_EQ(::write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Names starting with a dot are included, so a leftover temporary shows whatever its name.
    // Sorted because a directory iterator promises no order.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // lstat describes a link itself rather than its target. A missing name gives 0.
    mode_t modeOf(const std::string& name) const
    {
        struct stat info {};
        return ::lstat(path(name).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // Declared before m_folder, whose initializer asks it for the path; members are initialized in
    // this order.
    TemporaryHome m_home;
    std::string m_folder = m_home.home() + "/files";
};

// ---- writes ---------------------------------------------------------------------

TEST_F(WholeFileTest, WritesCompleteWhatTheKernelTakesInParts)
{
    const std::string longer = patternOf(1000);
    const std::string shorter = patternOf(10);
    // One descriptor serves both halves. After the first write its position is at 1000, so rewrite
    // has to return to the start as well as drop the old tail.
    const UniqueFd fd(::open(path("f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.isValid());
    {
        const ShortWrites cut(7);
        EXPECT_EQ(WholeFile::write(fd.get(), longer), 0);
        // At 7 bytes a call, 1000 bytes take 143 calls, one more than 1000 / 7 gives. The rewrite
        // below likewise needs 4 calls of 3 bytes for its 10.
        EXPECT_GT(cut.cutCalls(), longer.size() / 7);
    }
    EXPECT_EQ(contents("f"), longer);
    {
        const ShortWrites cut(3);
        EXPECT_EQ(WholeFile::rewrite(fd.get(), shorter), 0);
        EXPECT_GT(cut.cutCalls(), shorter.size() / 3);
    }
    EXPECT_EQ(contents("f"), shorter) << "the tail of the longer contents is gone";
    EXPECT_EQ(WholeFile::rewrite(-1, shorter), EBADF);
}

// An empty handler rather than SIG_IGN: an ignored signal would not interrupt a blocked write.
extern "C" void ignoreSignal(int) {}

// The real thing: a writer blocked on a small pipe is interrupted by signals
// (installed without SA_RESTART) while its reader drains, so the kernel hands
// back short counts and EINTR.
TEST_F(WholeFileTest, WritesThroughASlowPipeThatSignalsInterrupt)
{
    struct sigaction action {};
    struct sigaction saved {};
    action.sa_handler = ignoreSignal;
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    ::fcntl(writeEnd.get(), F_SETPIPE_SZ, 4096);

    // 1 MiB through a pipe asked to hold 4096 bytes, so the writer has to block again and again.
    const std::string payload = patternOf(1 << 20);
    std::atomic<bool> finished{false};
    // A plain int is enough, as it is read only after join; `finished` is atomic because the loop
    // reads it while the writer runs.
    int result = -1;
    std::thread writer([&] {
        result = WholeFile::write(writeEnd.get(), payload);
        finished = true;
    });
    std::string received;
    std::vector<char> chunk(1024);
    // This thread keeps the write end open, so end of file never comes. The loop ends instead when
    // 50 ms pass with nothing to read and the writer has finished; silence before that only means
    // that the writer is slow.
    for (;;) {
        pollfd wait{readEnd.get(), POLLIN, 0};
        if (::poll(&wait, 1, 50) == 0) {
            if (finished)
                break;
            continue;
        }
        const ssize_t got = ::read(readEnd.get(), chunk.data(), chunk.size());
        if (got <= 0)
            break;
        received.append(chunk.data(), static_cast<std::size_t>(got));
        // The handle stays valid until join, even if the writer returns between this test and the
        // signal.
        if (!finished)
            ::pthread_kill(writer.native_handle(), SIGUSR1);
    }
    // Joined before the old action is put back: a signal still on its way to the writer would
    // otherwise meet the default action of SIGUSR1, which ends the process.
    writer.join();
    ::sigaction(SIGUSR1, &saved, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(received.size(), payload.size());
    // Compared outside EXPECT_EQ, so that a mismatch does not print two strings of 1 MiB.
    EXPECT_TRUE(received == payload);
}

TEST_F(WholeFileTest, WriteReportsTheFailingCall)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    const UniqueFd readEnd(ends[0]);
    const UniqueFd writeEnd(ends[1]);
    // Nobody reads, so the pipe takes what fits and the next call fails; write must report that
    // error although part of the bytes went in.
    EXPECT_EQ(WholeFile::write(writeEnd.get(), patternOf(1 << 20)), EAGAIN) << "a full non-blocking pipe";
    EXPECT_EQ(WholeFile::write(readEnd.get(), "x"), EBADF);
    EXPECT_EQ(WholeFile::write(writeEnd.get(), ""), 0) << "nothing to write is no call at all";
}

// ---- replace and create --------------------------------------------------------

TEST_F(WholeFileTest, ReplaceLeavesTheNewBytesAloneWithTheModeAskedFor)
{
    // Under this mask an ordinary open with 0644 would leave 0600, so the check below fails unless
    // the mode is set explicitly.
    const mode_t savedMask = ::umask(077);
    EXPECT_EQ(WholeFile::replace(m_folder, "entry", "first", 0644), 0);
    EXPECT_EQ(contents("entry"), "first");
    EXPECT_EQ(modeOf("entry"), 0644u) << "the umask is undone";
    ::umask(savedMask);

    ::chmod(path("entry").c_str(), 0666);
    // The second round goes through the overload that takes an open folder. The entry stands at
    // 0666 by now, so 0600 afterwards shows that the old file's mode is not carried over.
    const UniqueFd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(WholeFile::replace(folder.get(), "entry", "second", 0600), 0);
    EXPECT_EQ(contents("entry"), "second");
    EXPECT_EQ(modeOf("entry"), 0600u);
    EXPECT_EQ(listing(), std::vector<std::string>{"entry"}) << "no temporary left";
}

TEST_F(WholeFileTest, ReplaceTakesTheLinksPlaceAndLeavesItsTarget)
{
    // Writing through the link would change "target"; the checks tell that apart from replacing
    // the link itself.
    put("target", "precious");
    ASSERT_EQ(::symlink(path("target").c_str(), path("entry").c_str()), 0);
    EXPECT_EQ(WholeFile::replace(m_folder, "entry", "new", 0600), 0);
    EXPECT_FALSE(fs::is_symlink(path("entry")));
    EXPECT_EQ(contents("entry"), "new");
    EXPECT_EQ(contents("target"), "precious");
}

// Each failure leaves the name as it was and no temporary behind.
TEST_F(WholeFileTest, FailedPublishingLeavesNoTrace)
{
    put("kept", "old");
    fs::create_directories(path("folder/inside"));
    ASSERT_EQ(::symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);
    // Taken after the layout is complete, so the comparison at the end covers both vanished
    // entries and leftover temporaries.
    const std::vector<std::string> before = listing();

    EXPECT_EQ(WholeFile::replace(m_folder, "folder", "x", 0600), EISDIR);
    EXPECT_EQ(WholeFile::create(m_folder, "kept", "new", 0600), EEXIST);
    // A dangling link still occupies the name, so create must refuse it rather than make the file
    // it points to.
    EXPECT_EQ(WholeFile::create(m_folder, "dangling", "new", 0600), EEXIST);
    EXPECT_EQ(WholeFile::replace(m_folder, "a/b", "x", 0600), EINVAL);
    EXPECT_EQ(WholeFile::replace(m_folder, "", "x", 0600), EINVAL);
    EXPECT_EQ(WholeFile::replace(m_folder + "/absent", "x", "x", 0600), ENOENT);
    // Here the regular file "kept" stands where the folder should be.
    EXPECT_EQ(WholeFile::replace(path("kept"), "x", "x", 0600), ENOTDIR);
    {
        // Every write of this process past a few bytes fails, even for root.
        rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Passing the limit raises SIGXFSZ, whose default action ends the process; ignored, it
        // lets the write fail with EFBIG.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered, so the saved one can be put back without privilege. Of
        // the 15 bytes written below, the kernel can take 2 before it refuses, so the failure
        // comes with a file already begun.
        small.rlim_cur = 2;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_EQ(WholeFile::replace(m_folder, "kept", "longer than two", 0600), EFBIG);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(contents("kept"), "old");
    EXPECT_TRUE(fs::is_symlink(path("dangling")));
}

TEST_F(WholeFileTest, CreateMakesANewFileOnce)
{
    EXPECT_EQ(WholeFile::create(m_folder, "key", "first", 0600), 0);
    EXPECT_EQ(WholeFile::create(m_folder, "key", "second", 0600), EEXIST);
    // The refused second call must leave the bytes of the first.
    EXPECT_EQ(contents("key"), "first");
    EXPECT_EQ(modeOf("key"), 0600u);
    EXPECT_EQ(listing(), std::vector<std::string>{"key"});
}

// ---- reads ------------------------------------------------------------------------

// What a case puts at or near base; answers the path to read.
using MakeEntry = std::function<std::string(const std::string& base)>;

// One row of the read table: what to build, how to treat a link as the last step, and the answer
// expected.
struct ReadCase {
    const char* name;
    MakeEntry make;
    WholeFile::LastLink lastLink;
    WholeFile::ReadStatus status;
    // Empty for every status but Ok: a refused read hands back no partial contents.
    std::string bytes;
};

// 11 bytes, well below Limit, so the rows using it turn on the kind of entry and not on its size.
const std::string Small = "small file\n";
constexpr std::size_t Limit = 64;

void makeFile(const std::string& path, const std::string& bytes)
{
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.isValid());
    ASSERT_EQ(::write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Returns a maker that runs later, once the test has chosen the path; it keeps its own copy of the
// bytes.
MakeEntry file(const std::string& bytes)
{
    return [bytes](const std::string& base) {
        makeFile(base, bytes);
        return base;
    };
}

// An empty target stands for a dangling link: it points to the base name with ".nowhere" added,
// which no case creates.
MakeEntry linkTo(const std::string& target)
{
    return [target](const std::string& base) {
        EXPECT_EQ(::symlink(target.empty() ? (base + ".nowhere").c_str() : target.c_str(), base.c_str()), 0);
        return base;
    };
}

// Used by two rows that differ only in LastLink, so the same link must be refused in one and read
// through in the other.
std::string linkToFile(const std::string& base)
{
    makeFile(base + ".target", Small);
    return linkTo(base + ".target")(base);
}

using WholeFileReadTest = WholeFileTest;

TEST_F(WholeFileReadTest, AnswersForWhatSitsAtTheName)
{
    using Status = WholeFile::ReadStatus;
    using Link = WholeFile::LastLink;
    // Limit is inclusive: 64 bytes are read and 65 are TooLarge. The device row needs its refusal
    // by kind, since /dev/zero has no end to reach.
    const ReadCase cases[] = {
        {"small file", file(Small), Link::Refuse, Status::Ok, Small},
        {"empty file", file(""), Link::Refuse, Status::Ok, ""},
        {"exactly the limit", file(std::string(Limit, 'x')), Link::Refuse, Status::Ok, std::string(Limit, 'x')},
        {"one byte over the limit", file(std::string(Limit + 1, 'x')), Link::Refuse, Status::TooLarge, ""},
        {"huge sparse file",
            [](const std::string& base) {
                makeFile(base, "");
                // 4 GiB in length without taking up the disk space; the wide type keeps the shift
                // from overflowing an int.
                fs::resize_file(base, std::uintmax_t{4} << 30);
                return base;
            },
            Link::Refuse, Status::TooLarge, ""},
        {"missing", [](const std::string& base) { return base; }, Link::Refuse, Status::Missing, ""},
        {"below a file",
            [](const std::string& base) {
                makeFile(base, Small);
                // The path goes on below a regular file, which the system reports as ENOTDIR; the
                // reader is to count that as Missing too.
                return base + "/inside";
            },
            Link::Refuse, Status::Missing, ""},
        {"link refused", linkToFile, Link::Refuse, Status::Link, ""},
        {"link followed", linkToFile, Link::Follow, Status::Ok, Small},
        {"dangling link followed", linkTo(""), Link::Follow, Status::Missing, ""},
        {"folder",
            [](const std::string& base) {
                fs::create_directory(base);
                return base;
            },
            Link::Refuse, Status::NotRegular, ""},
        {"link to a device", linkTo("/dev/zero"), Link::Follow, Status::NotRegular, ""},
    };
    const UniqueFd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index gives each case a name of its own, so entries left by earlier rows are
        // not in the way.
        const std::string name = "case-" + std::to_string(&c - cases);
        const std::string readPath = c.make(path(name));
        const WholeFile::Read read = WholeFile::read(readPath, Limit, c.lastLink);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
        // The overload that takes a folder is given the plain entry name, so the row whose path
        // lies below its entry is left out.
        if (readPath == path(name)) {
            EXPECT_EQ(WholeFile::read(folder.get(), name, Limit, c.lastLink).status, c.status) << "through the folder";
        }
    }
}

// A FIFO with no writer would hold a blocking open for good; the read must
// come back at once with nothing. The guard only keeps a faulty reader from
// hanging the test run: it releases the reader by opening the other end.
TEST_F(WholeFileReadTest, AFifoIsNoFileAndNeverWaitedFor)
{
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    for (const WholeFile::LastLink lastLink : {WholeFile::LastLink::Refuse, WholeFile::LastLink::Follow}) {
        // Run on another thread, so that this one can notice a read that does not return.
        auto reading = std::async(std::launch::async, [&] { return WholeFile::read(path("fifo"), Limit, lastLink); });
        if (reading.wait_for(10s) != std::future_status::ready) {
            // O_NONBLOCK keeps the guard itself from waiting: without a reader the open fails at
            // once instead of blocking.
            const UniqueFd release(::open(path("fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            ADD_FAILURE() << "the read waited for a writer";
        }
        // get waits for the thread to end, which is why a stuck reader has to be released first.
        EXPECT_EQ(reading.get().status, WholeFile::ReadStatus::NotRegular);
    }
}

// /proc files say they are empty and are not: the reader must go on past the
// size fstat gave, and still stop at the limit.
TEST_F(WholeFileReadTest, AFileLargerThanItsSizeIsReadToTheEndOrRefused)
{
    const WholeFile::Read whole = WholeFile::read("/proc/self/status", 1 << 20);
    ASSERT_TRUE(whole.ok());
    // Shows that the case is a real one: a reader trusting this size would return nothing.
    EXPECT_EQ(whole.info.st_size, 0);
    EXPECT_TRUE(whole.bytes.starts_with("Name:"));
    EXPECT_NE(whole.bytes.find("\nPid:"), std::string::npos);

    // The stated size of 0 passes a check against 16, so the limit has to be applied to the bytes
    // actually read.
    EXPECT_EQ(WholeFile::read("/proc/self/status", 16).status, WholeFile::ReadStatus::TooLarge);
}

} // namespace
