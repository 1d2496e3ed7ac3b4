// A small reader of the resource tree of a PE image (PE32 or PE32+) held in
// memory. Every offset and size is checked against the image: malformed bytes
// give an error, never a read outside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tv::tvpack {

struct PeResource {
  const uint8_t* data = nullptr;  // in place in the image
  size_t size = 0;
};

// True when the bytes begin like a PE image ("MZ").
bool looks_like_pe(const uint8_t* image, size_t size);

// Finds the resource with numeric type and name, preferring language
// `language` and otherwise taking the first language listed. Returns false
// with a one-line reason in *error when the image is malformed or has no
// such resource.
bool find_pe_resource(const uint8_t* image, size_t size, uint16_t type, uint16_t name,
                      uint16_t language, PeResource* out, std::string* error);

}  // namespace tv::tvpack
