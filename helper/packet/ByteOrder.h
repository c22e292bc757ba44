#pragma once

#include <cstddef>
#include <cstdint>

namespace sluicer {

// Big-endian (network order) integers in byte buffers, as IPv4, UDP, TCP and
// the relay wire carry them. Each reads or writes exactly the value's size at
// `at`: the caller has checked the length first.
namespace ByteOrder {

template<typename Value>
constexpr Value loadBig(const unsigned char* at)
{
    Value value = 0;
    for (std::size_t i = 0; i < sizeof(Value); ++i)
        value = static_cast<Value>((value << 8) | at[i]);
    return value;
}

template<typename Value>
constexpr void storeBig(unsigned char* at, Value value)
{
    for (std::size_t i = sizeof(Value); i-- > 0;) {
        at[i] = static_cast<unsigned char>(value & 0xFF);
        value = static_cast<Value>(value >> 8);
    }
}

constexpr std::uint16_t load16(const unsigned char* at)
{
    return loadBig<std::uint16_t>(at);
}

constexpr std::uint32_t load32(const unsigned char* at)
{
    return loadBig<std::uint32_t>(at);
}

constexpr std::uint64_t load64(const unsigned char* at)
{
    return loadBig<std::uint64_t>(at);
}

constexpr void store16(unsigned char* at, std::uint16_t value)
{
    storeBig(at, value);
}

constexpr void store32(unsigned char* at, std::uint32_t value)
{
    storeBig(at, value);
}

constexpr void store64(unsigned char* at, std::uint64_t value)
{
    storeBig(at, value);
}

} // namespace ByteOrder

} // namespace sluicer
