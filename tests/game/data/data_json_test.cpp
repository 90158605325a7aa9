// The element count that refuses a body before it is parsed: the block-wise count must find
// the same element as a count byte by byte, wherever strings and blocks meet.

#include "game/data/data_json.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kaiwa::game {
namespace {

size_t pastByteByByte(std::string_view text, size_t allowance) {
  size_t count = 0;
  bool inside = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      inside = !inside;
      if (inside) ++count;
    } else if (!inside && (c == ',' || c == ':' || c == '[' || c == '{')) {
      ++count;
    }
    if (count > allowance) return i;
  }
  return std::string_view::npos;
}

TEST(DataJson, TheElementCountFindsTheSameElementAsAByteByByteCount) {
  std::mt19937 random(7);
  const std::string alphabet = "\",:[{]}a 0\xE3";
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 400, ' ');
    // Long strings now and then, so that a string spans whole blocks.
    const bool long_strings = round % 3 == 0;
    for (char& c : text) {
      c = long_strings && random() % 8 != 0 ? 'x' : alphabet[random() % alphabet.size()];
    }
    const size_t allowance = random() % 120;
    SCOPED_TRACE(text);
    for (const auto kernel : {PrePassedText::Kernel::Fastest, PrePassedText::Kernel::Portable})
      EXPECT_EQ(elementsPastAllowance(text, allowance, kernel), pastByteByByte(text, allowance))
          << "allowance " << allowance;
  }
  // A string that opens in one block and closes many blocks later hides its commas.
  const std::string spanning = "[\"" + std::string(200, ',') + "\"," + std::string(70, '0') + ",1]";
  for (const auto kernel : {PrePassedText::Kernel::Fastest, PrePassedText::Kernel::Portable}) {
    EXPECT_EQ(elementsPastAllowance(spanning, 2, kernel), 203u);  // the comma after the string
    EXPECT_EQ(elementsPastAllowance(spanning, 3, kernel), spanning.size() - 3);
    EXPECT_EQ(elementsPastAllowance(spanning, 4, kernel), std::string_view::npos);
  }
}

TEST(DataJson, APaddedCopyIsRefusedForABackslashWhereverItLies) {
  PaddedCopy copy;  // one copy for every case, as the loader keeps it from load to load
  for (const size_t size : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 300u}) {
    const std::string text(size, 'a');
    ASSERT_TRUE(copy.copyUnlessBackslash(text)) << size;
    EXPECT_EQ(std::string_view(copy.data(), copy.size()), text);
    for (const size_t at : {size_t{0}, size / 2, size - 1}) {
      if (size == 0) continue;
      std::string with = text;
      with[at] = '\\';
      EXPECT_FALSE(copy.copyUnlessBackslash(with)) << size << " at " << at;
    }
  }
}

}  // namespace
}  // namespace kaiwa::game
