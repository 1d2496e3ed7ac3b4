/*
 * Passes one caller-owned buffer at a time to a worker thread that writes it with write_all.
 * busy_, under mutex_, marks a write in flight: submit and wait block on changed_ until it clears,
 * and run blocks until it or stopping_ is set. The first nonzero errno stays in error_ and makes
 * every later submit return false.
 */
#include "tools/tvpack/background_writer.h"

#include <system_error>

#include "tools/tvpack/write_all.h"

namespace tv::tvpack {

BackgroundWriter::BackgroundWriter(int fd) : fd_(fd) {
  // A failed start leaves thread_ unjoinable, which every method checks so that it writes or
  // reports on the caller's thread instead.
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
  }
}

BackgroundWriter::~BackgroundWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool BackgroundWriter::submit(const uint8_t* data, size_t size) {
  if (!thread_.joinable()) {
    if (error_ == 0) error_ = write_all(fd_, data, size);
    return error_ == 0;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (error_ != 0) return false;
  data_ = data;
  size_ = size;
  busy_ = true;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool BackgroundWriter::wait() {
  if (!thread_.joinable()) return error_ == 0;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  return error_ == 0;
}

void BackgroundWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) return;  // stopping, nothing in flight
    const uint8_t* data = data_;
    const size_t size = size_;
    lock.unlock();
    const int error = write_all(fd_, data, size);
    lock.lock();
    if (error_ == 0) error_ = error;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace tv::tvpack
