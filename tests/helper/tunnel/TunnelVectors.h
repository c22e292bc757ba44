#pragma once

#include <string>
#include <vector>

// Fixed key material and packets for the tunnel's known-answer tests. The
// expected bytes were computed outside this code base, with Python's
// `cryptography` package (AESGCM), from the layouts alone.
namespace TunnelVectors {

using Bytes = std::vector<unsigned char>;

inline Bytes fromHex(const std::string& text)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Key 00 01 … 1f; session id 01 … 08.
inline Bytes key()
{
    Bytes bytes;
    for (unsigned char b = 0; b < 32; ++b)
        bytes.push_back(b);
    return bytes;
}

inline Bytes sessionId()
{
    return {1, 2, 3, 4, 5, 6, 7, 8};
}

inline Bytes ticket()
{
    return fromHex("0101020000000007010203040506070840414243444546476500000065000e10"
                   "808182838485868788898a8b8c8d8e8f9091929394959697");
}

// The hello with sequence 1.
inline Bytes hello()
{
    return fromHex("cafe0401010203040506070800000000000000010101020000000007010203040506070840414243444546476500000065"
                   "000e10808182838485868788898a8b8c8d8e8f9091929394959697b0257d664366d2db5225b90299a869ff");
}

// The hello with the last sequence number, 2^64 - 1.
inline Bytes helloLastSequence()
{
    return fromHex("cafe04010102030405060708ffffffffffffffff0101020000000007010203040506070840414243444546476500000065"
                   "000e10808182838485868788898a8b8c8d8e8f90919293949596978ce01583981e5fb609813fbc5caba49b");
}

// Data to 198.51.100.7:27015 with the payload "hello game", sequence 0x0005f0e1d2c3b4a5.
constexpr unsigned long long DataSequence = 0x0005f0e1d2c3b4a5ULL;
inline Bytes data()
{
    return fromHex("cafe040201020304050607080005f0e1d2c3b4a596e0f6d978b95d89bad368d473c9919df06bf4bf60764c228f2efe14"
                   "afd9c058");
}

// A relay's answer from 198.51.100.7:27015 with the payload "answer", sequence 42.
inline Bytes fromRelay()
{
    return fromHex("cafe84820102030405060708000000000000002acf4cccd7a1c64953fda6310975a28833292b838b1be8b89a6dcd02c"
                   "f");
}

inline Bytes gamePlaintext(const std::string& payload)
{
    Bytes bytes{198, 51, 100, 7, 0x69, 0x87};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

} // namespace TunnelVectors
