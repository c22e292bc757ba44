#pragma once

#include <cstddef>
#include <cstdint>

class StreamKey;

// The handshake of the relay stream. The proxy seals the game's destination
// into a 114-byte hello under the ticket's session key; the relay proves it
// holds that key with the tag of its 52-byte reply, which also covers the
// proxy's client nonce, so a reply recorded from another stream never passes.
// Both sides then derive one key per direction from the two nonces.
//
// Fixed sizes: session key 32 bytes, session id 8, ticket blob 56, nonces 16,
// destination address 4 (network order).

// Builds the hello into `out` (114 bytes). Returns 114, or 0 for an empty
// holder or a failed encryption (the output is then wiped). The session id in
// the header is taken from the blob's bytes 8..15.
std::size_t sealHello(StreamKey& sessionKey, const void* ticketBlob, const void* clientNonce,
    const void* destinationIpv4, std::uint16_t destinationPort, void* out);

// Checks a 52-byte reply in this order: magic, type and kind, a zero
// sequence, the expected session id, then the tag. True only when all hold;
// the server nonce (16 bytes) is written only then.
bool checkStreamReply(StreamKey& sessionKey, const void* sessionId, const void* reply, const void* clientNonce,
    void* serverNonce);

// The two 32-byte stream keys: HMAC-SHA256 under the session key over
// "zq-tcp-v1", the direction label ("c2s" proxy to relay, "s2c" back), the
// client nonce and the server nonce. False when either failed; both outputs
// are then wiped.
bool deriveStreamKeys(const void* sessionKey, const void* clientNonce, const void* serverNonce,
    void* proxyToRelayKey, void* relayToProxyKey);
