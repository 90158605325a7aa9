/*
 * Checks how story texts are stored per stage and read back through getters that turn a stage and
 * a row into an integer or an optional text. The first group builds a DataCode on a capturing log,
 * writes entries, reads them and then looks at what was logged. It pins down that bad input reads
 * as zero or no text, silently for a bad stage but with a log line for a bad row or integer. The
 * second group works on StoryTable alone: repeated overwrites, then bulk fills through a Filler,
 * which reach the table at finish.
 */
#include "game/data/data_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kaiwa::game {
namespace {

// A table is flat and in row order, so row 3, column 3 is entry 3 * 5 + 3 = 18.
constexpr size_t entryOf(int row, int column) {
  return static_cast<size_t>(row * DataCode::STORY_TABLE_ROW + column);
}

class DataCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.setEcho(false);
    // Capture keeps the lines for the tests to count and compare. It is switched on before data_
    // is built, so lines logged by the constructor would be kept too.
    log_.setCapture(true);
    data_ = std::make_unique<DataCode>(&log_);
  }

  // The stage must be a valid one: storyTable gives null for others, and the result is
  // dereferenced here.
  void setRow(int stage, int row, const char* index, const char* side, const char* face,
              const char* mes, const char* sel) {
    DataCode::StoryTable& t = *data_->storyTable(stage);
    t.set(entryOf(row, 0), index);
    t.set(entryOf(row, 1), side);
    t.set(entryOf(row, 2), face);
    t.set(entryOf(row, 3), mes);
    t.set(entryOf(row, 4), sel);
  }

  // Declared before data_ so that it is destroyed after it, since data_ is built with a pointer to
  // this log.
  kaiwa::Log log_;
  std::unique_ptr<DataCode> data_;
};

TEST_F(DataCodeTest, EveryEntryAndTitleHoldsNoTextBeforeTheLoad) {
  for (int s = 0; s < DataCode::STAGE_MAX; ++s) {
    const StoryTable& table = *data_->storyTable(s);
    for (size_t i = 0; i < table.size(); ++i) EXPECT_FALSE(table[i].has_value());
    EXPECT_FALSE(data_->DATA_TITLES[static_cast<size_t>(s)].has_value());
  }
  EXPECT_FALSE(data_->getDataStory_MES(0, 0).has_value());
}

TEST_F(DataCodeTest, TunablesStartFromTheirInitialValues) {
  EXPECT_EQ(data_->IGNORE_BANNER, 0);
  EXPECT_EQ(data_->RECTANGLE_FROM_ADGEN, 0);
  EXPECT_EQ(data_->INTERSTITIAL_COUNT_FROM_TAPJOY, 9999);
  EXPECT_EQ(data_->TRAP_CENTER_COUNT, 5);
  EXPECT_EQ(data_->TRAP_CENTER_COUNT_RAND, 1);
  EXPECT_EQ(data_->TRAP_REFLESH_COUNT, 2);
  EXPECT_FLOAT_EQ(data_->TRAP_TIME, 0.5f);
  EXPECT_EQ(data_->INTERSTITIAL_COUNT, 10);
  EXPECT_EQ(data_->REVIEW_TO_HINT, 1);
  EXPECT_EQ(data_->REVIEW_TO_HINT_COUNT, 1);
  EXPECT_EQ(data_->OSUSUME, 1);
  EXPECT_EQ(data_->LOCAL_PUSH_SHORT, std::optional<std::string>(""));
  EXPECT_EQ(data_->LOCAL_PUSH_MIDIUM, std::optional<std::string>(""));
  EXPECT_EQ(data_->LOCAL_PUSH_LONG, std::optional<std::string>(""));
  EXPECT_EQ(data_->SOCIAL_MESSAGE, std::optional<std::string>(""));
}

TEST_F(DataCodeTest, TheIosLinksShareOnePlaceholderAndTheAndroidLinksAnother) {
  // Stops the test if either link has no text, because the checks below dereference both.
  ASSERT_TRUE(data_->IOS_STORE_URL && data_->ANDROID_STORE_URL);
  EXPECT_EQ(data_->IOS_STORE_URL, data_->IOS_REVIEW_URL);
  EXPECT_EQ(data_->ANDROID_STORE_URL, data_->ANDROID_REVIEW_URL);
  EXPECT_NE(*data_->IOS_STORE_URL, *data_->ANDROID_STORE_URL);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the link begins with this prefix.
  EXPECT_EQ(data_->IOS_STORE_URL->rfind("https://", 0), 0u);
  EXPECT_EQ(data_->ANDROID_STORE_URL->rfind("https://", 0), 0u);
}

