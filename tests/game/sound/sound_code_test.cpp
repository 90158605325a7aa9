// The sound player on the real main scene's five channels.

#include "game/sound/sound_code.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "game/core/main_process_code.h"
#include "game/input/input_codes.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using testing::GameWorld;

// Each test builds its own world and runs its first frame, so play counts, se_count and clips
// start afresh in each.
class Sound : public ::testing::Test {
 protected:
  Sound() { g.start(); }
  std::vector<unsigned> effectPlays() {
    std::vector<unsigned> plays;
    for (const char* c : {"AudioSE0", "AudioSE1", "AudioSE2", "AudioSE3"})
      plays.push_back(g.channel(c).playCount());
    return plays;
  }
  GameWorld g;
};

// playCount only rises, so the vectors are running totals per channel. The uncounted call falls
// between counted ones to show that it goes to AudioSE3 without taking a turn in the rotation.
TEST_F(Sound, CountedEffectsRotateOverThreeChannelsAndUncountedOnesUseTheFourth) {
  SoundCode& s = g.sound();
  s.playSE(0, true);
  EXPECT_EQ(effectPlays(), (std::vector<unsigned>{1, 0, 0, 0}));
  s.playSE(0, true);
  s.playSE(0, false);
  EXPECT_EQ(effectPlays(), (std::vector<unsigned>{1, 1, 0, 1}));
  s.playSE(0, true);
  s.playSE(0, true);
  EXPECT_EQ(effectPlays(), (std::vector<unsigned>{2, 1, 1, 1}))
      << "the fourth counted effect restarts channel 0";
  // Four counted calls went to channels 0, 1, 2 and 0 again, so the next index is 1; the uncounted
  // call did not move it.
  EXPECT_EQ(s.se_count, 1);
  EXPECT_EQ(g.channel("AudioSE0").clip(), "Sounds/se_click.wav");
  EXPECT_FALSE(g.channel("AudioSE0").loop());
}

TEST_F(Sound, EveryClipOfTheListsIsTakenAndAnEmptySlotPlaysNothing) {
  SoundCode& s = g.sound();
  EXPECT_EQ(s.audioClipBgm[0], "Sounds/bgm_0.wav");
  EXPECT_EQ(s.audioClipSe[SoundCode::SE_CLICK], "Sounds/se_click.wav");
  // Played uncounted so that each one lands on AudioSE3 and a single channel can be read back.
  for (int32_t n : {SoundCode::SE_RECEIVE, SoundCode::SE_SEND, SoundCode::SE_RIGHT,
                    SoundCode::SE_WRONG, SoundCode::SE_CLEAR}) {
    s.playSE(n, false);
    EXPECT_NE(g.channel("AudioSE3").clip(), "") << "effect " << n << " has a clip";
  }
  // AudioSE3 still holds the last effect's clip here, so the empty name shows that the call
  // replaced it.
  s.playSE(20, false);
  EXPECT_EQ(g.channel("AudioSE3").clip(), "") << "an empty slot plays nothing";
  // Counted on purpose: if 32 were accepted, se_count would leave 0, which the uncounted calls
  // above never touched.
  s.playSE(32, true);
  s.playBGM(-1, true);
  EXPECT_EQ(s.se_count, 0) << "an effect number outside the table is refused";
  EXPECT_EQ(s.checkBGM(), -1);
}

TEST_F(Sound, VolumesGoToMusicAndToAllFourEffectChannels) {
  SoundCode& s = g.sound();
  s.setBGMVolume(0.0f);
  EXPECT_EQ(g.channel("AudioBGM").volume(), 0.0f);
  EXPECT_EQ(g.channel("AudioSE2").volume(), 1.0f);
  s.setSEVolume(0.0f);
  for (const char* c : {"AudioSE0", "AudioSE1", "AudioSE2", "AudioSE3"})
    EXPECT_EQ(g.channel(c).volume(), 0.0f) << c;
  s.setBGMPitch(1.5f);
  EXPECT_EQ(g.channel("AudioBGM").pitch(), 1.5f);
}

TEST_F(Sound, TheFirstSceneAfterLoadingStartsTheMusicAndLaterScenesKeepIt) {
  SoundCode& s = g.sound();
  EXPECT_EQ(s.checkBGM(), -1) << "the loading scene starts no music";
  ASSERT_TRUE(
      g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 200));
  EXPECT_EQ(s.checkBGM(), 0);
  kaiwa::AudioSource& music = g.channel("AudioBGM");
  EXPECT_EQ(music.playCount(), 1u);
  EXPECT_TRUE(music.loop());
  EXPECT_EQ(music.clip(), "Sounds/bgm_0.wav");
  // The frame lets the game act on the code before settle() starts watching change_state, which
  // may still read 0 until a change is asked for.
  g.putCode(INPUT_BUTTON_START);
  g.run().frame();
  ASSERT_TRUE(g.settle());
  EXPECT_EQ(g.main().main_state, MainProcessCode::STATE_STAGE);
  EXPECT_EQ(music.playCount(), 1u) << "entering the stage select does not restart the music";
  s.stopBGM();
  EXPECT_EQ(s.checkBGM(), -1);
  EXPECT_FALSE(music.isPlaying());
}

}  // namespace
}  // namespace kaiwa::game
