/*
 * Checks how a data file's text is loaded into a DataCode: what a valid file fills in, which
 * bodies are refused and with what message, and what stays stored after a failure. A typical test
 * takes testing::validDocument, changes a few members, dumps it and loads the text, then compares
 * the store with testing::validRow. Tests that go through the fixture's load or loadDataFile look
 * at a single load, while those that keep a DataFileLoader load several documents over each other
 * to see what is replaced.
 */
#include "game/data/data_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/data/data_document.h"

namespace kaiwa::game {
namespace {

using testing::Json;
using Text = DataCode::Text;

// GoogleTest builds a new fixture for each test, so data_ starts out with its initial values every
// time. Several tests depend on this when they check that a failed load left an entry without text
// or a tunable at its initial number.
class DataFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<DataCode> data_ = std::make_unique<DataCode>();

  // Loads into the shared data_, so a second call within one test works on top of what the first
  // one stored.
  LoadResult load(const std::string& body) { return loadDataFile(body, *data_); }
};

// Uses the pretty form, so this also covers whitespace between members. Both validDocument and
// validRow are left at their default number of used rows; they have to agree, or the expected
// messages would be wrong.
TEST_F(DataFileTest, AValidDocumentFillsEveryRowTitleAndTunable) {
  const LoadResult result = load(testing::validDocument().dump(true));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.error.empty());
  for (int s = 0; s < DataCode::STAGE_MAX; ++s) {
    const DataCode::StoryTable& table = *data_->storyTable(s);
    for (int r = 0; r < DataCode::STORY_MAX; ++r) {
      const testing::RowTexts t = testing::validRow(s, r);
      // The table is flat, with the columns of a row side by side: row 2 starts at 2 *
      // STORY_TABLE_ROW, and offsets 0 to 4 follow the order INDEX, SIDE, FACE, MES, SEL.
      const size_t at = static_cast<size_t>(r * DataCode::STORY_TABLE_ROW);
      // Stopping at the first mismatch matters here, as one shifted row would otherwise report a
      // failure for thousands of entries.
      ASSERT_EQ(table[at + 0], t.index) << s << "/" << r;
      ASSERT_EQ(table[at + 1], t.side);
      ASSERT_EQ(table[at + 2], t.face);
      ASSERT_EQ(table[at + 3], t.mes);
      ASSERT_EQ(table[at + 4], t.sel);
    }
    EXPECT_EQ(data_->DATA_TITLES[static_cast<size_t>(s)], "Title " + std::to_string(s));
  }
  EXPECT_EQ(data_->IOS_STORE_URL, "https://apps.example.net/ios/store");
  EXPECT_EQ(data_->ANDROID_STORE_URL, "https://apps.example.net/android/store");
  EXPECT_EQ(data_->IOS_REVIEW_URL, "https://apps.example.net/ios/review");
  EXPECT_EQ(data_->ANDROID_REVIEW_URL, "https://apps.example.net/android/review");
  EXPECT_EQ(data_->LOCAL_PUSH_SHORT, "push short");
  EXPECT_EQ(data_->LOCAL_PUSH_MIDIUM, "push midium");
  EXPECT_EQ(data_->LOCAL_PUSH_LONG, "push long");
  EXPECT_EQ(data_->SOCIAL_MESSAGE, "share <url>");
  EXPECT_EQ(data_->TRAP_CENTER_COUNT, 7);
  EXPECT_EQ(data_->TRAP_CENTER_COUNT_RAND, 3);
  EXPECT_EQ(data_->TRAP_REFLESH_COUNT, 4);
  EXPECT_FLOAT_EQ(data_->TRAP_TIME, 1.25f);
  EXPECT_EQ(data_->INTERSTITIAL_COUNT, 12);
  EXPECT_EQ(data_->REVIEW_TO_HINT, 0);
  EXPECT_EQ(data_->REVIEW_TO_HINT_COUNT, 2);
  EXPECT_EQ(data_->OSUSUME, 0);
  EXPECT_EQ(data_->IGNORE_BANNER, 1);
  EXPECT_EQ(data_->INTERSTITIAL_COUNT_FROM_TAPJOY, 25);
  EXPECT_EQ(data_->RECTANGLE_FROM_ADGEN, 1);
  // Reads a column through its number getter as well: the face of stage 3, row 2 is (2 + 3) % 8 =
  // 5.
  EXPECT_EQ(data_->getDataStory_FACE(3, 2), 5);
}

