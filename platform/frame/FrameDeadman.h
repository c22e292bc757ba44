#pragma once

#include "base/UniqueFd.h"

#include <span>
#include <sys/types.h>
#include <vector>

namespace platform {

// A child process that undoes what the frame layer added when sluicer dies
// without its orderly stop: the layer is not fail-open, and a filter left
// behind would keep taking the game's frames with nobody to read them.
//
// The child holds only its end of a socket pair (every other descriptor is
// closed, the layer's devices included). Before the layer adds something, it
// tells the child the request that removes it; at end-of-file (sluicer is
// gone, however it ended) the child sends those requests, newest first, and
// ends. standDown() tells it that the orderly stop removed everything itself.
// The child allocates nothing: sluicer has threads when it forks.
class FrameDeadman {
public:
    static constexpr std::size_t Capacity = 256 * 1024; // bytes of undo requests

    FrameDeadman() = default;
    ~FrameDeadman();
    FrameDeadman(const FrameDeadman&) = delete;
    FrameDeadman& operator=(const FrameDeadman&) = delete;

    // 0 or the errno of the pipe or the fork.
    int arm();
    bool isArmed() const { return m_pipe.isValid(); }
    // 0, or the errno: the undo did not reach the child (or it is full).
    int remember(std::span<const unsigned char> undo);
    // The child ends without undoing anything; waited for.
    void standDown();

private:
    UniqueFd m_pipe;
    pid_t m_child = -1;
    std::size_t m_told = 0;
};

} // namespace platform
