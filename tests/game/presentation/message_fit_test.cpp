// Whether a chat message fits its row, as the shipped message templates lay it out, and the
// checker's finding for one that does not.

#include "game/presentation/message_fit.h"

#include <gtest/gtest.h>

#include "game/data/data_checker.h"
#include "game/data/data_document.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

// Here n counts copies of the string, not bytes: one kana or kanji takes three bytes in UTF-8.
std::string repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::optional<MessageBox> shippedBox(const char* name) {
  return readMessageBox(testing::contentResources() + "/Prefabs/" + name + ".json");
}

TEST(MessageFit, BothShippedTemplatesGiveTheirBubbleABoxOfOneRow) {
  for (const char* name : {"prefabLeftUIText", "prefabRightUIText"}) {
    std::optional<MessageBox> box = shippedBox(name);
    ASSERT_TRUE(box) << name;
    EXPECT_GT(box->box.width, 0.0f) << name;
    EXPECT_GT(box->box.height, 0.0f) << name;
    EXPECT_LT(box->box.height, 90.0f) << name << ": taller than a row";
    EXPECT_GT(box->box.min_font_size, 0.0f) << name;
    // A smallest size below the normal one leaves the text room to shrink before it counts as too
    // long.
    EXPECT_LT(box->box.min_font_size, box->box.font_size) << name;
  }
}

TEST(MessageFit, ShortAndLongestShippedMessagesFitAndAVeryLongOneDoesNot) {
  std::optional<MessageBox> box = shippedBox("prefabLeftUIText");
  ASSERT_TRUE(box);
  // The function returns a description of the problem, or nothing when the message fits, so false
  // here means that it fits.
  EXPECT_FALSE(messageTooLong(*box, "あるよ。どうしたの？"));
  EXPECT_FALSE(messageTooLong(*box, repeat("あ", 38)));
  std::optional<std::string> problem = messageTooLong(*box, repeat("あ", 90));
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("too long for its row"), std::string::npos) << *problem;
  // Four single characters are nowhere near the width of the box, so only the number of lines can
  // make this one fail.
  EXPECT_TRUE(messageTooLong(*box, "一\n二\n三\n四"));  // line feeds count as lines
}

// One file exists but holds no message box, the other does not exist; both give an empty result
// and not an error.
TEST(MessageFit, ATemplateWithoutABoxOrAFileGivesNoBox) {
  EXPECT_FALSE(readMessageBox(testing::contentResources() + "/Prefabs/prefabFadeBase.json"));
  EXPECT_FALSE(readMessageBox(testing::contentResources() + "/Prefabs/no-such-template.json"));
}

TEST(MessageFit, TheCheckerNamesStageRowAndColumnOfAMessageTooLongForItsSide) {
  using testing::validDocument;
  auto doc = validDocument();
  doc["Story2"]["element3"]["MES"] = testing::Json::str(repeat("長", 90));
  doc["Story2"]["element3"]["SIDE"] = testing::Json::str("1");
  bool asked_right = false;
  // Takes the place of the real measuring, so the test covers only what the checker passes in and
  // how it reports the answer. The side it was asked about is kept to show that SIDE "1" arrives
  // as right.
  MessageFitCheck fit = [&](bool right, std::string_view mes) -> std::optional<std::string> {
    if (mes.size() < 200) return std::nullopt;
    asked_right = right;
    return std::string("too long");
  };
  const std::vector<Finding> findings =
      checkDataFile(doc.dump(), {"a", "b", "c", "d", "e", "f", "g", "h"}, fit);
  // Stops the test here unless there is exactly one finding, because the lines below read the
  // first element.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].stage, "Story2");
  EXPECT_EQ(findings[0].row, "element3");
  EXPECT_EQ(findings[0].column, "MES");
  EXPECT_NE(findings[0].message.find("too long"), std::string::npos);
  EXPECT_TRUE(asked_right);
}

TEST(MessageFit, TheShippedDataFileFitsTheShippedTemplates) {
  auto left = shippedBox("prefabLeftUIText");
  auto right = shippedBox("prefabRightUIText");
  ASSERT_TRUE(left && right);
  MessageFitCheck fit = [&](bool on_right, std::string_view mes) {
    return messageTooLong(on_right ? *right : *left, mes);
  };
  std::vector<std::string> faces(10, "face");
  // Every finding becomes a failure of its own, so a single run lists all the messages that do not
  // fit.
  for (const Finding& f : checkDataFile(testing::shippedDataFile(), faces, fit))
    ADD_FAILURE() << formatFinding(f);
}

}  // namespace
}  // namespace kaiwa::game