TEST_F(DataFileTest, BrokenBodiesFailWithAMessageNamingTheFault) {
  for (const auto& c : testing::brokenBodies()) {
    // A refused body can still leave values behind, so each case gets a store of its own.
    auto data = std::make_unique<DataCode>();
    const LoadResult result = loadDataFile(c.body, *data);
    // These checks do not stop the loop, so one run reports every body that is handled wrongly.
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.error.find(c.error_fragment), std::string::npos)
        << c.name << ": got \"" << result.error << "\"";
  }
}

TEST_F(DataFileTest, AJsonErrorIsPlacedOnTheLineAndColumnOfTheFile) {
  // The comma after "0" is missing on the third line. Four spaces, the key, its colon and the
  // INDEX member fill columns 1 to 30, so the parser stumbles at column 31, the opening quote of
  // "SIDE".
  const std::string body =
      "{\n  \"Story0\": {\n    \"element0\": {\"INDEX\": \"0\" \"SIDE\": \"0\"}";
  const LoadResult result = load(body);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("at line 3, column 31"), std::string::npos) << result.error;
}

// Pins down the storing order: stages by number, rows by number, columns left to right, then
// titles and tunables. Everything ahead of the missing FACE in stage 3, row 10 is kept and
// everything behind it is untouched.
TEST_F(DataFileTest, AFailureKeepsWhatWasStoredBeforeIt) {
  Json doc = testing::validDocument();
  doc["Story3"]["element10"].erase("FACE");
  ASSERT_FALSE(load(doc.dump()).ok);
  EXPECT_EQ(data_->getDataStory_MES(2, 0), "stage 2 row 0");
  EXPECT_EQ(data_->getDataStory_MES(3, 5), "stage 3 row 5");
  // Row 9 is past the six used rows, so it was stored as an empty text. That differs from row 10
  // below, whose message was never stored and has no value.
  EXPECT_EQ(data_->getDataStory_MES(3, 9), std::optional<std::string>(""));
  // Within the failing row the columns before the missing one were stored.
  EXPECT_EQ(data_->getDataStory_INDEX(3, 10), 10);
  EXPECT_EQ(data_->getDataStory_SIDE(3, 10), 0);
  EXPECT_FALSE(data_->getDataStory_MES(3, 10).has_value());
  EXPECT_FALSE(data_->getDataStory_MES(4, 0).has_value());
  EXPECT_FALSE(data_->DATA_TITLES[0].has_value());
  // 5 is the initial value; the document says 7, which the load never got to.
  EXPECT_EQ(data_->TRAP_CENTER_COUNT, 5);
}

