#pragma once

#include <cstddef>

// Fills the buffer from the kernel's random generator. False when it cannot
// deliver without waiting (its pool not yet ready early in boot) or fails:
// the caller then has no secret rather than a weak one.
bool randomBytes(void* buffer, std::size_t length);
