// libFuzzer target: the relay stream's readers of what the relay sends, the
// handshake reply and the frames, under fixed keys. The first byte picks the
// form of the rest:
//   0  a reply and a frame as they stand: refused ones leave the outputs alone;
//   1  a reply whose tag is made valid for its bytes: it passes exactly when
//      its header fields hold;
//   2  a plaintext sealed into a frame: it opens to itself under its counter
//      only, and a frame with any byte changed is refused.
#include "relaystream/StreamCrypto.h"
#include "relaystream/StreamFrames.h"
#include "relaystream/StreamHandshake.h"
#include "relaystream/StreamKey.h"
#include "relaystream/StreamProtocol.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace StreamProtocol;

// Aborts so that libFuzzer records the input as a crash. Unlike assert(), it stays in force when
// NDEBUG is defined.
void require(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::array<unsigned char, SessionKeySize> SessionKeyBytes{0xee, 0x9f, 0xa1, 0x33, 0x0d, 0xdd, 0x07,
    0x72, 0xa6, 0x4d, 0x09, 0x0e, 0x87, 0x73, 0xfe, 0x7e, 0x57, 0x62, 0x16, 0x63, 0x12, 0x5b, 0x2e, 0x8c, 0x66,
    0xb1, 0x9d, 0x44, 0xa2, 0xde, 0xe9, 0x41};
constexpr std::array<unsigned char, StreamKeySize> FrameKeyBytes{0xc1, 0x06, 0xc5, 0xfc, 0x1d, 0x35, 0xf5, 0xdf,
    0x02, 0xca, 0x33, 0xe8, 0x38, 0x9f, 0x04, 0x3a, 0x41, 0x28, 0x08, 0xa2, 0x7d, 0x9c, 0x7f, 0xf8, 0x44, 0x19,
    0x61, 0x9a, 0x7e, 0xb5, 0x0f, 0x5a};
constexpr std::array<unsigned char, SessionIdSize> SessionId{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
constexpr std::array<unsigned char, HandshakeNonceSize> ClientNonce{0xc0, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6,
    0xc7, 0xc8, 0xc9, 0xca, 0xcb, 0xcc, 0xcd, 0xce, 0xcf};
// Fills the server nonce before a check, so that a refused reply that wrote there is noticed.
constexpr unsigned char Untouched = 0x5a;

struct Keys {
    StreamKey session;
    StreamKey frames;
    Keys()
    {
        // An empty key holder refuses everything, which would let the checks for refusal pass
        // without testing anything; a failed import therefore stops the run.
        require(session.setKey(SessionKeyBytes.data()));
        require(frames.setKey(FrameKeyBytes.data()));
    }
};

Keys& keys()
{
    // Built on the first input and kept, so the keys are not imported again for each of the many
    // runs.
    static Keys held;
    return held;
}

std::array<unsigned char, ReplySize> replyOf(const std::uint8_t* data, std::size_t size)
{
    // Input shorter than a reply is padded with zeros and longer input is cut, so the reader
    // always gets a buffer of the full fixed size.
    std::array<unsigned char, ReplySize> reply{};
    std::memcpy(reply.data(), data, std::min(size, reply.size()));
    return reply;
}

bool replyFieldsHold(const std::array<unsigned char, ReplySize>& reply)
{
    // The rules are restated here independently of checkStreamReply(), as the yardstick to hold it
    // against. The server nonce and the tag are left out: the first may be anything, the second is
    // no header field.
    const bool header = reply[0] == MagicHigh && reply[1] == MagicLow && reply[2] == ReplyType
        && reply[3] == ReplyKind;
    const bool sequence = std::all_of(reply.begin() + ReplySequenceOffset, reply.begin() + ReplyServerNonceOffset,
        [](unsigned char b) { return b == 0; });
    return header && sequence
        && std::equal(SessionId.begin(), SessionId.end(), reply.begin() + ReplySessionIdOffset);
}

// Returns whether the reply passed, checking that the server nonce is written
// only then, and written as the reply carries it.
bool checkReply(const std::array<unsigned char, ReplySize>& reply)
{
    std::array<unsigned char, HandshakeNonceSize> serverNonce;
    serverNonce.fill(Untouched);
    const bool passed = checkStreamReply(keys().session, SessionId.data(), reply.data(), ClientNonce.data(),
        serverNonce.data());
    // Passing implies that the fields hold, but not the reverse, since a refusal here may be due
    // to the tag alone. withValidTag() checks both directions.
    if (passed) {
        require(replyFieldsHold(reply));
        require(std::equal(serverNonce.begin(), serverNonce.end(), reply.begin() + ReplyServerNonceOffset));
    } else {
        require(std::all_of(serverNonce.begin(), serverNonce.end(), [](unsigned char b) { return b == Untouched; }));
    }
    return passed;
}

// Returns whether the frame opened, checking the length contract either way.
bool openChecked(const unsigned char* frame, std::size_t length, std::uint64_t counter,
    std::vector<unsigned char>& plaintext, std::size_t& plaintextLength)
{
    // Larger than any plaintext length, so it cannot be mistaken for a result.
    constexpr std::size_t Sentinel = ~std::size_t{0};
    plaintextLength = Sentinel;
    const bool opened = openFrame(keys().frames, counter, frame, length, plaintext.data(), plaintextLength);
    if (!opened) {
        require(plaintextLength == Sentinel);
        return false;
    }
    require(plaintextLength >= 1 && plaintextLength <= MaxFramePlaintext);
    // The header, the length handed in and the plaintext must agree: a plaintext of 1 byte means a
    // header of 00 01 and a frame of 19.
    require(frameLength(frame) == length && length == plaintextLength + FrameOverhead);
    return true;
}

void asTheyStand(const std::uint8_t* data, std::size_t size)
{
    checkReply(replyOf(data, size));
    // frameLength() takes no size and reads the header bytes, so shorter input must not reach it.
    if (size >= FrameHeaderSize) {
        const std::size_t announced = std::size_t{data[0]} << 8 | data[1];
        const std::size_t whole = frameLength(data);
        // Together these two lines say that the length is 0 exactly when the announced size is out
        // of range: 40 01 gives 16403, 40 02 gives 0.
        require(whole == 0 || (announced >= 1 && announced <= MaxFramePlaintext && whole == announced + FrameOverhead));
        require(whole != 0 || announced == 0 || announced > MaxFramePlaintext);
    }
    // openFrame() is not told the buffer's size, so it has to hold the largest plaintext.
    std::vector<unsigned char> plaintext(MaxFramePlaintext);
    std::size_t plaintextLength = 0;
    openChecked(data, size, 0, plaintext, plaintextLength);
}

void withValidTag(const std::uint8_t* data, std::size_t size)
{
    std::array<unsigned char, ReplySize> reply = replyOf(data, size);
    // The tag covers the reply up to the tag and then the client nonce, which is not sent back in
    // the reply but ties it to one hello.
    unsigned char aad[ReplyTagOffset + HandshakeNonceSize];
    std::memcpy(aad, reply.data(), ReplyTagOffset);
    std::memcpy(aad + ReplyTagOffset, ClientNonce.data(), HandshakeNonceSize);
    unsigned char nonce[NonceSize];
    // The nonce is a big-endian prefix of 4 bytes followed by the start of the server nonce, so it
    // must be built from the reply's final bytes.
    putBE32(nonce, ReplyNoncePrefix);
    std::memcpy(nonce + 4, reply.data() + ReplyServerNonceOffset, NonceSize - 4);
    // There is no plaintext, so sealing writes only the tag, over whatever the input held in that
    // place.
    require(gcmSeal(keys().session, nonce, aad, sizeof aad, nullptr, 0, reply.data() + ReplyTagOffset));
    require(checkReply(reply) == replyFieldsHold(reply));
}

void sealedFrame(const std::uint8_t* data, std::size_t size)
{
    // Counter and the byte to change, then the plaintext.
    constexpr std::size_t Lead = 8 + 2;
    if (size < Lead)
        return;
    // Read big-endian from the input, so the fuzzer can reach the whole 64-bit range, its top end
    // included.
    std::uint64_t counter = 0;
    for (std::size_t i = 0; i < 8; ++i)
        counter = counter << 8 | data[i];
    // Two bytes reach up to 65535, beyond the largest frame of 16403 bytes; the remainder taken
    // below brings the index into the frame.
    const std::size_t change = std::size_t{data[8]} << 8 | data[9];
    const std::uint8_t* plain = data + Lead;
    const std::size_t plainLength = size - Lead;
    std::vector<unsigned char> frame(plainLength + FrameOverhead);
    const std::size_t sealed = sealFrame(keys().frames, counter, plain, plainLength, frame.data());
    // A frame needs at least its type byte and has an upper limit; outside that, sealing reports 0
    // and there is nothing to open.
    if (plainLength < 1 || plainLength > MaxFramePlaintext) {
        require(sealed == 0);
        return;
    }
    require(sealed == frame.size());
    std::vector<unsigned char> plaintext(MaxFramePlaintext);
    std::size_t plaintextLength = 0;
    require(openChecked(frame.data(), frame.size(), counter, plaintext, plaintextLength));
    require(plaintextLength == plainLength && std::equal(plain, plain + plainLength, plaintext.begin()));
    // At the highest counter the sum wraps to 0, which is well defined for unsigned numbers and
    // still a different counter.
    require(!openChecked(frame.data(), frame.size(), counter + 1, plaintext, plaintextLength));
    // Flipping a bit changes the byte whatever it was. With a plaintext of 1 byte and a change
    // value of 20, the index is 20 % 19 = 1, the low length byte, and the header becomes 00 00.
    frame[change % frame.size()] ^= 0x01;
    require(!openChecked(frame.data(), frame.size(), counter, plaintext, plaintextLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The remainder gives the three forms equal shares of the byte's values, near enough: 0, 3 and
    // 6 all pick the first one.
    switch (data[0] % 3) {
    case 0:
        asTheyStand(data + 1, size - 1);
        break;
    case 1:
        withValidTag(data + 1, size - 1);
        break;
    default:
        sealedFrame(data + 1, size - 1);
        break;
    }
    return 0;
}
