// `kaiwa check --lines`: the shipped data file as the window lays it out, with the game's font,
// at the two phone shapes; and the fit check that uses the same layout.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/data_document.h"
#include "game/support/game_world.h"
#include "support/run_command.h"
#include "support/software_canvas.h"

namespace {

using Outcome = kaiwa::testing::CommandOutcome;

// Stderr is merged in, so warnings would also appear among the printed lines. The shape check
// further down then fails on them.
Outcome runKaiwa(const std::string& arguments) {
  return kaiwa::testing::runCommand(std::string(KAIWA_BINARY) + " " + arguments + " 2>&1");
}

// Splits at newlines and drops them. A last line without a newline still counts, and empty text
// gives an empty list.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The layout's line breaks are printed as '|'. Taking them out turns "マグ|カップ" back into "マグカップ",
// so a word can be found even where a break cuts it.
std::string withoutBreaks(std::string s) {
  std::erase(s, '|');
  return s;
}

std::string shippedFile() {
  return std::string(KAIWA_SOURCE_DIR) + "/content/server/Velmar/php/dataJson.txt";
}

class CheckLines : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running. The layout depends on the font's measures,
  // so without a font the results would mean nothing.
  void SetUp() override {
    if (!kaiwa::testing::testFont()) GTEST_SKIP() << "no Japanese font installed";
  }
};

// Words and numbers with their units that a line must never cut, from the shipped stages.
TEST_F(CheckLines, TheShippedFileShowsEveryTextAndBreaksNoneInsideAWord) {
  // The hints that name a wrong candidate ("「…」ではありません") are covered by the line
  // breaker's own tests: the shipped rows carry hints of their author.
  const std::vector<std::string> words = {"1万5000円", "マグカップ", "インスタント", "荷物",
                                          "台所",      "カサカサ",   "10分",         "ばあさん",
                                          "ばあい",    "のこって",   "かんがえ"};
  // Has to match the whole line. The candidates are numbered SEL1 to SEL4, while a hint is either
  // a plain HINT or HINT2 to HINT4; a HINT1 would fail the test.
  const std::regex shape(R"(^Story[0-7] element[0-9]+ (MES|SEL[1-4]|HINT[2-4]?): .+$)");
  for (const char* window : {"", "--set window_width=400 --set window_height=866"}) {
    SCOPED_TRACE(window);
    const Outcome o = runKaiwa(std::string("check --lines ") + window + " " + shippedFile());
    ASSERT_EQ(o.exit_code, 0) << o.output;
    size_t messages = 0;
    // Remembers which words turned up at all. Without it, a word that is missing from the file
    // would pass the check for cuts unnoticed.
    std::vector<bool> seen(words.size(), false);
    for (const std::string& line : linesOf(o.output)) {
      EXPECT_TRUE(std::regex_match(line, shape)) << line;
      EXPECT_EQ(line.find("does not fit"), std::string::npos) << line;
      if (line.find(" MES: ") != std::string::npos) ++messages;
      for (size_t w = 0; w < words.size(); ++w) {
        // Two searches tell a cut word from an absent one: if the line without breaks lacks the
        // word there is nothing to check, but if it has the word and the printed line does not, a
        // break fell inside it.
        if (withoutBreaks(line).find(words[w]) == std::string::npos) continue;
        seen[w] = true;
        EXPECT_NE(line.find(words[w]), std::string::npos)
            << "cut inside " << words[w] << ": " << line;
      }
    }
    // A floor on the count, so that output that is cut short cannot pass just because its few
    // lines are well formed.
    EXPECT_GT(messages, 400u);
    for (size_t w = 0; w < words.size(); ++w) EXPECT_TRUE(seen[w]) << words[w];
  }
}

// Starts from a document that is valid and spoils one row of it, so that the length of the message
// is the only thing wrong. The two forms of the verb must then disagree on the exit code: --lines
// only prints and ends with 0, the plain check ends with 1.
TEST_F(CheckLines, AMessageTooLongForItsBubbleIsPrintedAndReportedAsSuch) {
  using kaiwa::game::testing::Json;
  Json doc = kaiwa::game::testing::validDocument();
  std::string long_message;
  // Thirty times seven characters makes a message of 210.
  for (int i = 0; i < 30; ++i) long_message += "とても長いお話";
  doc["Story1"]["element2"]["MES"] = Json::str(long_message);
  // The candidates are separated by commas and numbered from 1, so いいえ is expected as SEL2 below.
  doc["Story1"]["element2"]["SEL"] = Json::str("はい,いいえ");
  doc["Story1"]["element2"]["HINT"] = Json::str("よく読んでね");
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("kaiwa-check-lines-" + std::to_string(::getpid()) + ".txt");
  // The stream is a temporary, closed and flushed at the end of this statement, so the program
  // started next reads the whole file.
  std::ofstream(file) << doc.dump();

  const Outcome lines = runKaiwa("check --lines " + file.string());
  EXPECT_EQ(lines.exit_code, 0) << lines.output;
  EXPECT_NE(lines.output.find("Story1 element2 MES: とても長いお話"), std::string::npos);
  EXPECT_NE(lines.output.find("[does not fit: "), std::string::npos) << lines.output;
  EXPECT_NE(lines.output.find("Story1 element2 SEL2: いいえ\n"), std::string::npos);
  // The author's hint takes the place of the one naming a wrong candidate.
  EXPECT_NE(lines.output.find("Story1 element2 HINT: よく読んでね\n"), std::string::npos);
  EXPECT_EQ(lines.output.find("Story1 element2 HINT2"), std::string::npos);

  const Outcome check = runKaiwa("check " + file.string());
  EXPECT_EQ(check.exit_code, 1) << check.output;
  EXPECT_NE(check.output.find("is too long for its bubble: "), std::string::npos) << check.output;
  std::filesystem::remove(file);
}

// The text is well-formed JSON, but Story0 is a number where the game wants a story. A file that
// is read and rejected gives 1; a path that does not exist gives 2.
TEST_F(CheckLines, AFileTheGameWouldNotLoadSaysWhy) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("kaiwa-check-lines-bad-" + std::to_string(::getpid()));
  std::ofstream(file) << "{\"Story0\": 3}";
  const Outcome o = runKaiwa("check --lines " + file.string());
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.output.find("the game does not load this file: "), std::string::npos) << o.output;
  EXPECT_EQ(runKaiwa("check --lines " + file.string() + ".missing").exit_code, 2);
  std::filesystem::remove(file);
}

}  // namespace
