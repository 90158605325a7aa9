/*
 * Feeds whole data files to the checker and compares its findings, as formatted lines or field by
 * field. Most cases start from a valid document, change one thing and expect the complete list of
 * findings, so a missing finding, an extra one or a changed order fails. Syntax errors are checked
 * by their place in the text as written. The last group goes through runCheck(), which reads a
 * file from disk, prints what checkDataFile() finds and turns it into an exit code: 0 for no
 * findings, 1 for findings, 2 for a file that cannot be read.
 */
#include "game/data/data_checker.h"

#include <gtest/gtest.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/data/data_document.h"
#include "game/data/data_file.h"

namespace kaiwa::game {
namespace {

using testing::Json;

// The checker takes its range of FACE values from the length of this list: eight names make 0 to 7
// valid and 9 a finding.
const std::vector<std::string> kFaces = {"face0", "face1", "face2", "face3",
                                         "face4", "face5", "face6", "face7"};
// 64 shifted by 20 bits is 67,108,864 bytes, far above the files written here, so the cap matters
// only in the test that passes its own.
constexpr size_t kCap = 64u << 20;

// Turns findings into the text a user reads, keeping their order, so one comparison covers place,
// wording and sequence together.
std::vector<std::string> formatted(const std::vector<Finding>& findings) {
  std::vector<std::string> lines;
  for (const Finding& f : findings) lines.push_back(formatFinding(f));
  return lines;
}

// Leaves out the optional fit check, so layout plays no part in the expected lines.
std::vector<std::string> checkLines(const std::string& text) {
  return formatted(checkDataFile(text, kFaces));
}

TEST(DataChecker, AValidDocumentHasNoFindings) {
  EXPECT_EQ(checkLines(testing::validDocument().dump()), std::vector<std::string>{});
  // With 256 rows, element0 to element255 are all in use, so this also covers a stage without any
  // empty row after its last message.
  EXPECT_EQ(checkLines(testing::validDocument(256).dump(true)), std::vector<std::string>{});
}

// One edit to a valid document and the full list of lines it must lead to; an empty list means the
// edit has to pass without a finding.
struct CheckCase {
  std::string name;
  std::function<void(Json&)> change;
  std::vector<std::string> expected;
};

// Returns a reference into the document, so a case can assign to a column, add one or erase one in
// place.
Json& row(Json& doc, int stage, int r) {
  return doc["Story" + std::to_string(stage)]["element" + std::to_string(r)];
}

// validDocument() plays rows 0 to 5 of every stage.
TEST(DataChecker, ReportsEachKindOfFaultOnceWithStageRowAndColumn) {
  // The findings follow the checker's own order, not the order of the edits. For example, row
  // findings come before those on contacts and thanks, and HINT comes before SEL within a row.
  const std::vector<CheckCase> cases = {
      {"a stage lacking element255",
       [](Json& d) { d["Story3"].erase("element255"); },
       {"Story3 element255: missing"}},
      {"a missing stage", [](Json& d) { d.erase("Story7"); }, {"Story7: missing"}},
      {"a stage that is an array",
       [](Json& d) { d["Story2"] = Json::raw("[]"); },
       {"Story2: is an array, expected an object"}},
      {"a row that is a string",
       [](Json& d) { row(d, 1, 9) = Json::str("x"); },
       {"Story1 element9: is a string, expected an object"}},
      {"a missing column",
       [](Json& d) { row(d, 0, 200).erase("SEL"); },
       {"Story0 element200 SEL: missing"}},
      {"a column of the wrong kind",
       [](Json& d) { row(d, 4, 3)["MES"] = Json::raw("3"); },
       {"Story4 element3 MES: is a number, expected a string or null"}},
      {"rows in use with a gap",
       [](Json& d) { row(d, 1, 2)["MES"] = Json::str(""); },
       {"Story1 element2 MES: empty, but element3 after it is in use: rows in use must run from "
        "element0 without a gap (the stage plays element0..element4)"}},
      {"a SIDE that is not an integer",
       [](Json& d) { row(d, 0, 1)["SIDE"] = Json::str("left"); },
       {"Story0 element1 SIDE: \"left\" is not an integer (the game reads 0)"}},
      {"a FACE that is not an integer",
       [](Json& d) { row(d, 5, 0)["FACE"] = Json::str("1.0"); },
       {"Story5 element0 FACE: \"1.0\" is not an integer (the game reads 0)"}},
      {"a SIDE that is null",
       [](Json& d) { row(d, 0, 4)["SIDE"] = Json::raw("null"); },
       {"Story0 element4 SIDE: is null, expected an integer (the game reads 0)"}},
      {"a FACE with no face picture",
       [](Json& d) { row(d, 3, 2)["FACE"] = Json::str("9"); },
       {"Story3 element2 FACE: 9 has no face picture (0..7 exist)"}},
      {"a negative FACE",
       [](Json& d) { row(d, 3, 5)["FACE"] = Json::str("-1"); },
       {"Story3 element5 FACE: -1 has no face picture (0..7 exist)"}},
      {"bad numbers on a row that is not played",
       [](Json& d) {
         // Row 100 has an empty MES and lies behind the last played row, so its SIDE, FACE and
         // single candidate are never used and must not be reported.
         row(d, 0, 100)["SIDE"] = Json::str("x");
         row(d, 0, 100)["FACE"] = Json::str("99");
         row(d, 0, 100)["SEL"] = Json::str("one");
       },
       {}},
      {"a question with one candidate",
       [](Json& d) { row(d, 0, 2)["SEL"] = Json::str("yes"); },
       {"Story0 element2 SEL: 1 candidate: a question needs 2 to 4, separated by \",\""}},
      {"a question with five candidates",
       [](Json& d) { row(d, 0, 2)["SEL"] = Json::str("a,b,c,d,e"); },
       {"Story0 element2 SEL: 5 candidates: a question needs 2 to 4, separated by \",\""}},
      {"a question with an empty candidate",
       [](Json& d) { row(d, 0, 2)["SEL"] = Json::str("a,,b"); },
       {"Story0 element2 SEL: candidate 2 is empty"}},
      {"a candidate that is only a line break",
       [](Json& d) { row(d, 0, 2)["SEL"] = Json::str("a,<BR>"); },
       {"Story0 element2 SEL: candidate 2 is empty"}},
      {"line feeds in candidates are dropped, not counted",
       [](Json& d) { row(d, 0, 2)["SEL"] = Json::str("one,\ntwo<BR>lines,\nthree"); },
       {}},
      {"a question on row 1",
       [](Json& d) { row(d, 0, 1)["SEL"] = Json::str("a,b"); },
       {"Story0 element1 SEL: a question here is never asked: the first question can be on "
        "element2"}},
      {"a question on row 0",
       [](Json& d) { row(d, 2, 0)["SEL"] = Json::str("a,b"); },
       {"Story2 element0 SEL: a question here is never asked: the first question can be on "
        "element2"}},
      {"a question on the last row",
       [](Json& d) { row(d, 0, 5)["SEL"] = Json::str("a,b"); },
       {"Story0 element5 SEL: a question on the last row is never asked"}},
      {"a question right after another",
       [](Json& d) {
         // Row 2 is asked, which uses up row 3 as well, so the question on row 3 is the one
         // reported.
         row(d, 0, 2)["SEL"] = Json::str("a,b");
         row(d, 0, 3)["SEL"] = Json::str("c,d");
       },
       {"Story0 element3 SEL: a question right after another question (element2) is never "
        "asked"}},
      {"questions two rows apart are both asked",
       [](Json& d) {
         // With row 3 between them, both questions are asked. Row 4 is also the last place
         // possible here, because row 5 is the final row.
         row(d, 0, 2)["SEL"] = Json::str("a,b");
         row(d, 0, 4)["SEL"] = Json::str("c,d,e,f");
       },
       {}},
      {"a question after one that is never asked is asked",
       [](Json& d) {
         // Only a question that is really asked blocks the next row. Row 1 comes too early to be
         // asked, so row 2 is still free and gets no finding.
         row(d, 0, 1)["SEL"] = Json::str("a,b");
         row(d, 0, 2)["SEL"] = Json::str("c,d");
       },
       {"Story0 element1 SEL: a question here is never asked: the first question can be on "
        "element2"}},
      {"a number tunable that does not parse",
       [](Json& d) { d["android_tarp_time"] = Json::str("0.5.1"); },
       {"android_tarp_time: \"0.5.1\" is not a decimal number"}},
      {"a centre popup delay that holds the game for long",
       [](Json& d) { d["android_tarp_time"] = Json::str("100000"); },
       {"android_tarp_time: \"100000\" holds the game still for that many seconds before each "
        "centre popup shows (at most 10 is expected)"}},
      {"an integer tunable out of range",
       [](Json& d) { d["android_trap_center_count"] = Json::str("-2147483649"); },
       {"android_trap_center_count: \"-2147483649\" is not an integer in the 32-bit range"}},
      {"a number tunable written as a JSON number",
       [](Json& d) { d["android_osusume"] = Json::raw("1"); },
       {"android_osusume: is a number, expected an integer written as a string"}},
      {"a number tunable that is null",
       [](Json& d) { d["android_tarp_time"] = Json::raw("null"); },
       {"android_tarp_time: is null, expected a decimal number written as a string"}},
      {"a missing text tunable",
       [](Json& d) { d.erase("ios_review_url"); },
       {"ios_review_url: missing"}},
      {"an empty title",
       [](Json& d) { d["Title2"] = Json::str(""); },
       {"Title2: is empty: the stage button has no caption"}},
      {"a null title",
       [](Json& d) { d["Title7"] = Json::raw("null"); },
       {"Title7: is null: the stage button has no caption"}},
      {"a title of the wrong kind",
       [](Json& d) { d["Title1"] = Json::raw("[\"a\"]"); },
       {"Title1: is an array, expected a string or null"}},
      {"a top-level key written twice",
       [](Json& d) { d.add("Title0", Json::str("again")); },
       {"Title0: appears 2 times; the first one counts"}},
      {"a stage written three times",
       [](Json& d) {
         // add() appends a member even if the key exists, which makes three Story1 keys with the
         // original. The two empty objects would lack all their rows, yet they bring no findings
         // of that kind because the first one counts.
         d.add("Story1", Json::object());
         d.add("Story1", Json::object());
       },
       {"Story1: appears 3 times; the first one counts"}},
      {"a row written twice",
       [](Json& d) { d["Story2"].add("element4", Json::object()); },
       {"Story2 element4: appears 2 times; the first one counts"}},
      {"a column written twice",
       [](Json& d) { row(d, 0, 0).add("MES", Json::str("b")); },
       {"Story0 element0 MES: appears 2 times; the first one counts"}},
      {"a stage with no row in use",
       [](Json& d) {
         // Rows 0 to 5 are all the rows in use, so emptying them leaves nothing to play. That is
         // one finding for the stage, not one for each row.
         for (int r = 0; r < 6; ++r) row(d, 6, r)["MES"] = Json::str("");
       },
       {"Story6: no row in use: every MES is empty"}},
      {"a null MES on a played row",
       [](Json& d) { row(d, 0, 3)["MES"] = Json::raw("null"); },
       {"Story0 element3 MES: is null: the row counts as in use but shows no message"}},
      {"optional contacts, thanks and a hint on an asked question",
       [](Json& d) {
         // Text and null are both accepted for the optional members, and the hint sits on row 2,
         // the first row whose question can be asked.
         d["Contact0"] = Json::str("ミナ");
         d["Thanks0"] = Json::raw("null");
         row(d, 0, 2)["SEL"] = Json::str("a,b");
         row(d, 0, 2)["HINT"] = Json::str("朝の話");
       },
       {}},
      {"optional members of the wrong kind",
       [](Json& d) {
         // Wrong kinds in optional members are left out by the game rather than refused, and the
         // wording of the finding says so.
         d["Contact1"] = Json::raw("3");
         d["Thanks7"] = Json::raw("{}");
         row(d, 0, 2)["SEL"] = Json::str("a,b");
         row(d, 0, 2)["HINT"] = Json::raw("true");
       },
       {"Story0 element2 HINT: is true or false, expected a string or null (the game leaves it "
        "out)",
        "Contact1: is a number, expected a string or null (the game leaves it out)",
        "Thanks7: is an object, expected a string or null (the game leaves it out)"}},
      {"optional members over their caps",
       [](Json& d) {
         // Each text is one byte over its cap, 101 against 100 and 1001 against 1000, so a limit
         // that is off by one would be noticed.
         d["Contact2"] = Json::str(std::string(101, 'n'));
         row(d, 0, 2)["SEL"] = Json::str("a,b");
         row(d, 0, 2)["HINT"] = Json::str(std::string(1001, 'h'));
       },
       {"Story0 element2 HINT: 1001 bytes, more than the 1000 characters a hint may hold (the "
        "game leaves it out)",
        "Contact2: 101 bytes, more than the 100 characters a contact name may hold (the game "
        "leaves it out)"}},
      {"a hint on a row that asks nothing",
       [](Json& d) { row(d, 0, 3)["HINT"] = Json::str("x"); },
       {"Story0 element3 HINT: this row asks nothing, so its hint never shows"}},
      {"a hint on a row that is not played",
       [](Json& d) { row(d, 1, 40)["HINT"] = Json::str("x"); },
       {"Story1 element40 HINT: this row asks nothing, so its hint never shows"}},
      {"a hint on a question that is never asked",
       [](Json& d) {
         // The question is too early to be asked, which makes its hint useless as well: one cause,
         // but two findings, since the author has two columns to change.
         row(d, 0, 1)["SEL"] = Json::str("a,b");
         row(d, 0, 1)["HINT"] = Json::str("x");
       },
       {"Story0 element1 HINT: the question of this row is never asked, so its hint never shows",
        "Story0 element1 SEL: a question here is never asked: the first question can be on "
        "element2"}},
      {"a null SEL on a played row",
       [](Json& d) { row(d, 0, 3)["SEL"] = Json::raw("null"); },
       {"Story0 element3 SEL: is null; an ordinary row has the empty text \"\""}},
  };
  for (const auto& c : cases) {
    // Every case edits its own new document, so no change carries over into the next one.
    Json doc = testing::validDocument();
    c.change(doc);
    EXPECT_EQ(checkLines(doc.dump()), c.expected) << c.name;
  }
}

TEST(DataChecker, ReportsATopLevelThatIsNotAnObject) {
  EXPECT_EQ(checkLines("[1]"),
            std::vector<std::string>{"the top level is an array, expected an object"});
}

TEST(DataChecker, AnEmptyFileIsAJsonErrorAtItsStart) {
  EXPECT_EQ(checkLines(""),
            std::vector<std::string>{"line 1, column 1: not valid JSON: Empty: no JSON found"});
}

TEST(DataChecker, SaysWhenThereAreNoFacePicturesAtAll) {
  // An empty list has no range to name, so the message takes another form. Only the first finding
  // is compared, because the other played rows have faces that are missing too.
  const std::vector<Finding> findings = checkDataFile(testing::validDocument().dump(), {});
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings[0].message, "0 has no face picture (there are no face pictures)");
}

// Line and column as an editor shows them: count line feeds, and code points on the line.
std::pair<int, int> editorPosition(const std::string& text, size_t offset) {
  int line = 1;
  int column = 1;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and do not move the column. A character
  // stored as E3 81 82 thus counts once: E3 moves the column, 81 and 82 do not.
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return {line, column};
}

// The pre-pass drops backslashes and lengthens raw control characters into escapes; the place
// of an error behind them must still be the place in the file as written.
TEST(DataChecker, PlacesAJsonErrorInTheFileAsWrittenBehindEveryChangeThePrePassMakes) {
  // The raw line feed, tab and 0x01 grow when they become escapes, while the three backslashes
  // vanish, so positions after them shift both ways. On the line after the line feed, 19
  // characters stand before 12345, which puts the error at column 20, although the two Japanese
  // characters take six bytes.
  const std::string mes =
      "\"line\none\ttab \\/ \x01 \xE3\x81\x82\xE3\x81\x84\\\\\" 12345";  // no comma before 12345
  Json doc = testing::validDocument();
  row(doc, 0, 3)["MES"] = Json::raw(mes);
  const std::string text = doc.dump(true);
  // The offset is looked up in the finished text, so the expected place comes from the same bytes
  // the checker is given.
  const size_t at = text.find("12345");
  ASSERT_NE(at, std::string::npos);
  const auto [line, column] = editorPosition(text, at);

  const std::vector<Finding> findings = checkDataFile(text, kFaces);
  // A syntax error must be the sole finding: without a parsed document there are no stages or rows
  // to check.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].line, line);
  EXPECT_EQ(findings[0].col, column);
  // Only the start of the message is fixed here, because the rest is the reason reported for the
  // syntax error.
  EXPECT_EQ(findings[0].message.rfind("not valid JSON: ", 0), 0u) << findings[0].message;
}

// A broken text together with the piece of it where the error should be placed.
struct PlaceCase {
  std::string name;
  std::string text;
  std::string marker;  // the error is placed on the first byte of its first occurrence
};

TEST(DataChecker, PlacesTheCommonSyntaxErrors) {
  const std::vector<PlaceCase> cases = {
      {"a missing comma", "{\n\"a\": \"x\"\n\"b\": \"y\"}", "\"b\""},
      {"a trailing comma", "{\"a\": \"x\",\n}", "}"},
      {"a missing colon", "{\"a\" \"x\"}", "\"x\""},
      {"a bad literal", "{\"a\":\n  tru}", "tru"},
      {"text after the document", "{\"a\": \"x\"}\n\nxyz", "xyz"},
      {"a string never closed", "{\"a\": \"x}\n", "\"x}"},
      {"invalid UTF-8", "{\"a\": \"ok\",\n \"b\": \"\xE3\x81\"}", "\xE3\x81"},
  };
  for (const auto& c : cases) {
    const std::vector<Finding> findings = checkDataFile(c.text, kFaces);
    ASSERT_EQ(findings.size(), 1u) << c.name;
    // find() returns the first occurrence, so a marker must not appear earlier in its text.
    const auto [line, column] = editorPosition(c.text, c.text.find(c.marker));
    EXPECT_EQ(findings[0].line, line) << c.name << ": " << formatFinding(findings[0]);
    EXPECT_EQ(findings[0].col, column) << c.name << ": " << formatFinding(findings[0]);
  }
}

TEST(DataChecker, NestingPastTheLimitIsOneFindingAtTheFirstBracketTooDeep) {
  // The object is the first level, so the 1024th bracket on line 2 is the first too deep.
  const std::vector<Finding> findings =
      checkDataFile("{\"a\":\n" + std::string(200000, '['), kFaces);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(formatFinding(findings[0]),
            "line 2, column 1024: not valid JSON: arrays and objects nest more than 1024 deep");
}

TEST(DataChecker, FindsSomethingInEveryBodyTheLoaderRefuses) {
  // Ties the checker to the loader: a body that the game refuses must not pass here without a
  // finding. What is found is left open, since the bodies are broken in different ways.
  for (const auto& c : testing::brokenBodies()) {
    EXPECT_FALSE(checkDataFile(c.body, kFaces).empty()) << c.name;
  }
}

// A text over its cap is one finding, and goes no further: neither the fit check (the layout)
// nor the candidate check ever sees it.
TEST(DataChecker, ATextOverItsCapIsReportedOnceAndNeverLaidOut) {
  Json doc = testing::validDocument();
  // 1 << 20 is 1,048,576 bytes, the number the finding names. The 5000 commas would split into
  // 5001 empty candidates, so a list that was split in spite of its size would add findings about
  // them.
  row(doc, 1, 2)["MES"] = Json::str(std::string(1 << 20, 'm'));
  row(doc, 1, 4)["SEL"] = Json::str(std::string(5000, ','));
  size_t longest_fitted = 0;
  // Records the longest message it is handed and returns no complaint, so it adds no findings of
  // its own and only watches what gets through.
  const MessageFitCheck fit = [&](bool, std::string_view mes) -> std::optional<std::string> {
    longest_fitted = std::max(longest_fitted, mes.size());
    return std::nullopt;
  };
  EXPECT_EQ(formatted(checkDataFile(doc.dump(), kFaces, fit)),
            (std::vector<std::string>{
                "Story1 element2 MES: 1048576 bytes, more than the 1000 characters a message may "
                "hold; the game refuses the file",
                "Story1 element4 SEL: 5000 bytes, more than the 1000 characters a candidate list "
                "may hold; the game refuses the file"}));
  // The short messages of the valid document stay under 100 bytes; had the big one been passed on,
  // this would be 1048576.
  EXPECT_LT(longest_fitted, 100u);
}

TEST(DataChecker, ListsEveryFaultRatherThanStoppingAtTheFirst) {
  Json doc = testing::validDocument();
  // The three faults sit at different levels, a whole stage, a row and a tunable, so stopping
  // early at any level would lose at least one line.
  doc.erase("Story0");
  row(doc, 1, 1)["SIDE"] = Json::str("r");
  doc["android_tarp_time"] = Json::str("soon");
  EXPECT_EQ(checkLines(doc.dump()),
            (std::vector<std::string>{"Story0: missing",
                                      "Story1 element1 SIDE: \"r\" is not an integer (the game "
                                      "reads 0)",
                                      "android_tarp_time: \"soon\" is not a decimal number"}));
}

class RunCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name give each test a folder of its own, so parallel runs do not
    // write over each other's files.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("kaiwa_check_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binary mode keeps the bytes as given, so the size on disk equals content.size(), which the
  // test of the cap relies on. The stream closes at the end of the statement, before the path is
  // handed out.
  std::string write(const std::string& name, const std::string& content) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::filesystem::path dir_;
};

