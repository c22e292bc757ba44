#pragma once

#include <cstddef>
#include <cstdint>

// Wire constants of the encrypted byte stream between the local TCP proxy and
// the exit relay ("zq-tcp-v1"). Every multi-byte number is big-endian. The
// first 20 bytes of hello and reply share the layout of the UDP tunnel's
// relay header, with sequence 0.
namespace StreamProtocol {

inline constexpr char Label[] = {'z', 'q', '-', 't', 'c', 'p', '-', 'v', '1'};
inline constexpr char ProxyToRelayLabel[] = {'c', '2', 's'};
inline constexpr char RelayToProxyLabel[] = {'s', '2', 'c'};

inline constexpr unsigned char MagicHigh = 0xCA;
inline constexpr unsigned char MagicLow = 0xFE;
inline constexpr unsigned char HelloType = 0x04;
inline constexpr unsigned char HelloKind = 0x10;
inline constexpr unsigned char ReplyType = 0x84;
inline constexpr unsigned char ReplyKind = 0x90;

// The first four bytes of each GCM nonce; the other eight are a counter or
// the first eight bytes of a handshake nonce.
inline constexpr std::uint32_t HelloNoncePrefix = 3;
inline constexpr std::uint32_t ReplyNoncePrefix = 4;
inline constexpr std::uint32_t FrameNoncePrefix = 0;

inline constexpr std::size_t SessionKeySize = 32;
inline constexpr std::size_t StreamKeySize = 32;
inline constexpr std::size_t SessionIdSize = 8;
inline constexpr std::size_t TicketSize = 56;
inline constexpr std::size_t HandshakeNonceSize = 16;
inline constexpr std::size_t NonceSize = 12;
inline constexpr std::size_t TagSize = 16;
inline constexpr std::size_t HmacSize = 32;
inline constexpr std::size_t DestinationSize = 6; // IPv4 address, then port

// Hello: magic, type, kind, session id, sequence, ticket, client nonce,
// sealed destination, tag.
inline constexpr std::size_t HeaderSize = 20;
inline constexpr std::size_t HelloSessionIdOffset = 4;
inline constexpr std::size_t HelloSequenceOffset = 12;
inline constexpr std::size_t HelloTicketOffset = 20;
inline constexpr std::size_t HelloClientNonceOffset = 76;
inline constexpr std::size_t HelloSealedOffset = 92;
inline constexpr std::size_t HelloSize = 114;

// Reply: magic, type, kind, session id, sequence, server nonce, tag over an
// empty plaintext.
inline constexpr std::size_t ReplySessionIdOffset = 4;
inline constexpr std::size_t ReplySequenceOffset = 12;
inline constexpr std::size_t ReplyServerNonceOffset = 20;
inline constexpr std::size_t ReplyTagOffset = 36;
inline constexpr std::size_t ReplySize = 52;

// Frame: length L (2 bytes), L bytes of ciphertext, tag. The plaintext is a
// type byte and up to 16384 payload bytes, so one read from the game socket
// is exactly one frame.
inline constexpr std::size_t FrameHeaderSize = 2;
inline constexpr std::size_t MaxFramePayload = 16384;
inline constexpr std::size_t MaxFramePlaintext = MaxFramePayload + 1;
inline constexpr std::size_t FrameOverhead = FrameHeaderSize + TagSize;
inline constexpr std::size_t MaxFrameSize = MaxFramePlaintext + FrameOverhead;

// Frame types, the first plaintext byte. Renewals only go proxy to relay.
inline constexpr unsigned char DataFrame = 0;
inline constexpr unsigned char RenewalFrame = 1;

} // namespace StreamProtocol
