// The mixer on SDL's dummy audio driver (it plays in real time into nothing): each source on
// a channel of its own, play and stop by the source's counters, loop, volume, clips shared
// (the music streamed) and reclaimed, an ended clip reported back, a broken clip silent; the
// silent run without any device; and, on SDL's disk driver, what the device is handed.

#include "engine/sdl/audio_mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <utility>

#include "support/test_world.h"

namespace kaiwa::sdl {
namespace {

using kaiwa::testing::TestWorld;

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    SDL_setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      SDL_setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class AudioMixerTest : public ::testing::Test {
 protected:
  AudioMixerTest() : env_("SDL_AUDIODRIVER", "dummy") {
    tw.log().setCapture(true);
    GameObject& system = tw.world().createRoot("System");
    bgm = &system.createChild("AudioBGM").addComponent<AudioSource>();
    bgm->setClip("Sounds/bgm_0.wav");
    bgm->setLoop(true);
    for (int i = 0; i < 4; ++i) {
      AudioSource& s =
          system.createChild("AudioSE" + std::to_string(i)).addComponent<AudioSource>();
      s.setClip("Sounds/se_click.wav");
      se.push_back(&s);
    }
    mixer.emplace(kResources, tw.log());
  }
  void SetUp() override {
    if (!mixer->waitUntilReady()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  }
  void TearDown() override { mixer.reset(); }
  void frame() {
    tw.run().frame();
    mixer->sync(tw.world());
  }
  size_t playingChannels() {
    size_t n = 0;
    for (size_t i = 0; i < mixer->channels(); ++i) n += mixer->playing(i) ? 1 : 0;
    return n;
  }

  ScopedEnv env_;
  TestWorld tw;
  AudioSource* bgm = nullptr;
  std::vector<AudioSource*> se;
  std::optional<AudioMixer> mixer;
};

TEST_F(AudioMixerTest, EachSourcePlaysAndStopsOnAChannelOfItsOwn) {
  EXPECT_TRUE(tw.log().contains("audio: mixing 22050 Hz mono on dummy"))
      << "the open device's line names the mix and the driver";
  frame();
  EXPECT_EQ(mixer->channels(), 5u);
  EXPECT_EQ(playingChannels(), 0u);
  bgm->play();
  se[2]->play();
  se[3]->play();
  frame();
  EXPECT_TRUE(mixer->playing(0));
  EXPECT_TRUE(mixer->playing(3));
  EXPECT_EQ(playingChannels(), 3u);
  EXPECT_EQ(mixer->clips(), 2u) << "the four effects share one clip";
  EXPECT_EQ(mixer->heldClips(), 1u) << "the music is not held whole";
  EXPECT_EQ(mixer->streams(), 1u) << "the music is read from its file";
  bgm->stop();
  frame();
  EXPECT_FALSE(mixer->playing(0));
  EXPECT_EQ(mixer->streams(), 0u) << "a halted stream is closed";
}

TEST_F(AudioMixerTest, VolumeFollowsTheSource) {
  bgm->setVolume(0.5f);
  se[0]->setVolume(0.0f);
  frame();
  EXPECT_EQ(mixer->volume(0), ChannelMix::kMaxVolume / 2);
  EXPECT_EQ(mixer->volume(1), 0);
  bgm->setVolume(1.0f);
  frame();
  EXPECT_EQ(mixer->volume(0), ChannelMix::kMaxVolume);
}

TEST_F(AudioMixerTest, WhatASourceEndedTheFrameWithDecides) {
  bgm->play();
  bgm->stop();
  se[0]->stop();
  se[0]->play();
  frame();
  EXPECT_FALSE(mixer->playing(0));
  EXPECT_TRUE(mixer->playing(1));
}

TEST_F(AudioMixerTest, AShortClipThatEndedIsReportedToItsSourceAndALoopGoesOn) {
  bgm->play();
  se[0]->play();
  frame();
  // The click lasts 60 ms; the dummy driver plays in real time.
  for (int i = 0; i < 200 && se[0]->isPlaying(); ++i) {
    SDL_Delay(10);
    mixer->sync(tw.world());
  }
  EXPECT_FALSE(se[0]->isPlaying());
  EXPECT_TRUE(bgm->isPlaying());
  EXPECT_TRUE(mixer->playing(0));
  EXPECT_FALSE(mixer->playing(1));
}

TEST_F(AudioMixerTest, ASourceOnAHiddenObjectIsSilent) {
  bgm->play();
  frame();
  bgm->object().setActive(false);
  frame();
  EXPECT_FALSE(mixer->playing(0));
  EXPECT_EQ(mixer->streams(), 0u);
}

TEST_F(AudioMixerTest, ADestroyedLoopingSourceFallsSilentAndItsChannelServesANewSource) {
  bgm->play();
  frame();
  ASSERT_TRUE(mixer->playing(0));
  tw.world().destroy(bgm->object());
  frame();
  EXPECT_FALSE(mixer->playing(0)) << "a dead source's loop must not sound on";
  // A new source (whatever address it gets) starts on a fresh channel record, silent.
  AudioSource& fresh =
      tw.world().find("System")->createChild("AudioBGM").addComponent<AudioSource>();
  fresh.setClip("Sounds/bgm_0.wav");
  frame();
  EXPECT_EQ(playingChannels(), 0u);
  fresh.play();
  frame();
  EXPECT_EQ(playingChannels(), 1u);
  EXPECT_EQ(mixer->channels(), 5u) << "the freed channel is used again";
}

TEST_F(AudioMixerTest, ClipsNoSourceNamesAreReclaimedUnlessStillSounding) {
  bgm->play();
  se[0]->play();
  frame();
  ASSERT_EQ(mixer->clips(), 2u);
  for (int i = 0; i < 200 && se[0]->isPlaying(); ++i) {
    SDL_Delay(10);
    mixer->sync(tw.world());
  }
  bgm->setClip("Sounds/se_send.wav");  // the music sounds on until it is played again
  for (AudioSource* s : se) s->setClip("Sounds/se_receive.wav");
  mixer->reclaim(tw.world());
  EXPECT_EQ(mixer->clips(), 1u) << "the music stays while it sounds; the click goes once ended";
  EXPECT_TRUE(mixer->playing(0));
  bgm->play();
  frame();
  mixer->reclaim(tw.world());
  EXPECT_EQ(mixer->clips(), 1u) << "only what the sources name now";
  EXPECT_EQ(mixer->streams(), 0u);
}

TEST_F(AudioMixerTest, AMissingClipIsLoggedOnceAndPlaysNothing) {
  se[3]->setClip("Sounds/none.wav");
  for (int i = 0; i < 3; ++i) {
    se[3]->play();
    frame();
  }
  EXPECT_FALSE(mixer->playing(4));
  EXPECT_EQ(tw.log().count("audio: cannot load Sounds/none.wav"), 1u);
}

// Files that are not sound, or not whole, under a clip's name: one line each, silence for that
// source, and the others play on.
TEST(AudioMixerClips, ABrokenWavIsOneLineAndSilenceForItsSource) {
  ScopedEnv env("SDL_AUDIODRIVER", "dummy");
  const std::filesystem::path root = ::testing::TempDir() + "/kaiwa-broken-sounds";
  std::filesystem::create_directories(root / "Sounds");
  std::filesystem::copy_file(kResources + "/Sounds/se_click.wav", root / "Sounds/good.wav",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(root / "Sounds/text.wav") << "not a sound at all";
  std::ofstream(root / "Sounds/empty.wav");
  {
    // A long clip whose header promises more than the file holds: streamed as far as it goes.
    std::ifstream music(kResources + "/Sounds/bgm_0.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(music)), {});
    std::ofstream(root / "Sounds/cut.wav", std::ios::binary) << bytes.substr(0, 400000);
  }
  std::filesystem::create_directories(root / "Sounds/folder.wav");
  TestWorld tw;
  tw.log().setCapture(true);
  GameObject& system = tw.world().createRoot("System");
  std::vector<AudioSource*> sources;
  for (const char* clip : {"Sounds/good.wav", "Sounds/text.wav", "Sounds/empty.wav",
                           "Sounds/folder.wav", "Sounds/cut.wav"}) {
    AudioSource& s = system.createChild(clip).addComponent<AudioSource>();
    s.setClip(clip);
    sources.push_back(&s);
  }
  AudioMixer mixer(root.string(), tw.log());
  if (!mixer.waitUntilReady()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  for (int i = 0; i < 2; ++i) {
    for (AudioSource* s : sources) s->play();
    tw.run().frame();
    mixer.sync(tw.world());
  }
  EXPECT_TRUE(mixer.playing(0));
  for (const char* clip : {"Sounds/text.wav", "Sounds/empty.wav", "Sounds/folder.wav"})
    EXPECT_EQ(tw.log().count(std::string("audio: cannot load ") + clip + ": "), 1u) << clip;
  for (size_t i : {1u, 2u, 3u}) EXPECT_FALSE(mixer.playing(i)) << i;
  EXPECT_TRUE(mixer.playing(4)) << "the cut music plays what it has";
  EXPECT_EQ(mixer.streams(), 1u);
  std::filesystem::remove_all(root);
}

// The device opens on a thread of its own, at once or (a window's) when asked to; what the game
// asked for before it opened is what it hears once it has: the music starts, a pause holds, an
// effect stopped meanwhile stays silent.
TEST(AudioMixerOpening, WhatWasAskedBeforeTheDeviceOpenedTakesEffectWhenItHas) {
  ScopedEnv env("SDL_AUDIODRIVER", "dummy");
  for (const auto& [paused, later] : {std::pair{false, false}, std::pair{true, false},
                                      std::pair{false, true}, std::pair{true, true}}) {
    SCOPED_TRACE(std::string(paused ? "paused meanwhile" : "running") +
                 (later ? ", opened when asked" : ", held back"));
    TestWorld tw;
    GameObject& system = tw.world().createRoot("System");
    AudioSource& bgm = system.createChild("AudioBGM").addComponent<AudioSource>();
    bgm.setClip("Sounds/bgm_0.wav");
    bgm.setLoop(true);
    AudioSource& se = system.createChild("AudioSE").addComponent<AudioSource>();
    se.setClip("Sounds/se_click.wav");
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::promise<void> opening;
    std::future<void> opened = opening.get_future();
    AudioMixer mixer(kResources, tw.log(),
                     later ? AudioMixer::Device::Later : AudioMixer::Device::Open,
                     [gate, &opening] {
                       opening.set_value();
                       gate.wait();
                     });

    bgm.play();
    se.play();
    se.stop();
    tw.run().frame();
    mixer.setPaused(paused);
    mixer.sync(tw.world());
    EXPECT_FALSE(mixer.available()) << "the device is held back";
    EXPECT_EQ(mixer.channels(), 0u);
    if (later) {
      // A thread started too early would have reached the device by now.
      EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
          << "nothing opens before it is asked to";
      mixer.startOpening();
    }

    release.set_value();
    if (!mixer.waitUntilReady()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    tw.run().frame();
    mixer.sync(tw.world());
    ASSERT_EQ(mixer.channels(), 2u);
    EXPECT_TRUE(mixer.playing(0)) << "the music asked for at start-up";
    EXPECT_FALSE(mixer.playing(1)) << "the effect was stopped before the device opened";
    EXPECT_EQ(mixer.paused(), paused);
  }
}

// Whatever SDL's audio driver, a device that cannot open, or sound turned off: one line.
TEST(AudioMixerWithoutDevice, RunsSilentAfterOneLogLine) {
  // SDL's disk driver starts, then fails to open a device writing into a missing folder.
  const std::string nowhere = ::testing::TempDir() + "/no-such-folder/audio.raw";
  ScopedEnv disk_file("SDL_DISKAUDIOFILE", nowhere.c_str());
  struct Case {
    const char* what;
    const char* driver;
    AudioMixer::Device device;
  };
  for (const Case& c : {Case{"no such driver", "no-such-driver", AudioMixer::Device::Open},
                        Case{"a device that does not open", "disk", AudioMixer::Device::Open},
                        Case{"sound off", "dummy", AudioMixer::Device::None}}) {
    SCOPED_TRACE(c.what);
    ScopedEnv env("SDL_AUDIODRIVER", c.driver);
    TestWorld tw;
    AudioSource& s = tw.world().createRoot("a").addComponent<AudioSource>();
    s.setClip("Sounds/se_click.wav");
    AudioMixer mixer(kResources, tw.log(), c.device);
    EXPECT_FALSE(mixer.waitUntilReady());
    s.play();
    tw.run().frame();
    mixer.sync(tw.world());
    mixer.setPaused(true);
    mixer.reclaim(tw.world());
    EXPECT_EQ(tw.log().count("audio:"), 1u);
    EXPECT_TRUE(tw.log().contains("runs silent"));
    EXPECT_TRUE(s.isPlaying()) << "the source keeps what the game asked for";
    EXPECT_FALSE(mixer.playing(0));
    EXPECT_EQ(mixer.channels(), 0u);
  }
}

// SDL's disk driver writes what the device is handed to a file, in real time: the music as its
// file has it, then a click at half volume summed onto it.
TEST(AudioMixerOutput, TheDeviceIsHandedTheMusicAndTheEffectsOnIt) {
  const std::string out = ::testing::TempDir() + "/kaiwa-mixer-output.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", out.c_str());
  auto samplesOf = [](const std::string& path) {
    SDL_AudioSpec file_format;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    std::vector<int16_t> v;
    if (!SDL_LoadWAV(path.c_str(), &file_format, &data, &bytes)) return v;
    v.assign(reinterpret_cast<int16_t*>(data), reinterpret_cast<int16_t*>(data) + bytes / 2);
    SDL_FreeWAV(data);
    return v;
  };
  const std::vector<int16_t> music = samplesOf(kResources + "/Sounds/bgm_0.wav");
  const std::vector<int16_t> click = samplesOf(kResources + "/Sounds/se_click.wav");
  ASSERT_FALSE(music.empty());
  ASSERT_FALSE(click.empty());
  {
    TestWorld tw;
    GameObject& system = tw.world().createRoot("System");
    AudioSource& bgm = system.createChild("AudioBGM").addComponent<AudioSource>();
    bgm.setClip("Sounds/bgm_0.wav");
    bgm.setLoop(true);
    AudioSource& se = system.createChild("AudioSE0").addComponent<AudioSource>();
    se.setClip("Sounds/se_click.wav");
    se.setVolume(0.5f);
    AudioMixer mixer(kResources, tw.log());
    if (!mixer.waitUntilReady()) GTEST_SKIP() << "SDL has no disk audio driver here";
    bgm.play();
    const auto start = std::chrono::steady_clock::now();
    for (bool clicked = false;
         std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700);) {
      if (!clicked && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300)) {
        se.play();
        clicked = true;
      }
      tw.run().frame();
      mixer.sync(tw.world());
      SDL_Delay(10);
    }
  }
  std::ifstream in(out, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::remove(out.c_str());
  std::vector<int16_t> heard(bytes.size() / 2);
  std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
  ASSERT_GT(heard.size(), 22050u * 4 / 10) << "about 0.7 s were written";
  // Silence until the first buffer after the play, then the music from its first sample.
  size_t first_heard = 0, first_music = 0;
  while (first_heard < heard.size() && heard[first_heard] == 0) ++first_heard;
  while (first_music < music.size() && music[first_music] == 0) ++first_music;
  ASSERT_GE(first_heard, first_music);
  const size_t begin = first_heard - first_music;
  size_t same = 0;
  while (begin + same < heard.size() && heard[begin + same] == music[same]) ++same;
  EXPECT_GT(same, 22050u / 10) << "the music's own samples, from its first";
  // Near where they part the click begins (its first samples may be too quiet to show): from
  // there it is the music plus half the click, to within the sum's rounding.
  auto worstFrom = [&](size_t at) {
    int worst = 0;
    for (size_t i = 0; i < click.size(); ++i) {
      const int want = std::clamp(music[at - begin + i] + click[i] / 2, -32768, 32767);
      worst = std::max(worst, std::abs(heard[at + i] - want));
    }
    return worst;
  };
  const size_t parted = begin + same;
  ASSERT_LT(parted + click.size(), heard.size()) << "the click was heard whole";
  size_t at = parted;
  for (size_t a = parted > 300 ? parted - 300 : begin; a <= parted; ++a)
    if (worstFrom(a) < worstFrom(at)) at = a;
  EXPECT_LE(worstFrom(at), 1) << "the sum of the two";
  for (size_t i = click.size(); at + i < heard.size(); ++i)
    ASSERT_EQ(heard[at + i], music[at - begin + i]) << "the music alone again";
}

TEST(GeneratedSounds, AreSmallMono16BitFilesAndTheMusicLoopsWithoutAJump) {
  struct Case {
    const char* path;
    double min_seconds, max_seconds;
  };
  for (const Case& c :
       {Case{"Sounds/bgm_0.wav", 60.0, 90.0}, Case{"Sounds/se_click.wav", 0.02, 0.3},
        Case{"Sounds/se_receive.wav", 0.05, 0.5}, Case{"Sounds/se_send.wav", 0.05, 0.5},
        Case{"Sounds/se_right.wav", 0.3, 1.5}, Case{"Sounds/se_wrong.wav", 0.2, 1.0},
        Case{"Sounds/se_clear.wav", 0.5, 3.0}}) {
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    ASSERT_NE(SDL_LoadWAV((kResources + "/" + c.path).c_str(), &format, &data, &bytes), nullptr)
        << SDL_GetError();
    EXPECT_EQ(format.freq, 22050);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.format, AUDIO_S16LSB);
    const double seconds = bytes / 2.0 / format.freq;
    EXPECT_GE(seconds, c.min_seconds) << c.path;
    EXPECT_LE(seconds, c.max_seconds) << c.path;
    const auto* s = reinterpret_cast<const Sint16*>(data);
    const size_t n = bytes / 2;
    int largest_step = 0;
    for (size_t i = 1; i < n; ++i) largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
    // Played in a loop, the last sample leads into the first like any two neighbours.
    EXPECT_LE(std::abs(s[n - 1] - s[0]), largest_step) << c.path;
    SDL_FreeWAV(data);
  }
}

}  // namespace
}  // namespace kaiwa::sdl