// Over an earlier load, a failing one replaces what it read and leaves every entry after the
// failure, and the whole row over its cap, with the earlier load's texts.
TEST_F(DataFileTest, AFailureOverAnEarlierLoadKeepsTheEarlierTextsAfterIt) {
  DataFileLoader loader;
  // Twenty used rows give rows 10 and 12 a message of their own. With the default of six they
  // would be empty, and the kept texts would be harder to tell from missing ones.
  ASSERT_TRUE(loader.load(testing::validDocument(20).dump(), *data_).ok);
  Json doc = testing::validDocument(20);
  doc["Story3"]["element2"]["MES"] = Json::str("read again");
  // The earlier load stored 10 % 2 = 0 here, so finding 1 afterwards proves that this column was
  // read again before FACE failed.
  doc["Story3"]["element10"]["SIDE"] = Json::str("1");
  doc["Story3"]["element10"]["MES"] = Json::str("not reached");
  doc["Story3"]["element10"].erase("FACE");
  doc["Story3"]["element12"]["MES"] = Json::str("not reached");
  ASSERT_FALSE(loader.load(doc.dump(), *data_).ok);
  EXPECT_EQ(data_->getDataStory_MES(3, 2), "read again");
  EXPECT_EQ(data_->getDataStory_SIDE(3, 10), 1);
  EXPECT_EQ(data_->getDataStory_MES(3, 10), "stage 3 row 10");
  EXPECT_EQ(data_->getDataStory_MES(3, 12), "stage 3 row 12");
  EXPECT_EQ(data_->getDataStory_MES(4, 0), "stage 4 row 0");

  // A text over its cap acts differently from a missing column: the whole row is refused before
  // any of it is stored. The new INDEX of 99 is valid and comes before MES, yet the row must still
  // hold 3.
  Json over = testing::validDocument(20);
  over["Story5"]["element3"]["INDEX"] = Json::str("99");
  over["Story5"]["element3"]["MES"] = Json::str(std::string(1001, 'x'));
  ASSERT_FALSE(loader.load(over.dump(), *data_).ok);
  EXPECT_EQ(data_->getDataStory_INDEX(5, 3), 3);
  EXPECT_EQ(data_->getDataStory_MES(5, 3), "stage 5 row 3");
}

TEST_F(DataFileTest, NumberTunablesAreStoredInOrderUpToTheOneThatFails) {
  Json doc = testing::validDocument();
  // This tunable comes after the decimal one and before the Tapjoy count, so the checks look at
  // both sides of the failure. 10 and 9999 are the initial values, where the document has "many"
  // and 25.
  doc["android_interstitial_count"] = Json::str("many");
  ASSERT_FALSE(load(doc.dump()).ok);
  EXPECT_EQ(data_->SOCIAL_MESSAGE, "share <url>");
  EXPECT_EQ(data_->TRAP_REFLESH_COUNT, 4);
  EXPECT_FLOAT_EQ(data_->TRAP_TIME, 1.25f);
  EXPECT_EQ(data_->INTERSTITIAL_COUNT, 10);
  EXPECT_EQ(data_->INTERSTITIAL_COUNT_FROM_TAPJOY, 9999);
}

// The value is a JSON string, so JSON's own rule that a number needs a digit before the point does
// not apply to it.
TEST_F(DataFileTest, ADecimalTunableWithoutALeadingZeroLoads) {
  Json doc = testing::validDocument();
  doc["android_tarp_time"] = Json::str(".5");
  const LoadResult result = load(doc.dump());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FLOAT_EQ(data_->TRAP_TIME, 0.5f);
}

// The place is the first bracket past the limit, however far the nesting goes on after it.
TEST_F(DataFileTest, NestingPastTheLimitIsPlacedAtTheFirstBracketTooDeep) {
  // One depth lies just past the limit and the other far beyond it; both must report the same
  // place.
  for (size_t depth : {1100u, 200000u}) {
    // The brackets are closed again, so the nesting is the only thing wrong with the body.
    const std::string body = "{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    const LoadResult result = load(body);
    EXPECT_FALSE(result.ok);
    // The object is the first level, so the 1024th bracket is the first too deep.
    const std::string column = std::to_string(std::string("{\"a\": ").size() + 1024);
    // The text before the brackets is 6 characters long, which puts the reported column at 6 +
    // 1024 = 1030 for both depths.
    EXPECT_NE(result.error.find("at line 1, column " + column +
                                ": arrays and objects nest more "
                                "than 1024 deep"),
              std::string::npos)
        << result.error;
  }
}

