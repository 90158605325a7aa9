/*
 * Checks the model that cuts a text into phrases, first the built-in Japanese one and then tiny
 * ones parsed from JSON. A parse gives either a model, whose phrases are compared with the
 * expected ones, or an error text that names the reason.
 */
#include "engine/text/phrase_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kaiwa {
namespace {

using Phrases = std::vector<std::string>;

TEST(PhraseModel, TheBuiltInJapaneseModelFindsPhrases) {
  const PhraseModel& ja = PhraseModel::japanese();
  EXPECT_EQ(ja.phrases("今日は天気です。"), (Phrases{"今日は", "天気です。"}));
  EXPECT_EQ(ja.phrases("会社から駅前までは、歩いて10分くらい"),
            (Phrases{"会社から", "駅前までは、", "歩いて", "10分くらい"}));
  EXPECT_EQ(ja.phrases("大きな荷物で、玄関を"), (Phrases{"大きな", "荷物で、", "玄関を"}));
  EXPECT_EQ(ja.phrases(""), Phrases{});
  EXPECT_EQ(ja.phrases("あ"), Phrases{"あ"});
}

// One feature of weight 5 puts a boundary exactly where that feature is seen: the table pins
// which characters around a place each group reads.
TEST(PhraseModel, EachGroupReadsItsOwnCharactersAroundThePlace) {
  struct Case {
    const char* json;
    const char* text;
    Phrases phrases;
  };
  // UW1 to UW6 read one character, from the third before the place to the third after it. BW1 to
  // BW3 read pairs and TW1 to TW4 triples, each group starting one character later than the one
  // before. In "axxxx", UW1 sees the a three characters back and cuts "axx" from "xx".
  const std::vector<Case> cases = {
      {R"({"UW1":{"a":5}})", "axxxx", {"axx", "xx"}},
      {R"({"UW2":{"a":5}})", "axxxx", {"ax", "xxx"}},
      {R"({"UW3":{"a":5}})", "xaxx", {"xa", "xx"}},
      {R"({"UW4":{"a":5}})", "xaxa", {"x", "ax", "a"}},
      {R"({"UW5":{"a":5}})", "xxax", {"x", "xax"}},
      {R"({"UW6":{"a":5}})", "xxxa", {"x", "xxa"}},
      {R"({"BW1":{"ab":5}})", "abxx", {"ab", "xx"}},
      {R"({"BW2":{"ab":5}})", "xabx", {"xa", "bx"}},
      {R"({"BW3":{"ab":5}})", "xabx", {"x", "abx"}},
      {R"({"TW1":{"abc":5}})", "abcde", {"abc", "de"}},
      {R"({"TW2":{"abc":5}})", "abcde", {"ab", "cde"}},
      {R"({"TW3":{"abc":5}})", "abcde", {"a", "bcde"}},
      {R"({"TW4":{"abc":5}})", "xabc", {"x", "abc"}},
      // Weights against a boundary: the sum present must pass half the total.
      {R"({"UW4":{"a":5,"b":-3}})", "xaxb", {"x", "axb"}},
      {R"({"UW4":{"a":5},"UW3":{"x":6}})", "xa", {"x", "a"}},
      {R"({"UW4":{"a":5},"UW3":{"x":6}})", "ya", {"ya"}},
      // Characters outside the BMP are characters like any other.
      {R"({"UW4":{"😀":5}})", "x😀", {"x", "😀"}},
  };
  for (const Case& c : cases) {
    const PhraseModelResult r = PhraseModel::parse(c.json);
    ASSERT_TRUE(r.model) << c.json << ": " << r.error;
    // Weights 5 and 6 total 11, so a sum must pass 5.5: "xa" scores 11 and is cut, "ya" scores 5
    // and stays whole.
    EXPECT_EQ(r.model->phrases(c.text), c.phrases) << c.json << " on " << c.text;
  }
}

TEST(PhraseModel, RefusesWhatIsNotAModelAndSaysWhy) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"{", "phrase model:"},
      {"[1]", "not a JSON object"},
      {R"({"XW1":{"a":1}})", "unknown feature group XW1"},
      {R"({"UW1":[1]})", "group UW1 is not an object"},
      {R"({"BW1":{"a":1}})", "not 2 characters long"},
      {R"({"TW2":{"abcd":1}})", "not 3 characters long"},
      {R"({"UW1":{"a":"1"}})", "has no integer weight"},
      {R"({"UW1":{"a":1.5}})", "has no integer weight"},
      {R"({"UW1":{"a":1e300}})", "has no integer weight"},
  };
  for (const Case& c : cases) {
    const PhraseModelResult r = PhraseModel::parse(c.json);
    EXPECT_FALSE(r.model) << c.json;
    // The reason need only be a part of the error, so the rest of the message may change. 1.5 and
    // 1e300 are valid JSON numbers but are refused as weights.
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.json << ": " << r.error;
  }
}

}  // namespace
}  // namespace kaiwa
