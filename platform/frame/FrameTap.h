#pragma once

#include "base/UniqueFd.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// A TAP device of the frame layer, without packet information or offloads,
// NOARP and with IPv6 off, up once made; the device goes with the object.
//
// A capture device has no address: the stack never sends there, so every
// frame read from it was redirected to it. The injection device has a /32
// link-local address of its own and loose reverse-path filtering: frames
// written to it enter the stack as received (addressed to its own MAC), and
// what the stack sends through it (a listener bound to it answering) is read.
class FrameTap {
public:
    enum class Kind { Capture, Injection };
    // Frames a capture adapter holds before it drops.
    static constexpr std::uint32_t CaptureQueueFrames = 4096;

    struct Opened {
        std::unique_ptr<FrameTap> tap;
        int error = 0;
        std::string what; // the step that failed
    };

    // `address`: the injection device's, network order; ignored for capture.
    static Opened open(const std::string& name, Kind kind, std::uint32_t address = 0);

    int fd() const { return m_fd.get(); }
    unsigned index() const { return m_index; }
    const std::string& name() const { return m_name; }
    const std::array<std::uint8_t, 6>& mac() const { return m_mac; }

    // One frame into `buffer`: its length, 0 when none waits, or -errno.
    long read(std::span<unsigned char> buffer) const;
    // 0 or the errno. Safe from several threads (one system call).
    int write(std::span<const unsigned char> frame) const;
    // Drops every frame waiting.
    void drain() const;

private:
    FrameTap() = default;

    UniqueFd m_fd;
    unsigned m_index = 0;
    std::string m_name;
    std::array<std::uint8_t, 6> m_mac{};
};

} // namespace platform
