/*
 * Seals and opens relay packets with AES-256-GCM: a header that is authenticated but stays
 * readable, then ciphertext, then the tag. importKey() prepares the two contexts, and each packet
 * afterwards only sets a nonce made from its direction and sequence number. The public methods lay
 * out and check the packet, while encrypt() and decrypt() run the cipher steps in the order GCM
 * needs. Callers must not seal twice with the same sequence under one key, since a repeated nonce
 * breaks GCM.
 */
#include "tunnel/PacketSealer.h"

#include <algorithm>
#include <climits>
#include <openssl/evp.h>

namespace sluicer {

namespace {

// The process's one AES-256-GCM implementation, fetched on first use; C++
// makes that first use safe against concurrent callers.
const EVP_CIPHER* sharedCipher()
{
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return cipher;
}

// OpenSSL takes lengths as int, so a larger size_t would be mangled by the casts below.
bool fitsInt(std::size_t length)
{
    return length <= static_cast<std::size_t>(INT_MAX);
}

} // namespace

PacketSealer::PacketSealer() = default;

PacketSealer::~PacketSealer()
{
    destroyKey();
}

bool PacketSealer::importKey(std::span<const unsigned char, KeySize> key)
{
    const EVP_CIPHER* cipher = sharedCipher();
    if (!cipher)
        return false;
    EVP_CIPHER_CTX* seal = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* open = EVP_CIPHER_CTX_new();
    // Both new contexts are keyed before the old ones are touched, so a failure leaves the
    // previous key in use. No nonce is set here; each packet brings its own.
    const bool keyed = seal && open && EVP_EncryptInit_ex2(seal, cipher, key.data(), nullptr, nullptr) == 1
        && EVP_DecryptInit_ex2(open, cipher, key.data(), nullptr, nullptr) == 1;
    if (!keyed) {
        // Freeing null does nothing, so this also covers the case where only one context could be
        // allocated.
        EVP_CIPHER_CTX_free(seal);
        EVP_CIPHER_CTX_free(open);
        return false;
    }
    EVP_CIPHER_CTX_free(m_sealContext);
    EVP_CIPHER_CTX_free(m_openContext);
    m_sealContext = seal;
    m_openContext = open;
    m_hasKey = true;
    return true;
}

void PacketSealer::destroyKey()
{
    // Freeing a context cleanses its key schedule.
    EVP_CIPHER_CTX_free(m_sealContext);
    EVP_CIPHER_CTX_free(m_openContext);
    // With the pointers nulled, a second call or the destructor after an explicit call frees
    // nothing twice.
    m_sealContext = nullptr;
    m_openContext = nullptr;
    m_hasKey = false;
}

bool PacketSealer::hasKey() const
{
    return m_hasKey;
}

std::size_t PacketSealer::seal(std::uint8_t type, std::uint8_t kind, const RelayWire::SessionId& sessionId,
    std::uint64_t sequence, const unsigned char* plaintext, std::size_t length, unsigned char* output)
{
    const std::uint32_t direction = RelayWire::directionOf(type);
    if (direction == 0)
        return 0;
    // The header has to be in the output before encrypt() runs, because it is authenticated from
    // there.
    RelayWire::writeRelayHeader(output, {type, kind, sessionId, sequence});
    if (!m_hasKey)
        return 0;
    if (!encrypt(RelayWire::makeNonce(direction, sequence), output, RelayWire::HeaderSize, plaintext, length,
            output + RelayWire::HeaderSize))
        return 0;
    // A 20-byte header and a 16-byte tag are added, so 100 plaintext bytes make a 136-byte packet.
    return length + RelayWire::Overhead;
}

std::size_t PacketSealer::sealHello(const RelayWire::SessionId& sessionId, std::uint64_t sequence,
    std::span<const unsigned char, RelayWire::TicketSize> ticket, unsigned char* output)
{
    RelayWire::writeRelayHeader(output, {RelayWire::ToRelay, RelayWire::KindHello, sessionId, sequence});
    std::copy(ticket.begin(), ticket.end(), output + RelayWire::HeaderSize);
    if (!m_hasKey)
        return 0;
    // Header and ticket together are 76 bytes, all passed as authenticated data; the tag follows
    // at offset 76 and ends the packet at 92.
    constexpr std::size_t Authenticated = RelayWire::HeaderSize + RelayWire::TicketSize;
    if (!encrypt(RelayWire::makeNonce(RelayWire::ToRelayDirection, sequence), output, Authenticated, nullptr, 0,
            output + Authenticated))
        return 0;
    return RelayWire::HelloSize;
}

bool PacketSealer::open(const unsigned char* packet, std::size_t length, RelayWire::Header& header,
    unsigned char* plaintext, std::size_t& plaintextLength)
{
    plaintextLength = 0;
    if (length < RelayWire::Overhead || !RelayWire::parseRelayHeader(packet, length, header))
        return false;
    const std::uint32_t direction = RelayWire::directionOf(header.type);
    if (direction == 0)
        return false;
    if (!m_hasKey)
        return false;
    // The length check above keeps this subtraction from wrapping. A 36-byte packet gives 0 here
    // and is judged by its tag alone.
    const std::size_t cipherLength = length - RelayWire::Overhead;
    // Decryption writes to the plaintext buffer before the tag is judged, so after a false its
    // contents must be dropped. When opening in place, the ciphertext is gone by then as well.
    if (!decrypt(RelayWire::makeNonce(direction, header.sequence), packet, RelayWire::HeaderSize,
            packet + RelayWire::HeaderSize, cipherLength, plaintext))
        return false;
    plaintextLength = cipherLength;
    return true;
}

// Ciphertext at `output`, the tag right after it.
bool PacketSealer::encrypt(const RelayWire::Nonce& nonce, const unsigned char* aad, std::size_t aadLength,
    const unsigned char* plaintext, std::size_t length, unsigned char* output)
{
    if (!fitsInt(length) || !fitsInt(aadLength))
        return false;
    int written = 0;
    int finalWritten = 0;
    // Null cipher and key keep the key schedule from importKey(); only the nonce changes, which
    // starts a new message.
    if (EVP_EncryptInit_ex2(m_sealContext, nullptr, nullptr, nonce.data(), nullptr) != 1
        || EVP_EncryptUpdate(m_sealContext, nullptr, &written, aad, static_cast<int>(aadLength)) != 1)
        return false;
    if (length > 0 && EVP_EncryptUpdate(m_sealContext, output, &written, plaintext, static_cast<int>(length)) != 1)
        return false;
    // GCM output is as long as its input and the final step adds no bytes, so the tag can go right
    // at output + length.
    if (EVP_EncryptFinal_ex(m_sealContext, output + length, &finalWritten) != 1)
        return false;
    return EVP_CIPHER_CTX_ctrl(m_sealContext, EVP_CTRL_AEAD_GET_TAG, static_cast<int>(RelayWire::TagSize),
               output + length)
        == 1;
}

// `input` holds the ciphertext followed by its tag; success only when the tag
// verifies.
bool PacketSealer::decrypt(const RelayWire::Nonce& nonce, const unsigned char* aad, std::size_t aadLength,
    const unsigned char* input, std::size_t length, unsigned char* output)
{
    if (!fitsInt(length) || !fitsInt(aadLength))
        return false;
    int written = 0;
    int finalWritten = 0;
    unsigned char tag[RelayWire::TagSize];
    // The control call below takes a non-const pointer, so the tag is handed over as a local copy.
    std::copy_n(input + length, RelayWire::TagSize, tag);
    if (EVP_DecryptInit_ex2(m_openContext, nullptr, nullptr, nonce.data(), nullptr) != 1
        || EVP_DecryptUpdate(m_openContext, nullptr, &written, aad, static_cast<int>(aadLength)) != 1)
        return false;
    if (length > 0 && EVP_DecryptUpdate(m_openContext, output, &written, input, static_cast<int>(length)) != 1)
        return false;
    // The expected tag must be set before the final call, which does the comparison.
    if (EVP_CIPHER_CTX_ctrl(m_openContext, EVP_CTRL_AEAD_SET_TAG, static_cast<int>(RelayWire::TagSize), tag) != 1)
        return false;
    return EVP_DecryptFinal_ex(m_openContext, output + length, &finalWritten) == 1;
}

} // namespace sluicer