TEST_F(RunCheckTest, ACleanFileExitsZeroAndPrintsNothing) {
  std::ostringstream out;
  // The arguments after the faces choose JSON output or plain lines, set the largest size to read
  // and name the stream to print to.
  EXPECT_EQ(runCheck(write("ok.txt", testing::validDocument().dump()), kFaces, false, kCap, out),
            0);
  EXPECT_EQ(out.str(), "");
  std::ostringstream json;
  EXPECT_EQ(runCheck(write("ok.txt", testing::validDocument().dump()), kFaces, true, kCap, json),
            0);
  // JSON output is an array even when there is nothing to report, so a program reading it need not
  // treat empty output as a special case.
  EXPECT_EQ(json.str(), "[]\n");
}

TEST_F(RunCheckTest, FindingsExitOneWithOneLineEach) {
  Json doc = testing::validDocument();
  // The stage fault is printed before the title fault, one line each, and two findings still give
  // exit code 1: the code tells that there are findings, not how many.
  row(doc, 3, 1)["FACE"] = Json::str("9");
  doc["Title2"] = Json::str("");
  std::ostringstream out;
  EXPECT_EQ(runCheck(write("bad.txt", doc.dump()), kFaces, false, kCap, out), 1);
  EXPECT_EQ(out.str(),
            "Story3 element1 FACE: 9 has no face picture (0..7 exist)\n"
            "Title2: is empty: the stage button has no caption\n");
}

