#pragma once

#include <string>

namespace platform {

// What each capture layer needs from the system before sluicer may choose it.
// The divert layer (iptables NFQUEUE rules, a raw socket to send on and a TUN
// device to inject answers) stands where WinDivert's library and driver stand;
// the frame layer (tc redirect into a TAP, AF_PACKET) where the Windows Packet
// Filter driver does.
struct LayerCheck {
    bool present = false;
    std::string missing; // the first missing prerequisite, for the error line
    int error = 0;       // errno of the failed look-up
};

LayerCheck divertLayerCheck();
LayerCheck frameLayerCheck();

} // namespace platform
