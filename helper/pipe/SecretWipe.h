#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sluicer {

// Overwrites bytes that held key material with zeros in a way the compiler
// may not drop, then empties the container.
void wipeBytes(void* data, std::size_t size);
void wipeSecret(std::string& text);
void wipeSecret(std::vector<unsigned char>& bytes);

} // namespace sluicer
