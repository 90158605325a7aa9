#include "engine/core/portable_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kaiwa {
namespace {

// The browser build runs on another standard library: these figures are what the engine's own
// output gives, so they hold there too (std's distributions would give others).
TEST(PortableRandom, OneSeedGivesTheSameNumbersEverywhere) {
  std::mt19937_64 engine(1);
  EXPECT_EQ(uniformInt(engine, 1, 6), 3);
  EXPECT_EQ(uniformInt(engine, 1, 6), 1);
  EXPECT_EQ(uniformInt(engine, 1, 6), 1);
  EXPECT_EQ(uniformInt(engine, 1, 6), 1);
  EXPECT_DOUBLE_EQ(uniformUnit(engine), 0.35089811378291946);
  EXPECT_FLOAT_EQ(uniformUnitFloat(engine), 0.911357999f);
}

TEST(PortableRandom, WholeNumbersStayInTheirRangeAndReachBothEnds) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t min, max;
  } cases[] = {{0, 0}, {5, 6}, {-3, 3}, {kMin, kMin + 1}, {kMax - 1, kMax}, {kMin, kMax}};
  for (const Case& c : cases) {
    std::mt19937_64 engine(7);
    bool low = false, high = false;
    for (int i = 0; i < 2000; ++i) {
      const int64_t v = uniformInt(engine, c.min, c.max);
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LE(v, c.max) << c.min << ".." << c.max;
      low |= v == c.min;
      high |= v == c.max;
    }
    const bool narrow = static_cast<uint64_t>(c.max) - static_cast<uint64_t>(c.min) < 10;
    if (narrow) {
      EXPECT_TRUE(low && high) << c.min << ".." << c.max;
    }
  }
}

TEST(PortableRandom, UnitNumbersNeverReachOne) {
  std::mt19937_64 engine(3);
  for (int i = 0; i < 10000; ++i) {
    const double d = uniformUnit(engine);
    const float f = uniformUnitFloat(engine);
    ASSERT_TRUE(d >= 0.0 && d < 1.0);
    ASSERT_TRUE(f >= 0.0f && f < 1.0f);
  }
  // The engine's largest output, every kept bit set, still maps below one.
  EXPECT_LT(static_cast<double>(~uint64_t{0} >> 11) * 0x1.0p-53, 1.0);
  EXPECT_LT(static_cast<float>(~uint64_t{0} >> 40) * 0x1.0p-24f, 1.0f);
}

}  // namespace
}  // namespace kaiwa
