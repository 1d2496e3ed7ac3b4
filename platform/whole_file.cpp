/*
 * Reads an open file whole. It takes the size, checks it against the limit and gets a buffer of
 * that size, then read_exactly fills the buffer through Files::read.
 */
#include "platform/whole_file.h"

#include <new>

#include "platform/win_types.h"

namespace tv {

uint32_t read_whole_file(Files& files, FileHandle file, uint32_t max_size,
                         std::unique_ptr<uint8_t[]>* buffer, uint32_t* size) {
  *size = 0;
  uint64_t size64 = 0;
  if (const uint32_t error = files.file_size(file, &size64)) return error;
  if (size64 > max_size) return win_error::kFileTooLarge;
  const uint32_t length = static_cast<uint32_t>(size64);
  // An empty file still gets a one-byte buffer, so the null check below can only mean the
  // allocation failed.
  buffer->reset(new (std::nothrow) uint8_t[length == 0 ? 1 : length]);
  if (!*buffer) return win_error::kNotEnoughMemory;
  const uint32_t error = read_exactly(buffer->get(), length, win_error::kHandleEof,
                                      [&](uint8_t* at, uint32_t count, uint32_t* got) {
                                        return files.read(file, at, count, got);
                                      });
  if (error == win_error::kSuccess) *size = length;
  return error;
}

}  // namespace tv