// Every row of every stage as validDocument() writes it, or the first difference.
::testing::AssertionResult holdsValidRows(const DataCode& data) {
  // Expects the default number of used rows and looks at rows only, so callers that change titles
  // or tunables can use it too. The table is read directly, without the getters.
  for (int s = 0; s < DataCode::STAGE_MAX; ++s) {
    const StoryTable& table = *data.storyTable(s);
    for (int r = 0; r < DataCode::STORY_MAX; ++r) {
      const testing::RowTexts t = testing::validRow(s, r);
      const std::string expected[] = {t.index, t.side, t.face, t.mes, t.sel};
      for (int c = 0; c < DataCode::STORY_TABLE_ROW; ++c) {
        const auto entry = table[static_cast<size_t>(r * DataCode::STORY_TABLE_ROW + c)];
        // An entry without a value is unequal to any string, the empty one included, so a column
        // that was never stored is caught even where the expected text is empty.
        if (entry != expected[c])
          return ::testing::AssertionFailure()
                 << "stage " << s << " row " << r << " column " << c << ": \""
                 << entry.value_or("(no text)") << "\" instead of \"" << expected[c] << "\"";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Copies the rows into a new object and leaves the document alone, so the result can be assigned
// back to the same key. The document is not const because operator[] may append; the stage must
// hold all 256 rows, or empty objects would be added for the missing ones.
Json reversedStage(Json& doc, const std::string& key) {
  Json reversed = Json::object();
  for (int r = 255; r >= 0; --r)
    reversed.add("element" + std::to_string(r), doc[key]["element" + std::to_string(r)]);
  return reversed;
}

TEST_F(DataFileTest, MembersLoadTheSameInWhateverOrderTheyAreWritten) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
  };
  // None of these changes alters what a reader should end up with, so one check against the valid
  // rows serves them all.
  const Case cases[] = {
      {"rows written last to first", [](Json& d) { d["Story2"] = reversedStage(d, "Story2"); }},
      {"a stage written after every other member",
       [](Json& d) {
         // The stage is copied out first, since erasing its key destroys the original.
         Json stage = reversedStage(d, "Story0");
         d.erase("Story0");
         d.add("Story0", stage);
       }},
      {"columns written last to first, with other members among them",
       [](Json& d) {
         // Rows 0 and 1 are in use and row 100 is not, so both kinds of row are read in the
         // unusual order.
         for (int r : {0, 1, 100}) {
           Json& row = d["Story4"]["element" + std::to_string(r)];
           Json reordered = Json::object();
           // The nested MES belongs to the note's own object and must not be taken for the message
           // of the row.
           reordered.add("NOTE", Json::raw("[1, {\"MES\": 2}]"));
           for (const char* column : {"SEL", "MES", "FACE", "SIDE", "INDEX"})
             reordered.add(column, row[column]);
           // The new row is assigned only once it is complete, because the loop above still reads
           // the columns from the old one.
           row = reordered;
         }
       }},
      {"a row with its columns twice",
       [](Json& d) {
         // The copies come second and are bare numbers, a kind the columns do not accept, so the
         // load succeeds only if they are passed over.
         Json& row = d["Story5"]["element3"];
         for (const char* column : {"INDEX", "SIDE", "FACE", "MES", "SEL"})
           row.add(column, Json::raw("42"));
       }},
  };
  for (const auto& c : cases) {
    // Both the document and the store are new for each case, so neither a change nor a stored row
    // carries over to the next.
    Json doc = testing::validDocument();
    c.change(doc);
    auto data = std::make_unique<DataCode>();
    const LoadResult result = loadDataFile(doc.dump(), *data);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_TRUE(holdsValidRows(*data)) << c.name;
  }
}

TEST_F(DataFileTest, RowsAreStoredInRowOrderEvenWhenWrittenOutOfOrder) {
  Json doc = testing::validDocument();
  // Row 255 now comes first in the text and row 0 last. Rows 0 to 2 therefore stand behind the
  // broken row 3 but must be stored, while row 4 stands ahead of it and must not be.
  doc["Story1"] = reversedStage(doc, "Story1");
  doc["Story1"]["element3"]["SIDE"] = Json::raw("[]");
  const LoadResult result = load(doc.dump());
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.error.find("Story1 element3 SIDE is an array"), std::string::npos)
      << result.error;
  EXPECT_EQ(data_->getDataStory_MES(1, 2), "stage 1 row 2");
  const StoryTable& table = *data_->storyTable(1);
  // Each row has five entries, so row 3 starts at 15. Its INDEX is stored before SIDE turns out to
  // be an array, and the columns from SIDE on stay without a value.
  EXPECT_EQ(table[3 * 5 + DataCode::COLUMN_INDEX], "3");
  EXPECT_FALSE(table[3 * 5 + DataCode::COLUMN_SIDE].has_value());
  EXPECT_FALSE(table[3 * 5 + DataCode::COLUMN_MES].has_value());
  // Met earlier in the file, but after the failing row in row order.
  EXPECT_FALSE(data_->getDataStory_MES(1, 4).has_value());
}

// Keeps apart two results that are easy to mix up: null gives no value, while "" gives an empty
// text, as in row 6, the first unused one. For number tunables null is an error, which the broken
// bodies cover.
TEST_F(DataFileTest, NullLoadsAsNoTextForStringsButNotForNumbers) {
  Json doc = testing::validDocument();
  doc["Story1"]["element2"]["MES"] = Json::raw("null");
  doc["Title4"] = Json::raw("null");
  doc["android_store_url"] = Json::raw("null");
  ASSERT_TRUE(load(doc.dump()).ok);
  EXPECT_FALSE(data_->getDataStory_MES(1, 2).has_value());
  EXPECT_EQ(data_->getDataStory_MES(1, 6), std::optional<std::string>(""));
  EXPECT_FALSE(data_->DATA_TITLES[4].has_value());
  EXPECT_FALSE(data_->ANDROID_STORE_URL.has_value());
}

TEST_F(DataFileTest, MembersTheFormatDoesNotNameAreIgnored) {
  Json doc = testing::validDocument();
  // Stages end at 7 and rows at 255, so these keys are one past the last. Their values would be of
  // the wrong kind for a stage or a row, so the load would fail if they were read.
  doc.add("Story8", Json::raw("[1, 2]"));
  doc.add("comment", Json::raw("{\"a\": [true, null, 1.5]}"));
  doc["Story0"].add("element256", Json::raw("7"));
  // A row key has to match exactly: element07 is not another way of writing element7.
  doc["Story0"].add("element07", Json::str("x"));
  doc["Story0"]["element1"].add("NOTE", Json::raw("42"));
  const LoadResult result = load(doc.dump());
  EXPECT_TRUE(result.ok) << result.error;
}

// A stage whose rows have a large member the format ignores between them: the table must
// keep the rows' texts, not everything that lay between them.
TEST_F(DataFileTest, ALargeIgnoredMemberAmongTheRowsLeavesTheRowsAsWritten) {
  Json doc = testing::validDocument();
  Json stage = Json::object();
  stage.add("element0", doc["Story2"]["element0"]);
  // One MiB of text right after the first row, so the other 255 rows lie far from it in the body.
  stage.add("notes", Json::str(std::string(1 << 20, 'n')));
  for (int r = 1; r < DataCode::STORY_MAX; ++r)
    stage.add("element" + std::to_string(r), doc["Story2"]["element" + std::to_string(r)]);
  doc["Story2"] = stage;
  const LoadResult result = load(doc.dump());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(holdsValidRows(*data_));
}

// Commas, colons and brackets inside a text are text, not elements the parser must store. The
// text lies in a member the loader ignores: every member it stores has a cap far below this.
TEST_F(DataFileTest, ALongTextFullOfPunctuationIsNotCountedAsElements) {
  Json doc = testing::validDocument();
  std::string text;
  // Adds 4 MiB of punctuation, with over two million opening brackets that are never closed.
  // Counting them as structure would break both the element limit and the depth limit.
  for (int i = 0; i < (1 << 20); ++i) text += ",:[{";
  doc["Story1"]["element0"].add("notes", Json::str(text));
  const LoadResult result = load(doc.dump());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(holdsValidRows(*data_));
}

// Caps count characters, not bytes: a message of 1000 Japanese characters (3000 bytes) and
// candidates of 200 load; the rows before one over its cap are stored, that row is not.
TEST_F(DataFileTest, TextsUpToTheirCapLoadAndARowOverItIsNotStored) {
  // Each of these characters takes three bytes in UTF-8, so a check that counted bytes would
  // refuse the message at a third of its cap.
  std::string message, candidate;
  for (int i = 0; i < 1000; ++i) message += "\u3042";
  for (int i = 0; i < 200; ++i) candidate += "\u3044";
  Json doc = testing::validDocument();
  doc["Story1"]["element2"]["MES"] = Json::str(message);
  // Three candidates and two commas make 602 characters but 1802 bytes, so the cap on the whole
  // list must count characters as well.
  doc["Story1"]["element4"]["SEL"] = Json::str(candidate + "," + candidate + "," + candidate);
  // The cut is in bytes: 300 of them are exactly 100 characters, the most a title may have, and
  // the cut falls between two characters.
  doc["Title0"] = Json::str(message.substr(0, 300));
  {
    const LoadResult result = load(doc.dump());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(data_->getDataStory_MES(1, 2), std::optional<std::string_view>(message));
  }
  doc["Story5"]["element3"]["MES"] = Json::str(message + "x");
  // A new store is needed because data_ already holds row 3 of stage 5 from the load above, so a
  // row that was left out would still seem to have a message.
  auto data = std::make_unique<DataCode>();
  const LoadResult result = loadDataFile(doc.dump(), *data);
  EXPECT_FALSE(result.ok);
  // The limit is applied to characters, 1001 of them here, but the message reports the size in
  // bytes: 3000 + 1.
  EXPECT_EQ(result.error,
            "Story5 element3 MES: 3001 bytes, more than the 1000 characters a message may hold");
  EXPECT_EQ(data->getDataStory_MES(5, 2), "stage 5 row 2");
  EXPECT_FALSE(data->getDataStory_MES(5, 3).has_value());
}

TEST_F(DataFileTest, WhereAKeyAppearsTwiceTheFirstOneCounts) {
  Json doc = testing::validDocument();
  doc.add("Title0", Json::raw("12"));  // a broken second one is not read
  doc["Story2"].add("element4", Json::raw("\"not read\""));
  // Unlike the two duplicates above, this one and the next are valid values, so only the stored
  // result can show which of the pair was used.
  doc["Story1"]["element0"].add("MES", Json::str("second"));
  doc.add("android_osusume", Json::str("5"));
  const LoadResult result = load(doc.dump());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(data_->DATA_TITLES[0], "Title 0");
  EXPECT_EQ(data_->getDataStory_MES(2, 4), "stage 2 row 4");
  EXPECT_EQ(data_->getDataStory_MES(1, 0), "stage 1 row 0");
  EXPECT_EQ(data_->OSUSUME, 0);
}

TEST_F(DataFileTest, ABrokenFirstOfTwoKeysFailsEvenIfTheSecondIsGood) {
  // Dropping the opening brace of the valid document lets a bad "Story0" go in front, with the
  // good one following as the second of the pair.
  const std::string body = "{\"Story0\": \"rows\"," + testing::validDocument().dump().substr(1);
  const LoadResult result = load(body);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("\"Story0\" is a string"), std::string::npos) << result.error;
}

