// What the elevated copy meets in the token file's place when the user has
// put something there that is no file: a FIFO, or a device node (made, or
// hard-linked from /dev where the system allows links to others' files). It
// is refused without ever being opened, since opening a device as root can
// act on the device. Making device nodes needs root.
#include "DeepFolderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace deepfolder;

namespace {

struct NodeCase {
    const char* name;
    mode_t type;
    dev_t device;
};

class TokenNodes : public DeepFolder, public testing::WithParamInterface<NodeCase> {};

TEST_P(TokenNodes, AreRefusedWithoutBeingOpened)
{
    ASSERT_EQ(::geteuid(), 0u) << "making device nodes needs root";
    const std::string node = (folder() / TokenFile).string();
    ASSERT_EQ(::mknod(node.c_str(), GetParam().type | 0600, GetParam().device), 0);
    // inotify reports every open of the node, whatever it is, and none of the
    // path descriptors (O_PATH) that only hold it.
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(::inotify_add_watch(opens, node.c_str(), IN_OPEN), 0);
    const auto opened = open();
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->takeToken(TokenFile, Token, 0));
    char event[sizeof(inotify_event) + 256];
    EXPECT_EQ(::read(opens, event, sizeof event), -1) << "the node was opened";
    EXPECT_EQ(errno, EAGAIN);
    ::close(opens);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(node))) << "a refused node stays";
}

INSTANTIATE_TEST_SUITE_P(Nodes, TokenNodes,
    testing::Values(NodeCase{"Fifo", S_IFIFO, 0}, NodeCase{"NullDevice", S_IFCHR, ::makedev(1, 3)}),
    [](const testing::TestParamInfo<NodeCase>& row) { return row.param.name; });

} // namespace
