/*
 * Tests for effective user id 0 first and asks the kernel for the capability set only when that
 * fails.
 */
#include "elevated/Elevation.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

bool hasEffectiveCapability(unsigned capability)
{
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The set is spread over 32-bit words: CAP_NET_ADMIN, number 12, is bit 12 of word 0.
    const unsigned word = capability / 32;
    const unsigned bit = capability % 32;
    return (data[word].effective & (1U << bit)) != 0;
}

} // namespace

bool isProcessElevated()
{
    return ::geteuid() == 0 || hasEffectiveCapability(CAP_NET_ADMIN);
}

} // namespace platform