// The stage number is part of each text, so stage 5 holds 105, 205, 305, "mes5" and "sel5", and a
// read from a wrong column or table gives a visibly different value.
TEST_F(DataCodeTest, EachGetterReadsItsOwnColumnOfTheStagesOwnTable) {
  for (int s = 0; s < DataCode::STAGE_MAX; ++s) {
    const std::string tag = std::to_string(s);
    setRow(s, 3, ("10" + tag).c_str(), ("20" + tag).c_str(), ("30" + tag).c_str(),
           ("mes" + tag).c_str(), ("sel" + tag).c_str());
  }
  // Reading starts only after all stages are written, so a stage sharing another's table would
  // show the later stage's values.
  for (int s = 0; s < DataCode::STAGE_MAX; ++s) {
    const std::string tag = std::to_string(s);
    EXPECT_EQ(data_->getDataStory_INDEX(s, 3), 100 + s);
    EXPECT_EQ(data_->getDataStory_SIDE(s, 3), 200 + s);
    EXPECT_EQ(data_->getDataStory_FACE(s, 3), 300 + s);
    EXPECT_EQ(data_->getDataStory_MES(s, 3), "mes" + tag);
    EXPECT_EQ(data_->getDataStory_SELECTS(s, 3), "sel" + tag);
  }
  EXPECT_EQ(data_->DATA_STORY_TABLE5[entryOf(3, DataCode::COLUMN_MES)], "mes5");
  EXPECT_TRUE(log_.lines().empty());
}

// With five columns, row 255 starts at entry 255 * 5 = 1275, and its face, column 2, is entry
// 1277.
TEST_F(DataCodeTest, TheLastRowIsValidAndItsFaceIsEntry1277) {
  data_->DATA_STORY_TABLE2.set(1277, "6");
  EXPECT_EQ(data_->getDataStory_FACE(2, 255), 6);
}

