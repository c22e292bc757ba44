// The clean-up's "in use" question: a write lease, and what happens to the
// holder when another program opens the file while it is held.
#include "boost/WriteLease.h"

#include "SpawnedProgram.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class WriteLeaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        std::ofstream(path()) << "cache";
        m_fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override { ::close(m_fd); }

    std::string path() const { return (m_folder.path() / "entry").string(); }

    TemporaryFolder m_folder;
    int m_fd = -1;
};

TEST_F(WriteLeaseTest, IsGrantedOnlyWhileNoOtherDescriptorHasTheFile)
{
    {
        const platform::WriteLease lease(m_fd);
        EXPECT_TRUE(lease.isHeld());
    }
    const int other = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    const platform::WriteLease refused(m_fd);
    EXPECT_FALSE(refused.isHeld());
    EXPECT_EQ(refused.error(), EAGAIN);
    ::close(other);
}

// Another program's open waits for the lease to go, and the lease's holder
// lives on: the kernel's default notice of that open would have ended it.
TEST_F(WriteLeaseTest, AnotherProgramsOpenWaitsAndEndsNothing)
{
    pid_t opener = -1;
    {
        const platform::WriteLease lease(m_fd);
        ASSERT_TRUE(lease.isHeld());
        const std::string file = path();
        opener = ::fork();
        ASSERT_GE(opener, 0);
        if (opener == 0) {
            const int fd = ::open(file.c_str(), O_RDONLY);
            ::_exit(fd >= 0 ? 0 : 1);
        }
        // Long enough for the other open to start waiting, and for its notice
        // to reach this process.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        EXPECT_EQ(::waitpid(opener, &status, WNOHANG), 0) << "the other open did not wait for the lease";
    }
    int status = 0;
    ASSERT_EQ(::waitpid(opener, &status, 0), opener);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
