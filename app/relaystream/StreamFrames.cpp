/*
 * Packs plaintext into length-prefixed sealed frames and unpacks them again. Both directions apply
 * the same length bounds and build the nonce from the caller's counter, which is taken by value
 * and never advanced here. A reader passes the first two bytes to frameLength, collects that many
 * bytes in total, then gives the whole frame to openFrame.
 */
#include "relaystream/StreamFrames.h"

#include "relaystream/StreamCrypto.h"
#include "relaystream/StreamProtocol.h"

namespace {

using namespace StreamProtocol;

std::size_t announcedLength(const unsigned char* header)
{
    return (static_cast<std::size_t>(header[0]) << 8) | header[1];
}

// Zero is refused because a frame carries at least its type byte.
bool isPlaintextLength(std::size_t length)
{
    return length >= 1 && length <= MaxFramePlaintext;
}

} // namespace

std::size_t frameLength(const void* header)
{
    // Header bytes 01 00 announce 256, so the whole frame is 256 + 18 = 274 bytes, header
    // included.
    const std::size_t length = announcedLength(static_cast<const unsigned char*>(header));
    return isPlaintextLength(length) ? length + FrameOverhead : 0;
}

std::size_t sealFrame(StreamKey& proxyToRelay, std::uint64_t counter, const void* plaintext, std::size_t length,
    void* out)
{
    if (!isPlaintextLength(length))
        return 0;
    auto* frame = static_cast<unsigned char*>(out);
    // The length goes in before sealing because these two bytes are authenticated as additional
    // data.
    frame[0] = static_cast<unsigned char>(length >> 8);
    frame[1] = static_cast<unsigned char>(length & 0xFF);
    unsigned char nonce[NonceSize];
    streamNonce(FrameNoncePrefix, counter, nonce);
    if (!gcmSeal(proxyToRelay, nonce, frame, FrameHeaderSize, plaintext, length, frame + FrameHeaderSize))
        return 0;
    return length + FrameOverhead;
}

bool openFrame(StreamKey& relayToProxy, std::uint64_t counter, const void* frame, std::size_t length,
    void* plaintext, std::size_t& plaintextLength)
{
    if (length < FrameHeaderSize)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(frame);
    const std::size_t announced = announcedLength(bytes);
    // The exact match keeps the decryption below, which reads announced + 16 bytes after the
    // header, inside the frame given.
    if (!isPlaintextLength(announced) || length != announced + FrameOverhead)
        return false;
    unsigned char nonce[NonceSize];
    streamNonce(FrameNoncePrefix, counter, nonce);
    if (!gcmOpen(relayToProxy, nonce, bytes, FrameHeaderSize, bytes + FrameHeaderSize, announced + TagSize,
            plaintext))
        return false;
    plaintextLength = announced;
    return true;
}
