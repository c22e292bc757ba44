#pragma once

#include <span>

namespace platform {

// Completes the checksums of an IPv4 packet before the divert layer sends it:
// the header checksum always, and for a whole (unfragmented) TCP or UDP packet
// the transport checksum over the pseudo-header. Packets too short or with a
// bad header length are left as they are. A UDP checksum that sums to zero is
// sent as 0xFFFF, zero meaning "none" on the wire.
void completeChecksums(std::span<unsigned char> packet);

} // namespace platform
