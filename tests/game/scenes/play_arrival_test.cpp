// How messages arrive in the play scene with motion on: the typing bubble before the other
// side's lines, the pop-in, the player's reply without typing, a press while typing, the
// sounds, the verdict stamps and the misses in the header.

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "game/scenes/chat_arrival.h"
#include "game/scenes/play_world.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game::testing {
namespace {

// Plays short stories on stage 0 with motion switched on and follows a message from the typing
// bubble to its finished pop-in. The constructor changes the setting before enter loads the rows
// and opens the stage, so the scene runs animated from its first message. The tests then step with
// next or a direct tap and read the bubble, the message's alpha and scale, and the clip last given
// to the effect channel.
class PlayArrival : public ::testing::Test {
 protected:
  PlayArrival() { w.g.settings().set("reduced_motion", "false"); }
  void enter(std::vector<StoryRow> rows) {
    w.setStory(0, rows);
    w.enterStage(0);
  }
  kaiwa::GameObject* mes(int c) { return w.play().contentObjectMes[static_cast<size_t>(c)].get(); }
  // A bubble that does not exist counts as not shown, and one under an inactive parent does too.
  bool typingShown() {
    kaiwa::GameObject* t = w.play().typingBubble();
    return t && t->activeInHierarchy();
  }
  const std::string& lastEffect() { return w.g.channel("AudioSE3").clip(); }
  std::string effect(int32_t n) { return w.g.sound().audioClipSe[static_cast<size_t>(n)]; }
  PlayWorld w;
};

// Lengths 0 and 500 land on the two limits, while 5 and 20 must give different times, so the
// limits may not swallow both.
TEST(ChatArrivalTiming, TypingGrowsWithTheMessageWithinAFewTenthsOfASecond) {
  EXPECT_FLOAT_EQ(ChatArrival::typingSeconds(0), ChatArrival::kTypingMin);
  EXPECT_GT(ChatArrival::typingSeconds(20), ChatArrival::typingSeconds(5));
  EXPECT_FLOAT_EQ(ChatArrival::typingSeconds(500), ChatArrival::kTypingMax);
}

TEST_F(PlayArrival, TheOtherSideTypesThenTheMessagePopsInWithItsSound) {
  std::vector<StoryRow> rows = plainRows(4);
  rows[1].mes = "少し長めのメッセージがここに届きます";
  enter(rows);
  w.next();
  ASSERT_EQ(w.play().content_step, 1);
  EXPECT_TRUE(w.play().typing());
  EXPECT_TRUE(typingShown());
  EXPECT_FLOAT_EQ(mes(1)->alpha(), 0.0f) << "the message waits behind the typing bubble";
  // The bubble stands at the height where the message will appear, so nothing jumps when one
  // replaces the other.
  EXPECT_FLOAT_EQ(w.play().typingBubble()->localPosition().y, mes(1)->localPosition().y);
  ASSERT_TRUE(w.g.run().until([&] { return !w.play().typing(); }, 120));
  EXPECT_FALSE(typingShown());
  EXPECT_EQ(lastEffect(), effect(SoundCode::SE_RECEIVE));
  // Checked right as typing ends, when the pop-in has started but not finished. The 0.3 seconds
  // run next are enough to bring scale and alpha to 1.
  EXPECT_LT(mes(1)->localScale().x, 1.0f) << "half-way through its pop-in";
  w.g.run().seconds(0.3);
  EXPECT_FLOAT_EQ(mes(1)->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(mes(1)->localScale().x, 1.0f);
}

TEST_F(PlayArrival, APressWhileTypingBringsTheMessageAtOnceAndTakesNoStep) {
  enter(plainRows(4));
  w.next();
  ASSERT_TRUE(w.play().typing());
  w.tap("prefabPlayBase/anim/base/INPUT_BUTTON_NEXT");
  EXPECT_FALSE(w.play().typing());
  EXPECT_FALSE(typingShown());
  EXPECT_FLOAT_EQ(mes(1)->alpha(), 1.0f);
  EXPECT_EQ(w.play().content_step, 1) << "the press brought the message, not the next row";
  w.next();
  EXPECT_EQ(w.play().content_step, 2) << "the next press steps as ever";
}

TEST_F(PlayArrival, ThePlayersReplyPopsInWithoutTyping) {
  std::vector<StoryRow> rows = plainRows(4);
  // Side 1 is the player's, so this row skips the bubble and plays the send sound instead of the
  // receive sound.
  rows[1].side = "1";
  enter(rows);
  w.next();
  EXPECT_FALSE(w.play().typing());
  EXPECT_FALSE(typingShown());
  EXPECT_EQ(lastEffect(), effect(SoundCode::SE_SEND));
  w.g.run().seconds(0.3);
  EXPECT_FLOAT_EQ(mes(1)->alpha(), 1.0f);
}

TEST_F(PlayArrival, AVerdictStampsWithItsSoundAndAMissEmptiesAHeaderMark) {
  std::vector<StoryRow> rows = plainRows(6);
  rows[3].sel = "r,w";
  enter(rows);
  auto marks = [&] {
    int on = 0;
    // Counts the marks whose lit part is active: three at the start, and one fewer after a miss.
    for (int i = 0; i < 3; ++i)
      on += w.active("prefabPlayBase/anim/base/misses/mark" + std::to_string(i) + "/on");
    return on;
  };
  EXPECT_EQ(marks(), 3);
  // The question on row 3 opens once row 2 is shown. The limit of five presses ends the loop even
  // if no question comes, and the assertion below then reports it.
  for (int i = 0; i < 5 && w.play().mode == 0; ++i) w.next();
  ASSERT_EQ(w.play().mode, 1);
  ASSERT_TRUE(w.play().typing()) << "the line before the question is still being typed";
  w.answer("w");  // its first press, on the answer button, is not lost
  EXPECT_EQ(lastEffect(), effect(SoundCode::SE_WRONG));
  EXPECT_EQ(marks(), 2);
  w.answer("r");
  EXPECT_EQ(marks(), 2) << "a right answer leaves the misses as they were";
}

}  // namespace
}  // namespace kaiwa::game::testing