TEST_F(DataCodeTest, AStageOutsideTheTablesGivesZeroOrNoTextAndSaysNothing) {
  // Row 0 is filled in every stage, so a bad stage that was clamped to a valid one would return 1
  // or a text and fail here.
  for (int s = 0; s < DataCode::STAGE_MAX; ++s) setRow(s, 0, "1", "1", "1", "m", "s");
  EXPECT_EQ(data_->getDataStory_SIDE(8, 0), 0);
  EXPECT_EQ(data_->getDataStory_FACE(-1, 0), 0);
  EXPECT_EQ(data_->getDataStory_INDEX(1000, 0), 0);
  EXPECT_FALSE(data_->getDataStory_MES(8, 0).has_value());
  EXPECT_FALSE(data_->getDataStory_SELECTS(-1, 0).has_value());
  EXPECT_EQ(data_->storyTable(8), nullptr);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(DataCodeTest, ARowOutsideTheTableGivesZeroOrNoTextAndOneLogLine) {
  EXPECT_EQ(data_->getDataStory_SIDE(0, 256), 0);
  EXPECT_EQ(data_->getDataStory_FACE(0, -1), 0);
  EXPECT_FALSE(data_->getDataStory_MES(7, 256).has_value());
  // This is the smallest int. Multiplying it by the row width would overflow, so the range check
  // has to come before the entry is computed.
  EXPECT_FALSE(data_->getDataStory_SELECTS(7, -2147483647 - 1).has_value());
  EXPECT_EQ(log_.count("row out of range"), 4u);
}

TEST_F(DataCodeTest, IntegerColumnsAllowASignAndBlanksAround) {
  setRow(0, 0, " 7 ", "0", "\t3", "", "");
  setRow(0, 1, "-1", "2", "+4", "", "");
  EXPECT_EQ(data_->getDataStory_INDEX(0, 0), 7);
  EXPECT_EQ(data_->getDataStory_SIDE(0, 0), 0);
  EXPECT_EQ(data_->getDataStory_FACE(0, 0), 3);
  EXPECT_EQ(data_->getDataStory_INDEX(0, 1), -1);
  EXPECT_EQ(data_->getDataStory_SIDE(0, 1), 2);
  EXPECT_EQ(data_->getDataStory_FACE(0, 1), 4);
}

// The whole text must be an integer: "3.0" reads as 0, not as the 3 it starts with.
TEST_F(DataCodeTest, ATextThatIsNotAnIntegerReadsAsZeroWithOneLogLinePerRead) {
  setRow(1, 4, "x", "left", "3.0", "m", "");
  EXPECT_EQ(data_->getDataStory_SIDE(1, 4), 0);
  EXPECT_EQ(data_->getDataStory_FACE(1, 4), 0);
  EXPECT_EQ(data_->getDataStory_INDEX(1, 4), 0);
  // An assertion rather than an expectation, since the next check indexes the first line.
  ASSERT_EQ(log_.lines().size(), 3u);
  EXPECT_EQ(log_.lines()[0],
            "DataCode: getDataStory_SIDE(1, 4): \"left\" is not an integer; using 0");
  EXPECT_TRUE(log_.contains("getDataStory_FACE(1, 4): \"3.0\""));
  // Parsed on every read, so every read of a bad entry says so again.
  EXPECT_EQ(data_->getDataStory_SIDE(1, 4), 0);
  EXPECT_EQ(log_.count("getDataStory_SIDE(1, 4)"), 2u);
}

TEST_F(DataCodeTest, AnIntegerColumnWithNoTextReadsAsZeroWithALogLine) {
  EXPECT_EQ(data_->getDataStory_SIDE(3, 0), 0);
  // Comparing the whole list also proves that nothing else was logged.
  EXPECT_EQ(log_.lines(),
            std::vector<std::string>{"DataCode: getDataStory_SIDE(3, 0): no text; using 0"});
}

TEST_F(DataCodeTest, NoTextStaysDistinctFromTheEmptyText) {
  setRow(0, 0, "0", "0", "0", "", "");
  EXPECT_EQ(data_->getDataStory_MES(0, 0), std::optional<std::string>(""));
  EXPECT_FALSE(data_->getDataStory_MES(0, 1).has_value());
}

// Covers both paths that would log, a bad integer and a row out of range, on a DataCode built with
// no log.
TEST(DataCodeWithoutLog, BadEntriesStillReadAsZero) {
  auto data = std::make_unique<DataCode>();
  data->DATA_STORY_TABLE0.set(entryOf(0, DataCode::COLUMN_SIDE), "?");
  EXPECT_EQ(data->getDataStory_SIDE(0, 0), 0);
  EXPECT_EQ(data->getDataStory_FACE(0, 300), 0);
}

}  // namespace
}  // namespace kaiwa::game

