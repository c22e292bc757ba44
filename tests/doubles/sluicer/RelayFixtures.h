/*
 * Builds the JSON text of config and renew lines from the inside out. An Entry's seed gives its
 * session id, ticket and key, json() writes them with the other fields as one object, and relays()
 * joins the objects into the array that both kinds of line carry. Equal entries give equal text.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Relay entries and pipe lines as the application writes them, built from
// fixed key material so the messages' readers can be checked field by field.
namespace RelayFixtures {

inline std::string base64(const std::vector<unsigned char>& bytes)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t i = 0;
    // Three bytes form a 24-bit number, read out six bits at a time from the top: 1, 2, 3 gives
    // the indexes 0, 16, 8, 3 and so "AQID". Adding to i, not subtracting from size(), keeps an
    // empty vector from underflowing.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text += Alphabet[(v >> shift) & 63];
    }
    // A single byte left over gives two characters and two pads: 1 becomes "AQ==".
    if (i + 1 == bytes.size()) {
        const unsigned v = unsigned{bytes[i]} << 16;
        text += Alphabet[(v >> 18) & 63];
        text += Alphabet[(v >> 12) & 63];
        text += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8);
        text += Alphabet[(v >> 18) & 63];
        text += Alphabet[(v >> 12) & 63];
        text += Alphabet[(v >> 6) & 63];
        text += '=';
    }
    return text;
}

inline std::string hex(const std::vector<unsigned char>& bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 15];
    }
    return text;
}

inline std::vector<unsigned char> sessionId(unsigned char seed)
{
    std::vector<unsigned char> id(8);
    // The cast wraps at 256: seed 250 gives 250 to 255, then 0 and 1.
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<unsigned char>(seed + i);
    return id;
}

inline std::vector<unsigned char> ticket(unsigned char seed, unsigned char extraPaths = 8)
{
    std::vector<unsigned char> bytes(56, 0xA5);
    bytes[0] = 1;
    bytes[1] = 1;
    bytes[2] = extraPaths;
    // Bytes 8 to 15 hold the same id that json() writes as sessionId for this seed, so the two
    // fields of an entry agree.
    const std::vector<unsigned char> id = sessionId(seed);
    std::copy(id.begin(), id.end(), bytes.begin() + 8);
    return bytes;
}

inline std::string key(unsigned char seed)
{
    return hex(std::vector<unsigned char>(32, seed));
}

struct Entry {
    int serverId = 1;
    std::string role = "entry";
    std::string host = "127.0.0.1";
    int port = 9;
    unsigned char seed = 1;
    unsigned char extraPaths = 8;
    std::string expiresInMs = "600000";
};

inline std::string json(const Entry& e)
{
    // Strings go in unescaped and expiresInMs goes in without quotes, so the line is valid JSON
    // only if the caller's texts are.
    return "{\"serverId\":" + std::to_string(e.serverId) + ",\"role\":\"" + e.role + "\",\"host\":\"" + e.host
        + "\",\"port\":" + std::to_string(e.port) + ",\"sessionId\":\"" + hex(sessionId(e.seed)) + "\",\"ticket\":\""
        + base64(ticket(e.seed, e.extraPaths)) + "\",\"sessionKey\":\"" + key(e.seed)
        + "\",\"expiresInMs\":" + e.expiresInMs + "}";
}

inline std::string relays(const std::vector<Entry>& entries)
{
    std::string text = "[";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i ? "," : "") + json(entries[i]);
    return text + "]";
}

inline std::string configLine(const std::vector<Entry>& entries, const std::string& maxPaths = "7")
{
    return "{\"type\":\"config\",\"maxPaths\":" + maxPaths + ",\"relays\":" + relays(entries) + "}";
}

inline std::string renewLine(const std::vector<Entry>& entries)
{
    return "{\"type\":\"renew\",\"relays\":" + relays(entries) + "}";
}

inline Entry exitEntry(int serverId = 1)
{
    Entry e;
    e.serverId = serverId;
    e.role = "exit";
    return e;
}

} // namespace RelayFixtures
