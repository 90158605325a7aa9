/*
 * Checks breakLines, which cuts a text into lines no wider than a given width, measuring with a
 * function the caller hands in, so no real font is needed. The table pins exact lines for single
 * rules and edge cases, and the phrase test sweeps widths to see that certain words stay whole.
 * The measure tests count calls or return odd widths, and the fuzz test checks what must hold for
 * whatever text is drawn. A width of zero turns wrapping off, though explicit breaks still split
 * the text.
 */
#include "engine/text/line_break.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/text/phrase_model.h"
#include "engine/text/utf8.h"

namespace kaiwa {
namespace {

// Covers the combining diacritical marks and the two combining kana voicing marks. FakeMeasure and
// baseCount share it, so a mark adds neither width nor a character.
bool isCombining(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || c == 0x3099 || c == 0x309A;
}

// A monospaced stand-in for a font: ASCII is half as wide as everything else, marks take no
// room. Counts its calls.
struct FakeMeasure {
  // operator() changes this count, so the tests pass a lambda that holds the fake by reference;
  // counting in a copy would leave this one at zero.
  int calls = 0;
  float operator()(std::string_view run) {
    ++calls;
    float width = 0;
    // The widths are multiples of 0.5, which a float holds exactly, so a line that just fills the
    // width compares equal to it. "Testで" is 4 * 0.5 + 1 = 3.
    for (const CodePointSpan& cp : decodeUtf8(run))
      width += isCombining(cp.code_point) ? 0.0f : cp.code_point < 0x80 ? 0.5f : 1.0f;
    return width;
  }
};

std::vector<std::string> brokenWithFake(const std::string& text, float max_width) {
  FakeMeasure fake;
  return breakLines(text, max_width, [&](std::string_view run) { return fake(run); });
}

struct BreakCase {
  const char* name;
  std::string text;
  float max_width;
  std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BreakCase.
void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class BreakLines : public ::testing::TestWithParam<BreakCase> {};

// "あいう！？えお" at width 3 could begin with "あいう", but ！ may not start a line, so う goes down with it
// and the second line is "う！？". "チョコレート" at 2 leaves コ alone, because a line "コレ" would push ー to
// the start of the next.
TEST_P(BreakLines, GivesTheExpectedLines) {
  const BreakCase& c = GetParam();
  EXPECT_EQ(brokenWithFake(c.text, c.max_width), c.lines);
}

// Widths: each Japanese or full-width character 1, each ASCII character 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, BreakLines,
    ::testing::Values(
        BreakCase{
            "FullStopStaysWithTheCharacterBeforeIt", "あいう。えお", 3, {"あい", "う。", "えお"}},
        BreakCase{
            "CommaStaysWithTheCharacterBeforeIt", "あいう、えお", 3, {"あい", "う、", "えお"}},
        BreakCase{"LinesEndBetweenPhrases", "今日は天気です。", 6, {"今日は", "天気です。"}},
        BreakCase{"APhraseWiderThanTheLineFallsBackToTheCharacterRules",
                  "今日は天気です。",
                  3,
                  {"今日は", "天気で", "す。"}},
        BreakCase{"APhraseTooWideBreaksAfterAClosingBracket",
                  "買ってきましょうか」ではありません",
                  16,
                  {"買ってきましょうか」", "ではありません"}},
        BreakCase{"APhraseTooWideBreaksWhereTheModelNearlySeesABoundary",
                  "買ってきましょうかではありません",
                  15,
                  {"買ってきましょうかでは", "ありません"}},
        BreakCase{"SpacesStillSeparateLatinWordsBesideJapanese",
                  "OKです ありがとう",
                  5,
                  {"OKです", "ありがとう"}},
        BreakCase{"ExclamationAndQuestionMarksStayTogetherOffTheStart",
                  "あいう！？えお",
                  3,
                  {"あい", "う！？", "えお"}},
        BreakCase{"ClosingBracketNeverStartsALine", "「あい」です", 3, {"「あ", "い」", "です"}},
        BreakCase{
            "ClosingParenthesisNeverStartsALine", "（あい）です", 3, {"（あ", "い）", "です"}},
        BreakCase{"OpeningBracketNeverEndsALine", "あい「うえ」", 3, {"あい", "「う", "え」"}},
        BreakCase{"SmallHiraganaNeverStartsALine", "あいっぱい", 2, {"あ", "いっ", "ぱい"}},
        BreakCase{"SmallKatakanaAndLongVowelMarkNeverStartALine",
                  "チョコレート",
                  2,
                  {"チョ", "コ", "レー", "ト"}},
        BreakCase{"FullWidthColonAndEllipsisNeverStartALine",
                  "あい：うえ…お",
                  2,
                  {"あ", "い：", "う", "え…", "お"}},
        BreakCase{"LatinWordsAreNotSplitWhenTheyFit", "Hello world", 3, {"Hello", "world"}},
        BreakCase{"LatinWordsInsideJapaneseStayWhole",
                  "今日はGoogle Testで",
                  4,
                  {"今日は", "Google", "Testで"}},
        BreakCase{"ExplicitBreaksAndBlankLinesAreKept",
                  "あい\n\nうえ\r\nお",
                  0,
                  {"あい", "", "うえ", "お"}},
        BreakCase{
            "ExplicitBreaksAreKeptWhileWrapping", "あいう\n\nえ", 2, {"あ", "いう", "", "え"}},
        BreakCase{"LoneCarriageReturnBreaks", "a\rb", 0, {"a", "b"}},
        BreakCase{"UnicodeLineSeparatorBreaks",
                  "a\xE2\x80\xA8"
                  "b",
                  0,
                  {"a", "b"}},
        BreakCase{"TrailingBreakOpensAnEmptyLastLine", "あ\n", 0, {"あ", ""}},
        BreakCase{"OnlyABreakGivesTwoEmptyLines", "\n", 5, {"", ""}},
        BreakCase{"WordLongerThanTheLineIsCut", "abcdefghij", 2, {"abcd", "efgh", "ij"}},
        BreakCase{
            "LongWordAfterAShortOneStartsItsOwnLine", "ab abcdefgh", 2, {"ab", "abcd", "efgh"}},
        BreakCase{"LineExactlyFillingTheWidth", "あいうえ", 2, {"あい", "うえ"}},
        BreakCase{"SpaceAfterAnExactlyFullLineIsDropped", "abcd efgh", 2, {"abcd", "efgh"}},
        BreakCase{"TrailingSpacesAtABreakAreDropped", "ab   cd  ", 1.5, {"ab", "cd"}},
        BreakCase{"IdeographicSpaceAtABreakIsDropped", "あ\xE3\x80\x80い", 1.5, {"あ", "い"}},
        BreakCase{"LeadingSpacesAreKept", "  あい", 0, {"  あい"}},
        BreakCase{"CharacterWiderThanTheLineGetsALineOfItsOwn", "あい", 0.5, {"あ", "い"}},
        BreakCase{"RunOfUnbreakablePunctuationIsCutAnyway", "。。。。", 2, {"。。", "。。"}},
        BreakCase{"CombiningMarkStaysWithItsBase",
                  "e\xCC\x81"
                  "e\xCC\x81"
                  "e\xCC\x81",
                  0.5,
                  {"e\xCC\x81", "e\xCC\x81", "e\xCC\x81"}},
        BreakCase{
            "NoWrappingWhenTheWidthIsZero", "あいうえお かきくけこ", 0, {"あいうえお かきくけこ"}},
        BreakCase{"InvalidUtf8IsReplaced",
                  "a\xFF"
                  "b\xE3\x81",
                  0,
                  {"a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"}},
        BreakCase{"NoncharacterFFFFIsKeptAndDoesNotEndTheText",
                  "a\xEF\xBF\xBF"
                  "bc",
                  1,
                  {"a", "\xEF\xBF\xBF", "bc"}},
        BreakCase{"EmptyTextGivesNoLines", "", 3, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// Words and numbers with their units, in lines of the shipped stages: at any width that holds
// the longest phrase of the line, no line ends inside them.
TEST(BreakLinesPhrases, NeverCutAWordOrANumberWithItsUnit) {
  struct Case {
    std::string text;
    std::string word;
  };
  const std::vector<Case> cases = {
      {"人気のワイヤレスのだと、1万5000円くらいかな", "1万5000円"},
      {"でもこの前、お気に入りのマグカップを割っちゃったんだって", "マグカップ"},
      {"あ、でもユウトっていつもインスタントなんだよね", "インスタント"},
      {"9時ごろに宅配便が来てね。大きな荷物で、玄関を開けたままにしてたの", "荷物"},
      {"朝ごはんをあげた8時ごろは、台所にいたわ", "台所"},
      {"さっきから、押し入れの中でカサカサ音がするのよ", "カサカサ"},
      {"会社から駅前までは、歩いて10分くらい", "10分"},
      {"「マグカップ」ではありません", "」ではありません"},
      // Where the model barely sees a boundary: inside kana words, before a unit.
      {"おお、それはいい。あの日のばあさんは、赤いワンピースを着ていてな", "ばあさん"},
      {"ニュースを聞き取ってたのね。かしこい子だわ", "かしこい"},
      {"寝たら、また乗り過ごしちゃいますよね？", "乗り過ごし"},
      {"うちの炊飯器、炊けるまで50分かかるんだよな", "50分"},
      // Where it is sure and wrong: the words kept together beside it.
      {"4時半でいいって！ゲームしてるばあいじゃない！", "ばあい"},
      {"2時75分って書いて消したあとが、のこってたんだって", "のこって"},
      {"「今夜みんなで食べちゃおう」ではありません", "食べちゃおう"},
  };
  for (const Case& c : cases) {
    // The sweep starts at the widest phrase the same model gives, because a narrower line forces a
    // break inside a phrase, where the promise no longer holds.
    float widest_phrase = 0;
    for (const std::string& phrase : PhraseModel::japanese().phrases(c.text))
      widest_phrase = std::max(widest_phrase, FakeMeasure()(phrase));
    const float whole = FakeMeasure()(c.text);
    // Widths here differ by at least half a unit, so this step passes over no layout, up to the
    // width that holds the text on one line.
    for (float width = widest_phrase; width <= whole; width += 0.5f) {
      std::string joined;
      // The bar marks the line ends: a cut such as "1万|5000円" no longer contains "1万5000円", so the
      // search fails and the message shows where the cut fell.
      for (const std::string& line : brokenWithFake(c.text, width)) joined += line + "|";
      EXPECT_NE(joined.find(c.word), std::string::npos) << joined << " at width " << width;
    }
  }
}

// The three lines come from the first of 500 sentences. "天気です。" is 5 wide and falls to the
// character rules at width 4; "天気です" would fit, but 。 may not start a line, so す moves down too. A
// limit of 0 gives no lines.
TEST(BreakLines, StopsAfterTheLinesAsked) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "今日は天気です。\n";
  FakeMeasure fake;
  const auto lines = breakLines(
      text, 4, [&](std::string_view run) { return fake(run); }, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"今日は", "天気で", "す。"}));
  EXPECT_TRUE(breakLines(
                  "あ", 4, [&](std::string_view run) { return fake(run); }, 0)
                  .empty());
}

// Bounds the cost of measuring: the text has 12000 characters but 6 distinct ones, so the
// allowance is 6 calls plus one for each line returned. Measuring every character as it comes
// would go far over it.
TEST(BreakLinesMeasure, IsCalledOncePerDistinctCharacterAndOncePerLine) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "あいうえお、";
  FakeMeasure fake;
  const auto lines = breakLines(text, 10, [&](std::string_view run) { return fake(run); });
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(fake.calls, 6 + static_cast<int>(lines.size()));
}

// Widths of runs that disagree with the sum of their characters, as kerning and tracking make
// them: each character after the first adds a quarter.
float trackedWidth(std::string_view run) {
  const auto n = static_cast<float>(decodeUtf8(run).size());
  return n > 1 ? n + 0.25f * (n - 1) : n;
}

// Taken one by one, three characters fit in 3, but together they are 3.5 wide, so the line must
// give one back and settle for two at 2.25. In "abc abc" the word itself is cut, and "c" stays
// alone because "c a" would again be 3.5.
TEST(BreakLinesMeasure, BacksOffWhenTheRealLineIsWiderThanItsCharacters) {
  const auto words = breakLines("あいうえおかきくけこ", 3, trackedWidth);
  EXPECT_EQ(words, (std::vector<std::string>{"あい", "うえ", "おか", "きく", "けこ"}));
  EXPECT_EQ(breakLines("abc abc", 3, trackedWidth),
            (std::vector<std::string>{"ab", "c", "ab", "c"}));
}

// NaN and an empty measure must leave the text whole. Infinity makes every character too wide, so
// each gets a line of its own and the space is dropped.
TEST(BreakLinesMeasure, SurvivesAMeasureThatReturnsNonsense) {
  const TextMeasure nan = [](std::string_view) { return std::numeric_limits<float>::quiet_NaN(); };
  const TextMeasure infinite = [](std::string_view) {
    return std::numeric_limits<float>::infinity();
  };
  EXPECT_EQ(breakLines("ab cd", 1, nan), (std::vector<std::string>{"ab cd"}));
  EXPECT_EQ(breakLines("ab cd", 1, infinite), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(breakLines("ab cd", 1, TextMeasure()), (std::vector<std::string>{"ab cd"}));
}

// The spaces and breaks that may vanish at line ends. The fuzz test strips them from both sides,
// so a space kept inside a line and one dropped at its end compare the same.
bool isDropped(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000 || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C ||
         c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::u32string withoutDropped(std::string_view text) {
  std::u32string out;
  for (const CodePointSpan& cp : decodeUtf8(text))
    if (!isDropped(cp.code_point)) out += cp.code_point;
  return out;
}

// Characters that take room of their own, not counting spaces.
size_t baseCount(std::string_view line) {
  size_t n = 0;
  // The || binds tighter than the ?:, so either kind of character adds 0. An "e" with its accent
  // counts 1.
  for (const CodePointSpan& cp : decodeUtf8(line))
    n += isCombining(cp.code_point) || isDropped(cp.code_point) ? 0 : 1;
  return n;
}

// Random texts, half of them raw bytes and half of them made of the pieces that matter to the
// rules. Every line must be valid, fit (or hold one character), and together they must hold
// every character of the text but the spaces and breaks.
TEST(BreakLinesFuzz, RandomTextsNeverCrashLoseTextOrOverflow) {
  const std::vector<std::string> pieces = {
      "あ",   "っ",       "ー",           "。", "、",       "「",
      "」",   "！",       "漢",           "a",  "W",        " ",
      "  ",   "\n",       "\r\n",         "\r", "\xCC\x81", "\xE3\x80\x80",
      "\xFF", "\xE3\x81", "\xED\xA0\x80", "\t", "-"};
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i) {
      if (round % 2 == 0) {
        text += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
      } else {
        text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
      }
    }
    // Gives -0.5 to 6 in half steps; the fit check below is skipped for zero and negative widths.
    const float max_width =
        static_cast<float>(std::uniform_int_distribution<int>(-1, 12)(random)) * 0.5f;
    SCOPED_TRACE(::testing::Message() << "round " << round << " width " << max_width);

    FakeMeasure fake;
    const auto lines = breakLines(text, max_width, [&](std::string_view run) { return fake(run); });
    std::string joined;
    for (const auto& line : lines) {
      ASSERT_TRUE(isValidUtf8(line));
      ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos);
      if (max_width > 0) {
        // A kana of width 1 cannot fit in 0.5, so a line may pass the width when it holds no more
        // than one character of its own.
        ASSERT_TRUE(fake(line) <= max_width || baseCount(line) <= 1) << line;
      }
      joined += line;
    }
    // Ill-formed bytes come back from breakLines as U+FFFD, so the text is sanitized before
    // comparing; the raw bytes are not what the lines hold.
    ASSERT_EQ(withoutDropped(joined), withoutDropped(sanitizeUtf8(text)));
    // A lone "\n" gives two empty lines, so only an empty text may give none.
    ASSERT_EQ(lines.empty(), text.empty());
  }
}

}  // namespace
}  // namespace kaiwa
