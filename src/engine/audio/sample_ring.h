#pragma once
// A fixed ring of 16-bit samples between one writer and one reader on two threads: the game's
// thread reads a long clip from its file into it, the audio callback drains it. Neither side
// locks or allocates; each index is written by one side only and published with release order,
// so what the writer put before publishing is what the reader sees.
//
// The writer says when no more samples will come (`markEnd`); the reader then sees the ring as
// drained once it has taken the last of them. Not for more than one writer or reader.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kaiwa {

class SampleRing {
 public:
  // `capacity` is rounded up to a power of two.
  explicit SampleRing(size_t capacity);
  SampleRing(const SampleRing&) = delete;
  SampleRing& operator=(const SampleRing&) = delete;

  size_t capacity() const { return mask_ + 1; }

  // Writer side.
  size_t space() const;
  // Copies min(count, space()) samples in; returns how many.
  size_t write(const int16_t* samples, size_t count);
  void markEnd() { end_.store(true, std::memory_order_release); }

  // Reader side.
  size_t available() const;
  // Copies up to `count` samples out; returns how many.
  size_t read(int16_t* out, size_t count);
  // The writer marked the end and every sample written has been read.
  bool drained() const;

 private:
  std::unique_ptr<int16_t[]> samples_;
  size_t mask_;
  // Counts of samples ever written and read; their difference is what the ring holds.
  std::atomic<size_t> written_{0};
  std::atomic<size_t> read_{0};
  std::atomic<bool> end_{false};
};

}  // namespace kaiwa