// Standard JSON forbids raw control characters inside strings, so this format is wider than JSON
// here. The pretty dump also puts line breaks between the members, and those must not end up in
// any text.
TEST_F(DataFileTest, RawLineBreaksAndTabsInsideStringsLoadAsWritten) {
  Json doc = testing::validDocument();
  doc["Story0"]["element1"]["MES"] = Json::str("first line\nsecond line\r\n\tthird");
  // The candidates come back as one text, with the comma and the line break still in it.
  doc["Story0"]["element1"]["SEL"] = Json::str("yes,\nno");
  doc["social_message"] = Json::str("a\nb");
  const LoadResult result = load(doc.dump(true));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(data_->getDataStory_MES(0, 1), "first line\nsecond line\r\n\tthird");
  EXPECT_EQ(data_->getDataStory_SELECTS(0, 1), "yes,\nno");
  EXPECT_EQ(data_->SOCIAL_MESSAGE, "a\nb");
}

TEST_F(DataFileTest, BackslashesAreRemovedSoEscapedSlashesGivePlainLinks) {
  Json doc = testing::validDocument();
  doc["android_store_url"] = Json::str("https:\\/\\/play.example.net\\/store\\/apps?id=1");
  doc["Story0"]["element0"]["MES"] = Json::str("C:\\temp\\new\\nline \\u3042");
  // Backslashes go before the number is read, so this face is 3.
  doc["Story0"]["element1"]["FACE"] = Json::str("\\3");
  const LoadResult result = load(doc.dump());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(data_->ANDROID_STORE_URL, "https://play.example.net/store/apps?id=1");
  EXPECT_EQ(data_->getDataStory_MES(0, 0), "C:tempnewnline u3042");
  EXPECT_EQ(data_->getDataStory_FACE(0, 1), 3);
}

