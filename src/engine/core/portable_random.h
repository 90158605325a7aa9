#pragma once
// Uniform numbers drawn from a 64-bit Mersenne Twister the same way on every standard library.
// The engine itself is specified to the bit, but std's distributions are not: libstdc++ and
// libc++ turn one seed into different games. With these, a seed plays the same game on the
// desktop and in the browser.

#include <cstdint>
#include <limits>
#include <random>

namespace kaiwa {

// A whole number in [min, max] (both included; min <= max), without modulo bias.
inline int64_t uniformInt(std::mt19937_64& engine, int64_t min, int64_t max) {
  const uint64_t span = static_cast<uint64_t>(max) - static_cast<uint64_t>(min) + 1u;
  if (span == 0) return static_cast<int64_t>(engine());  // the whole 64-bit range
  const uint64_t top = std::numeric_limits<uint64_t>::max();
  const uint64_t limit = top - (top % span + 1u) % span;  // a multiple of span, minus one
  uint64_t x = engine();
  while (x > limit) x = engine();
  return static_cast<int64_t>(static_cast<uint64_t>(min) + x % span);
}

// A double in [0, 1) from the top 53 bits.
inline double uniformUnit(std::mt19937_64& engine) {
  return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

// A float in [0, 1) from the top 24 bits.
inline float uniformUnitFloat(std::mt19937_64& engine) {
  return static_cast<float>(engine() >> 40) * 0x1.0p-24f;
}

}  // namespace kaiwa
