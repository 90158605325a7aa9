/*
 * Checks how the text of a question's choices is cut into pieces, by comparing the whole resulting
 * list for each sample.
 */
#include "game/data/candidates.h"

#include <gtest/gtest.h>

namespace kaiwa::game {
namespace {

TEST(Candidates, SplitAtCommasWithLineFeedsDroppedAndBreaksAtBr) {
  struct Case {
    const char* sel;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"yes,no", {"yes", "no"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,b,c,d", {"a", "b", "c", "d"}},
      {"a,,c", {"a", "", "c"}},
      {"a,", {"a", ""}},
      {"one\nline,two", {"oneline", "two"}},
      {"a\nb,c", {"ab", "c"}},
      {"top<BR>bottom,x", {"top\nbottom", "x"}},
      {"<B\nR>,x", {"\n", "x"}},  // the line feed goes first, then the break is seen
      {"alone", {"alone"}},
  };
  // Empty pieces are kept, also at the end: "a," gives "a" and "". A text without a comma gives
  // one piece.
  for (const Case& c : cases) EXPECT_EQ(splitCandidates(c.sel), c.pieces) << c.sel;
}

}  // namespace
}  // namespace kaiwa::game