TEST_F(DataFileTest, KeysWithBackslashesAreReadWithoutThem) {
  Json doc = testing::validDocument();
  // This has to be a copy, since the erase below removes the member it is taken from.
  Json title = doc["Title6"];
  doc.erase("Title6");
  doc.add("Tit\\le6", title);
  // A missing title makes a load fail, so success means the key was recognised as Title6.
  EXPECT_TRUE(load(doc.dump()).ok);
}

TEST_F(DataFileTest, JapaneseTextAndAByteOrderMarkLoad) {
  Json doc = testing::validDocument();
  const std::string hello = "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF";
  doc["Story7"]["element0"]["MES"] = Json::str(hello);
  // The three bytes in front are the UTF-8 byte order mark, which a strict JSON parser need not
  // accept.
  const LoadResult result = load("\xEF\xBB\xBF" + doc.dump());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(data_->getDataStory_MES(7, 0), hello);
}

TEST_F(DataFileTest, InvalidUtf8IsNotJson) {
  Json doc = testing::validDocument();
  // The byte FF occurs nowhere in valid UTF-8. The space after it is needed in the source too: b
  // is a hex digit and would otherwise become part of the escape.
  doc["Story0"]["element0"]["MES"] = Json::str("bad \xFF byte");
  const LoadResult result = load(doc.dump());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("UTF-8"), std::string::npos) << result.error;
}

