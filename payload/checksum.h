// The archive's byte sum: every byte taken as 0 to 255, added modulo 2^32.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

// Adds the bytes [data, data + size) to sum, wrapping at 2^32. Vectorized;
// gives exactly the result of a byte-by-byte loop.
uint32_t add_bytes(uint32_t sum, const uint8_t* data, size_t size);

// The same sum, one byte at a time: the reference the vectorized kernel is
// tested against.
uint32_t add_bytes_scalar(uint32_t sum, const uint8_t* data, size_t size);

}  // namespace tv
