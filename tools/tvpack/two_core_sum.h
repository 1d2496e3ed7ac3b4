// The archive's byte sum over a large mapped range, taken on two cores. The
// sum is addition modulo 2^32, so the two halves may be summed apart and their
// sums added: the result is exactly add_bytes's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tv::tvpack {

// Ranges below this are summed on the calling thread alone: a second thread
// costs more than it saves.
constexpr size_t kTwoCoreSumMinimum = size_t{4} << 20;

// Returns add_bytes(0, data, size). From kTwoCoreSumMinimum on, a second
// thread sums the back half (first asking the system to map its pages, so
// that the page faults are taken on both cores too); when no thread can be
// started, the calling thread sums it all.
uint32_t add_bytes_on_two_cores(const uint8_t* data, size_t size);

// The same sum with other work beside it: the calling thread sums the first
// front_parts / parts of the range, then runs meanwhile, while the second
// thread maps and sums the rest. Work that reads the whole range (a walk of
// the records) then finds the back's pages mapped, or soon will. Below
// kTwoCoreSumMinimum, or without a second thread, meanwhile runs after the sum.
uint32_t add_bytes_on_two_cores(const uint8_t* data, size_t size, size_t front_parts, size_t parts,
                                const std::function<void()>& meanwhile);

}  // namespace tv::tvpack