TEST_F(RunCheckTest, AFileThatCannotBeReadExitsTwo) {
  std::ostringstream out;
  EXPECT_EQ(runCheck((dir_ / "absent.txt").string(), kFaces, false, kCap, out), 2);
  EXPECT_NE(out.str().find("cannot read"), std::string::npos);
  std::ostringstream dir_out;
  // A folder exists but cannot be read as a data file, so it counts as unreadable, not as a file
  // with faults.
  EXPECT_EQ(runCheck(dir_.string(), kFaces, false, kCap, dir_out), 2);
  std::ostringstream json;
  EXPECT_EQ(runCheck((dir_ / "absent.txt").string(), kFaces, true, kCap, json), 2);
  // The parser owns the memory that root refers to, so it has to stay alive as long as root is
  // used. Parsing the output shows that an unreadable file is also reported as valid JSON.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  ASSERT_EQ(parser.parse(json.str()).get(root), simdjson::SUCCESS) << json.str();
}

// Files an author might point the checker at by mistake: each is refused at once with the
// reason, never read without end or waited on.
TEST_F(RunCheckTest, RefusesWhatIsNotARegularFileOrIsLargerThanTheFetchCap) {
  // Opening a pipe for reading normally waits for a writer, and none comes here, so the kind of
  // file has to be known before a plain open could block the test.
  const std::string fifo = (dir_ / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string body = testing::validDocument().dump();
  struct Case {
    std::string name;
    std::string path;
    size_t cap;
    std::string reason;
  };
  // /dev/zero has no end, so reading it up to the cap first would give the wrong reason. The last
  // case sets the cap to one byte less than the file, the smallest excess there is.
  const Case cases[] = {
      {"a device that never ends", "/dev/zero", kCap, "not a regular file (a character device)"},
      {"a pipe with no writer", fifo, kCap, "not a regular file (a named pipe)"},
      {"a directory", dir_.string(), kCap, "not a regular file (a directory)"},
      {"a file one byte over the cap", write("big.txt", body), body.size() - 1,
       "larger than " + std::to_string(body.size() - 1) + " bytes"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(runCheck(c.path, kFaces, false, c.cap, out), 2) << c.name;
    EXPECT_NE(out.str().find("cannot read " + c.path + ": " + c.reason), std::string::npos)
        << c.name << ": " << out.str();
  }
  // A cap equal to the file's size is still accepted, so together with the case above it fixes the
  // limit as inclusive.
  std::ostringstream exact;
  EXPECT_EQ(runCheck(write("exact.txt", body), kFaces, false, body.size(), exact), 0)
      << exact.str();
}

TEST_F(RunCheckTest, JsonOutputCarriesEveryFieldOfEveryFinding) {
  Json doc = testing::validDocument();
  row(doc, 0, 1)["SIDE"] = Json::str("say \\\"x\\\"\tthen");  // the backslashes are dropped
  const std::string bad_side = write("side.txt", doc.dump());
  const std::string bad_json = write("syntax.txt", "{\n  \"a\": \"b\"\n  \"c\": 1}");
  // One file has its fault in a column of a row and the other is a syntax error, which has a line
  // and a column in the text instead of a stage and a row.
  for (const std::string& path : {bad_side, bad_json}) {
    const std::string content = path == bad_side ? doc.dump() : "{\n  \"a\": \"b\"\n  \"c\": 1}";
    // The expected fields come from checking the same text directly, so this test compares the
    // JSON output with the findings and does not repeat their wording.
    const std::vector<Finding> expected = checkDataFile(content, kFaces);
    std::ostringstream out;
    ASSERT_EQ(runCheck(path, kFaces, true, kCap, out), 1);
    simdjson::dom::parser parser;
    simdjson::dom::array findings;
    ASSERT_EQ(parser.parse(out.str()).get(findings), simdjson::SUCCESS) << out.str();
    // The sizes are compared first because the loop below uses i to index expected, which must not
    // run past its end.
    ASSERT_EQ(findings.size(), expected.size());
    size_t i = 0;
    for (simdjson::dom::element f : findings) {
      // The conversions throw if a member is missing or of another kind, so an absent field fails
      // the test just as a wrong value does.
      EXPECT_EQ(std::string_view(f["stage"]), expected[i].stage);
      EXPECT_EQ(std::string_view(f["row"]), expected[i].row);
      EXPECT_EQ(std::string_view(f["column"]), expected[i].column);
      EXPECT_EQ(std::string_view(f["message"]), expected[i].message);
      EXPECT_EQ(int64_t(f["line"]), expected[i].line);
      EXPECT_EQ(int64_t(f["col"]), expected[i].col);
      ++i;
    }
  }
}

}  // namespace
}  // namespace kaiwa::game
