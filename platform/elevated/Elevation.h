#pragma once

namespace platform {

// Whether this process may do what sluicer needs an administrator for: it runs
// with effective user id 0, or holds CAP_NET_ADMIN in its effective set.
// false when the capability set cannot be read.
bool isProcessElevated();

} // namespace platform
