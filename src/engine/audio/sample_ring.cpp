/*
 * written_ and read_ are running counts, masked to an index only for copying, so a full ring
 * (difference equal to the capacity) is distinct from an empty one (difference 0). Each side loads
 * its own count relaxed and the other's with acquire, copies, then publishes its own with release.
 */
#include "engine/audio/sample_ring.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kaiwa {

// Masking works as a modulo only for powers of two: a capacity of 1000 becomes 1024 with mask
// 1023, and 0 becomes 1.
SampleRing::SampleRing(size_t capacity)
    : samples_(std::make_unique<int16_t[]>(std::bit_ceil(std::max<size_t>(capacity, 1)))),
      mask_(std::bit_ceil(std::max<size_t>(capacity, 1)) - 1) {}

size_t SampleRing::space() const {
  return capacity() -
         (written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
}

size_t SampleRing::write(const int16_t* samples, size_t count) {
  const size_t at = written_.load(std::memory_order_relaxed);
  count = std::min(count, space());
  const size_t start = at & mask_;
  // Splits the copy at the end of the buffer: with capacity 8, start 6 and count 5, two samples go
  // to the end and three to the front.
  const size_t first = std::min(count, capacity() - start);
  std::memcpy(samples_.get() + start, samples, first * sizeof(int16_t));
  std::memcpy(samples_.get(), samples + first, (count - first) * sizeof(int16_t));
  written_.store(at + count, std::memory_order_release);
  return count;
}

size_t SampleRing::available() const {
  return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
}

size_t SampleRing::read(int16_t* out, size_t count) {
  const size_t at = read_.load(std::memory_order_relaxed);
  count = std::min(count, available());
  const size_t start = at & mask_;
  const size_t first = std::min(count, capacity() - start);
  std::memcpy(out, samples_.get() + start, first * sizeof(int16_t));
  std::memcpy(out + first, samples_.get(), (count - first) * sizeof(int16_t));
  // Published only after the copy, since it lets the writer reuse these slots.
  read_.store(at + count, std::memory_order_release);
  return count;
}

bool SampleRing::drained() const {
  // The end flag first: once it is seen, every sample written before it is counted.
  return end_.load(std::memory_order_acquire) && available() == 0;
}

}  // namespace kaiwa
