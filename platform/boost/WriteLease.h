#pragma once

namespace platform {

// A write lease on an open file, held for the object's life: the kernel grants
// it only while no other descriptor has the file open, and holds back anyone
// else's open until it is dropped. That is how the clean-up asks "is this file
// in use?" before deleting it.
//
// The kernel tells the holder of an open it holds back with a signal, SIGIO
// unless asked otherwise, and SIGIO's default action ends the process: a
// program that opened one of the files in the instant the lease was held would
// end ours. The lease asks for SIGURG instead, which a process ignores unless
// it handles it, so the lease is simply dropped as planned.
class WriteLease {
public:
    explicit WriteLease(int fd);
    ~WriteLease();
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;

    bool isHeld() const { return m_held; }
    // errno of the refused request; 0 when held.
    int error() const { return m_error; }

private:
    int m_fd;
    bool m_held = false;
    int m_error = 0;
};

} // namespace platform
