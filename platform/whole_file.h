// Reading a file whole, with one rule wherever the program or tvpack does it:
// the file's size is taken first and checked against a limit, then exactly
// that many bytes are read; a read that returns fewer bytes is taken up again
// where it stopped, and a read that returns none before the size is reached
// (the file ended early) is an error, never a shorter image.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/files.h"

namespace tv {

// Fills buffer[0, size) through read(destination, count, &got), a call with
// ReadFile's contract: 0 or an error code, got 0 at the end of the file; a
// call interrupted before reading is the callee's to retry. Returns 0 when all
// size bytes are in, read's error, or ended_early when the file ended first.
template <typename Read>
uint32_t read_exactly(uint8_t* buffer, uint64_t size, uint32_t ended_early, Read read) {
  uint64_t total = 0;
  while (total < size) {
    const uint64_t left = size - total;
    const uint32_t count = left > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(left);
    uint32_t got = 0;
    if (const uint32_t error = read(buffer + total, count, &got)) return error;
    if (got == 0) return ended_early;
    total += got;
  }
  return 0;
}

// An open file read whole into *buffer, *size its length: 0, or the Windows
// error of the size or a read, kHandleEof when the file ends before its size,
// kFileTooLarge when it holds more than max_size bytes, kNotEnoughMemory when
// no buffer can be had. An empty file reads as 0 bytes.
uint32_t read_whole_file(Files& files, FileHandle file, uint32_t max_size,
                         std::unique_ptr<uint8_t[]>* buffer, uint32_t* size);

}  // namespace tv