// The second document is smaller in each way that could leave something behind: a shorter message,
// a null where there was text, and unused rows where the first had used ones.
TEST_F(DataFileTest, ASecondLoadReplacesEveryValueOfTheFirst) {
  Json first = testing::validDocument(200);
  first["Story0"]["element0"]["MES"] = Json::str(std::string(500, 'x'));
  DataFileLoader loader;
  ASSERT_TRUE(loader.load(first.dump(), *data_).ok);
  Json second = testing::validDocument(3);
  second["Story0"]["element0"]["MES"] = Json::str("short");
  second["Story0"]["element1"]["MES"] = Json::raw("null");
  ASSERT_TRUE(loader.load(second.dump(), *data_).ok);
  EXPECT_EQ(data_->getDataStory_MES(0, 0), "short");
  EXPECT_FALSE(data_->getDataStory_MES(0, 1).has_value());
  EXPECT_EQ(data_->getDataStory_MES(0, 2), "stage 0 row 2");
  // Row 3 held a message after the first load. It is unused in the second, so its text must now be
  // empty rather than kept or missing.
  EXPECT_EQ(data_->getDataStory_MES(0, 3), std::optional<std::string>(""));
}

// Contacts, thanks and hints are optional: present they load, absent or of another kind they
// are no text, and a second load without them forgets the first one's.
TEST_F(DataFileTest, OptionalContactsThanksAndHintsLoadWhenPresentAndAreNoTextOtherwise) {
  // These keys are not in validDocument, so each lookup below appends the member, and a HINT lands
  // after the five columns of its row.
  Json doc = testing::validDocument();
  doc["Contact2"] = Json::str("ミナ");
  doc["Thanks2"] = Json::str("ありがとう、助かった！");
  // For a required title or column a number would fail the whole load; for these optional ones it
  // only means no text.
  doc["Contact3"] = Json::raw("7");
  doc["Thanks4"] = Json::raw("null");
  doc["Contact6"] = Json::str("");
  doc["Thanks6"] = Json::str("");
  doc["Story2"]["element3"]["HINT"] = Json::str("朝の話を思い出して");
  doc["Story2"]["element4"]["HINT"] = Json::raw("[1]");
  doc["Story2"]["element5"]["HINT"] = Json::str("");
  // Over its cap an optional text is left out too: it would be laid out on screen.
  doc["Contact5"] = Json::str(std::string(101, 'n'));
  // One character over the cap in each case. A required text would stop the load here, while these
  // are skipped and the rest still loads.
  doc["Thanks5"] = Json::str(std::string(1001, 't'));
  doc["Story3"]["element3"]["HINT"] = Json::str(std::string(1001, 'h'));
  // A hint written before the columns takes the general path of the row reader.
  Json out_of_order = Json::object();
  out_of_order["HINT"] = Json::str("先に書いたヒント");
  const testing::RowTexts r = testing::validRow(5, 2);
  // Naming the type of the first pair is enough for the compiler to convert the other entries to
  // it. The five columns follow the hint in their usual order.
  for (auto [key, text] : {std::pair{"INDEX", r.index},
                           {"SIDE", r.side},
                           {"FACE", r.face},
                           {"MES", r.mes},
                           {"SEL", r.sel}})
    out_of_order[key] = Json::str(text);
  // The old row must go first, because of two rows with the same key the earlier one would win and
  // the hint would never be read.
  doc["Story5"].erase("element2");
  doc["Story5"].add("element2", out_of_order);
  DataFileLoader loader;
  const LoadResult result = loader.load(doc.dump(), *data_);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(data_->DATA_CONTACTS[2], Text("ミナ"));
  EXPECT_EQ(data_->DATA_THANKS[2], Text("ありがとう、助かった！"));
  EXPECT_EQ(data_->DATA_CONTACTS[3], std::nullopt) << "a number is left out";
  EXPECT_EQ(data_->DATA_THANKS[4], std::nullopt);
  EXPECT_EQ(data_->DATA_CONTACTS[0], std::nullopt);
  EXPECT_EQ(data_->DATA_CONTACTS[5], std::nullopt) << "a name over its cap is left out";
  EXPECT_EQ(data_->DATA_THANKS[5], std::nullopt) << "a thanks line over its cap is left out";
  EXPECT_EQ(data_->getDataStory_HINT(3, 3), std::nullopt) << "a hint over its cap is left out";
  EXPECT_EQ(data_->getDataStory_HINT(2, 3), std::optional<std::string_view>("朝の話を思い出して"));
  EXPECT_EQ(data_->getDataStory_HINT(2, 4), std::nullopt);
  // An empty text would blank the header, the thanks line or the hint a player paid for.
  EXPECT_EQ(data_->DATA_CONTACTS[6], std::nullopt);
  EXPECT_EQ(data_->DATA_THANKS[6], std::nullopt);
  EXPECT_EQ(data_->getDataStory_HINT(2, 5), std::nullopt);
  EXPECT_EQ(data_->getDataStory_HINT(2, 2), std::nullopt);
  EXPECT_EQ(data_->getDataStory_HINT(5, 2), std::optional<std::string_view>("先に書いたヒント"));
  EXPECT_EQ(data_->getDataStory_MES(5, 2), r.mes) << "the row itself still loads";
  EXPECT_EQ(data_->getDataStory_MES(2, 3), testing::validRow(2, 3).mes);
  // Stages run from 0 to 7, so this asks for one that does not exist and must get no text.
  EXPECT_EQ(data_->getDataStory_HINT(9, 3), std::nullopt);

  // The second document has no optional members at all, so a contact or hint that is still there
  // would be left over from the first.
  ASSERT_TRUE(loader.load(testing::validDocument().dump(), *data_).ok);
  EXPECT_EQ(data_->DATA_CONTACTS[2], std::nullopt);
  EXPECT_EQ(data_->getDataStory_HINT(2, 3), std::nullopt);
}

}  // namespace
}  // namespace kaiwa::game