namespace kaiwa::game {
namespace {

std::string entryText(size_t i) {
  return "entry " + std::to_string(i);
}

TEST(StoryTable, EntriesWrittenAgainAndAgainLeaveTheOthersIntact) {
  auto table = std::make_unique<StoryTable>();
  for (size_t i = 0; i < table->size(); ++i) table->set(i, entryText(i));
  // Enough dead text to make the table rebuild its buffer several times over.
  for (int round = 0; round < 200; ++round) {
    // The text grows from 100 to 299 characters over the rounds, so entry 7 takes 39,900
    // characters in total while only the last 299 stay live.
    table->set(7, std::string(100 + static_cast<size_t>(round), 'x'));
    table->setNoText(8);
    table->set(9, "");
  }
  for (size_t i = 0; i < table->size(); ++i) {
    if (i == 7) {
      EXPECT_EQ((*table)[i], std::string(299, 'x'));
    } else if (i == 8) {
      EXPECT_FALSE((*table)[i].has_value());
    } else if (i == 9) {
      EXPECT_EQ((*table)[i], "");
    } else {
      ASSERT_EQ((*table)[i], entryText(i)) << i;
    }
  }
}

// The result of reading an entry goes straight back into set, so the text must survive any rebuild
// that set makes while storing it. Each round writes 10,000 characters.
TEST(StoryTable, ATextReadFromTheTableCanBeWrittenBackIntoIt) {
  auto table = std::make_unique<StoryTable>();
  table->set(0, std::string(5000, 'a'));
  table->set(1, "b");
  for (int round = 0; round < 10; ++round) {
    table->set(1, (*table)[0]);
    // Here the source and the target are the same entry.
    table->set(0, (*table)[0]);
  }
  EXPECT_EQ((*table)[0], std::string(5000, 'a'));
  EXPECT_EQ((*table)[1], std::string(5000, 'a'));
}

// A buffer with a parser's padding after its texts, as addPadded requires.
std::string padded(std::string text) {
  // No test text contains '#', so padding copied into an entry by mistake would show up in the
  // comparison.
  return text + std::string(StoryTable::Filler::kBlock, '#');
}

TEST(StoryTable, AFillerSetsTheFirstEntriesAndKeepsTheRest) {
  auto table = std::make_unique<StoryTable>();
  for (size_t i = 0; i < table->size(); ++i) table->set(i, entryText(i));
  const std::string source = padded("ABCDEF" + std::string(40, 'g'));
  // A null pointer means no text, while a valid pointer with length 0 means the empty text. The
  // last piece covers offsets 6 to 45 and ends exactly where the padding begins.
  const StoryTable::Piece pieces[] = {
      {source.data(), 2},       // "AB"
      {nullptr, 0},             // no text
      {source.data() + 2, 0},   // the empty text
      {source.data() + 3, 3},   // "DEF", with more readable text after it
      {source.data() + 6, 40},  // longer than a block
  };
  const std::string elsewhere = "outside";
  auto filler = std::make_unique<StoryTable::Filler>();
  filler->begin(0);  // too small: grows
  filler->addPadded(pieces, std::size(pieces));
  filler->add(elsewhere.data(), 7);  // nothing readable after it
  filler->add(nullptr, 0);
  // Five padded pieces and two single adds make seven, which will become entries 0 to 6 in the
  // order they were added.
  ASSERT_EQ(filler->count(), std::size(pieces) + 2);
  // Nothing reaches the table before the fill is finished.
  EXPECT_EQ((*table)[0], entryText(0));
  filler->finish(*table);
  EXPECT_EQ((*table)[0], "AB");
  EXPECT_FALSE((*table)[1].has_value());
  EXPECT_EQ((*table)[2], "");
  EXPECT_EQ((*table)[3], "DEF");
  EXPECT_EQ((*table)[4], std::string(40, 'g'));
  EXPECT_EQ((*table)[5], "outside");
  EXPECT_FALSE((*table)[6].has_value());
  for (size_t i = std::size(pieces) + 2; i < table->size(); ++i)
    ASSERT_EQ((*table)[i], entryText(i)) << i;
}

// Calling begin again starts a new fill on the same filler, so the second table must get its texts
// from entry 0 on and the first must stay as it was.
TEST(StoryTable, OneFillerFillsTablesInTurnAndEachKeepsItsOwnTexts) {
  auto first = std::make_unique<StoryTable>();
  auto second = std::make_unique<StoryTable>();
  auto filler = std::make_unique<StoryTable::Filler>();
  std::vector<std::string> sources;
  for (size_t i = 0; i < StoryTable::kSize; ++i) sources.push_back(padded(entryText(i)));
  for (StoryTable* table : {first.get(), second.get()}) {
    filler->begin(16);
    for (size_t i = 0; i < StoryTable::kSize; ++i) {
      // The length comes from the bare text, because the size of the source string includes the
      // padding.
      const StoryTable::Piece piece{sources[i].data(), static_cast<uint32_t>(entryText(i).size())};
      filler->addPadded(&piece, 1);
    }
    filler->finish(*table);
  }
  sources.clear();  // the tables hold copies
  // Changing the first table must not show in the second, although both were filled by the same
  // filler.
  first->set(0, "changed");
  for (size_t i = 0; i < StoryTable::kSize; ++i) {
    ASSERT_EQ((*first)[i], i == 0 ? "changed" : entryText(i)) << i;
    ASSERT_EQ((*second)[i], entryText(i)) << i;
  }
}

// The filler is destroyed at the end of the inner block without finish, so its added text is
// dropped and entry 0 keeps its old one.
TEST(StoryTable, AFillerNeverFinishedLeavesTheTableAsItWas) {
  auto table = std::make_unique<StoryTable>();
  table->set(0, "kept");
  {
    auto filler = std::make_unique<StoryTable::Filler>();
    filler->begin(64);
    filler->add("new", 3);
  }
  EXPECT_EQ((*table)[0], "kept");
}

}  // namespace
}  // namespace kaiwa::game
