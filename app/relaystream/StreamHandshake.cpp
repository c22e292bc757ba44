/*
 * Builds the proxy's hello, checks the relay's reply and derives the two stream keys. The client
 * nonce ties the three steps together: it travels in the hello, is authenticated by the reply's
 * tag and enters both derived keys, so the caller must keep the same 16 bytes throughout. The
 * server nonce that checkStreamReply hands out is the other input to deriveStreamKeys, so
 * derivation comes last. Nothing is stored between calls.
 */
#include "relaystream/StreamHandshake.h"

#include "relaystream/StreamCrypto.h"
#include "relaystream/StreamKey.h"
#include "relaystream/StreamProtocol.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace StreamProtocol;

constexpr std::size_t TicketSessionIdOffset = 8;

// The closing memset zeroes bytes 12 to 19, the sequence field, so no old buffer content reaches
// the header.
void writeHeader(unsigned char* out, unsigned char type, unsigned char kind, const unsigned char* sessionId)
{
    out[0] = MagicHigh;
    out[1] = MagicLow;
    out[2] = type;
    out[3] = kind;
    std::memcpy(out + HelloSessionIdOffset, sessionId, SessionIdSize);
    std::memset(out + HelloSequenceOffset, 0, HeaderSize - HelloSequenceOffset);
}

// The handshake nonces: a prefix, then the first 8 bytes of a 16-byte nonce.
void handshakeNonce(std::uint32_t prefix, const unsigned char* nonce16, unsigned char* out)
{
    putBE32(out, prefix);
    std::memcpy(out + 4, nonce16, NonceSize - 4);
}

bool isZero(const unsigned char* bytes, std::size_t length)
{
    return std::all_of(bytes, bytes + length, [](unsigned char b) { return b == 0; });
}

// These plain comparisons run before any decryption, so a reply of the wrong kind or session costs
// no cipher call.
bool replyFieldsHold(const unsigned char* reply, const unsigned char* sessionId)
{
    return reply[0] == MagicHigh && reply[1] == MagicLow && reply[2] == ReplyType && reply[3] == ReplyKind
        && isZero(reply + ReplySequenceOffset, HeaderSize - ReplySequenceOffset)
        && std::memcmp(reply + ReplySessionIdOffset, sessionId, SessionIdSize) == 0;
}

// The label arrays have no terminating zero, so sizeof Label is 9 and the direction is 3 bytes.
// The message is always 9 + 3 + 16 + 16 = 44 bytes, and only the direction differs between the two
// keys.
bool deriveOne(const void* sessionKey, const char* direction, const void* clientNonce, const void* serverNonce,
    void* out)
{
    return hmacSha256(sessionKey, SessionKeySize,
        {
            {Label, sizeof Label},
            {direction, 3},
            {clientNonce, HandshakeNonceSize},
            {serverNonce, HandshakeNonceSize},
        },
        out);
}

} // namespace

std::size_t sealHello(StreamKey& sessionKey, const void* ticketBlob, const void* clientNonce,
    const void* destinationIpv4, std::uint16_t destinationPort, void* out)
{
    auto* hello = static_cast<unsigned char*>(out);
    const auto* blob = static_cast<const unsigned char*>(ticketBlob);
    writeHeader(hello, HelloType, HelloKind, blob + TicketSessionIdOffset);
    // Ticket and client nonce must be in place before the seal, since bytes 0 to 91 of the hello
    // are its additional data.
    std::memcpy(hello + HelloTicketOffset, blob, TicketSize);
    std::memcpy(hello + HelloClientNonceOffset, clientNonce, HandshakeNonceSize);

    unsigned char destination[DestinationSize];
    std::memcpy(destination, destinationIpv4, 4);
    // High byte first: port 443 becomes 1, 187.
    destination[4] = static_cast<unsigned char>(destinationPort >> 8);
    destination[5] = static_cast<unsigned char>(destinationPort & 0xFF);
    unsigned char nonce[NonceSize];
    handshakeNonce(HelloNoncePrefix, hello + HelloClientNonceOffset, nonce);
    // The 6 sealed bytes land at 92 to 97 and the tag at 98 to 113, which fills the 114-byte
    // hello.
    if (!gcmSeal(sessionKey, nonce, hello, HelloSealedOffset, destination, DestinationSize,
            hello + HelloSealedOffset)) {
        OPENSSL_cleanse(hello, HelloSize);
        return 0;
    }
    return HelloSize;
}

bool checkStreamReply(StreamKey& sessionKey, const void* sessionId, const void* reply, const void* clientNonce,
    void* serverNonce)
{
    const auto* bytes = static_cast<const unsigned char*>(reply);
    if (!replyFieldsHold(bytes, static_cast<const unsigned char*>(sessionId)))
        return false;
    // The tag covers the reply up to it and then the hello's client nonce.
    unsigned char aad[ReplyTagOffset + HandshakeNonceSize];
    // The additional data is 36 reply bytes plus 16 nonce bytes, 52 in all; the client nonce is
    // not in the reply and has to come from the caller.
    std::memcpy(aad, bytes, ReplyTagOffset);
    std::memcpy(aad + ReplyTagOffset, clientNonce, HandshakeNonceSize);
    unsigned char nonce[NonceSize];
    handshakeNonce(ReplyNoncePrefix, bytes + ReplyServerNonceOffset, nonce);
    // A length of just the tag means no ciphertext, so nothing is decrypted and the output may be
    // null.
    if (!gcmOpen(sessionKey, nonce, aad, sizeof aad, bytes + ReplyTagOffset, TagSize, nullptr))
        return false;
    std::memcpy(serverNonce, bytes + ReplyServerNonceOffset, HandshakeNonceSize);
    return true;
}

bool deriveStreamKeys(const void* sessionKey, const void* clientNonce, const void* serverNonce,
    void* proxyToRelayKey, void* relayToProxyKey)
{
    if (deriveOne(sessionKey, ProxyToRelayLabel, clientNonce, serverNonce, proxyToRelayKey)
        && deriveOne(sessionKey, RelayToProxyLabel, clientNonce, serverNonce, relayToProxyKey))
        return true;
    // The first key may already be complete when the second fails, so both are wiped rather than
    // leaving half a pair.
    OPENSSL_cleanse(proxyToRelayKey, StreamKeySize);
    OPENSSL_cleanse(relayToProxyKey, StreamKeySize);
    return false;
}
