// The mixer on SDL's dummy audio driver (it plays in real time into nothing): each source on
// a channel of its own, play and stop by the source's counters, loop, volume, clips shared,
// an ended clip reported back; the silent run without any device, which never loads
// SDL2_mixer; and a mixer library that is missing or is not SDL2_mixer.

#include "engine/sdl/audio_mixer.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <utility>

#include "support/test_world.h"

namespace kaiwa::sdl {
namespace {

using kaiwa::testing::TestWorld;

const std::string kResources = std::string(KAIWA_SOURCE_DIR) + "/content/Resources";

// Whether SDL2_mixer is mapped into this process, without loading it.
bool mixerLoaded() {
  void* handle = dlopen(MixerLibrary::kFile, RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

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
    library = mixer->library();
  }
  void TearDown() override { mixer.reset(); }
  void frame() {
    tw.run().frame();
    mixer->sync(tw.world());
  }
  const MixerLibrary& mix() const { return *library; }

  ScopedEnv env_;
  TestWorld tw;
  AudioSource* bgm = nullptr;
  std::vector<AudioSource*> se;
  std::optional<AudioMixer> mixer;
  const MixerLibrary* library = nullptr;  // once the device is open
};

TEST_F(AudioMixerTest, EachSourcePlaysAndStopsOnAChannelOfItsOwn) {
  EXPECT_TRUE(tw.log().contains("audio: SDL2_mixer ")) << "the open device's line names the mixer";
  frame();
  EXPECT_EQ(mixer->channels(), 5u);
  EXPECT_EQ(mix().Mix_Playing(-1), 0);
  bgm->play();
  se[2]->play();
  frame();
  EXPECT_EQ(mix().Mix_Playing(0), 1);
  EXPECT_EQ(mix().Mix_Playing(3), 1);
  EXPECT_EQ(mix().Mix_Playing(-1), 2);
  bgm->stop();
  frame();
  EXPECT_EQ(mix().Mix_Playing(0), 0);
  EXPECT_EQ(mixer->clips(), 2u) << "the four effects share one clip";
}

TEST_F(AudioMixerTest, VolumeFollowsTheSource) {
  bgm->setVolume(0.5f);
  se[0]->setVolume(0.0f);
  frame();
  EXPECT_EQ(mix().Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(mix().Mix_Volume(1, -1), 0);
  bgm->setVolume(1.0f);
  frame();
  EXPECT_EQ(mix().Mix_Volume(0, -1), MIX_MAX_VOLUME);
}

TEST_F(AudioMixerTest, WhatASourceEndedTheFrameWithDecides) {
  bgm->play();
  bgm->stop();
  se[0]->stop();
  se[0]->play();
  frame();
  EXPECT_EQ(mix().Mix_Playing(0), 0);
  EXPECT_EQ(mix().Mix_Playing(1), 1);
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
  EXPECT_EQ(mix().Mix_Playing(0), 1);
}

TEST_F(AudioMixerTest, ASourceOnAHiddenObjectIsSilent) {
  bgm->play();
  frame();
  bgm->object().setActive(false);
  frame();
  EXPECT_EQ(mix().Mix_Playing(0), 0);
}

TEST_F(AudioMixerTest, ADestroyedLoopingSourceFallsSilentAndItsChannelServesANewSource) {
  bgm->play();
  frame();
  ASSERT_EQ(mix().Mix_Playing(0), 1);
  tw.world().destroy(bgm->object());
  frame();
  EXPECT_EQ(mix().Mix_Playing(0), 0) << "a dead source's loop must not sound on";
  // A new source (whatever address it gets) starts on a fresh channel record, silent.
  AudioSource& fresh =
      tw.world().find("System")->createChild("AudioBGM").addComponent<AudioSource>();
  fresh.setClip("Sounds/bgm_0.wav");
  frame();
  EXPECT_EQ(mix().Mix_Playing(-1), 0);
  fresh.play();
  frame();
  EXPECT_EQ(mix().Mix_Playing(-1), 1);
  EXPECT_EQ(mixer->channels(), 5u) << "the freed channel is used again";
}

TEST_F(AudioMixerTest, AMissingClipIsLoggedOnceAndPlaysNothing) {
  se[3]->setClip("Sounds/none.wav");
  for (int i = 0; i < 3; ++i) {
    se[3]->play();
    frame();
  }
  EXPECT_EQ(mix().Mix_Playing(4), 0);
  EXPECT_EQ(tw.log().count("audio: cannot load Sounds/none.wav"), 1u);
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
    const MixerLibrary& mix = *mixer.library();
    EXPECT_EQ(mix.Mix_Playing(0), 1) << "the music asked for at start-up";
    EXPECT_EQ(mix.Mix_Playing(1), 0) << "the effect was stopped before the device opened";
    EXPECT_EQ(mix.Mix_Paused(0), paused ? 1 : 0);
  }
}

// Whatever SDL's audio driver, a device that cannot open, or sound turned off: one line, and
// SDL2_mixer stays unloaded (checked when no earlier test in this process loaded it).
TEST(AudioMixerWithoutDevice, RunsSilentAfterOneLogLineAndNeverLoadsTheMixer) {
  const bool loaded_before = mixerLoaded();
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
    EXPECT_EQ(mixer.library(), nullptr);

    if (!loaded_before) {
      EXPECT_FALSE(mixerLoaded()) << "SDL2_mixer was loaded without a device";
    }
  }
}

// A device that opens, but no SDL2_mixer to drive it: a file that is not there, or a library
// without the mixer's functions. The game runs silent after one line naming what is missing.
TEST(AudioMixerLibrary, AMissingOrForeignLibraryRunsSilentAfterOneLineNamingIt) {
  ScopedEnv env("SDL_AUDIODRIVER", "dummy");
  struct Case {
    const char* file;
    const char* line;
  };
  for (const Case& c :
       {Case{"libkaiwa-no-such-mixer.so.0",
             "audio: no SDL2_mixer (libkaiwa-no-such-mixer.so.0: cannot open shared object file"},
        Case{"libSDL2-2.0.so.0",
             "audio: no SDL2_mixer (libSDL2-2.0.so.0 has no Mix_Linked_Version)"}}) {
    SCOPED_TRACE(c.file);
    TestWorld tw;
    AudioSource& s = tw.world().createRoot("a").addComponent<AudioSource>();
    s.setClip("Sounds/se_click.wav");
    s.setLoop(true);
    AudioMixer mixer(kResources, tw.log(), AudioMixer::Device::Open, {}, c.file);
    EXPECT_FALSE(mixer.waitUntilReady());
    if (tw.log().contains("no audio device")) GTEST_SKIP() << "SDL has no dummy audio driver here";
    s.play();
    for (int i = 0; i < 3; ++i) {
      tw.run().frame();
      mixer.sync(tw.world());
    }
    mixer.setPaused(true);
    mixer.setPaused(false);
    mixer.reclaim(tw.world());
    ASSERT_EQ(tw.log().count("audio:"), 1u);
    EXPECT_TRUE(tw.log().contains(c.line)) << tw.log().lines().back();
    EXPECT_TRUE(tw.log().contains("; the game runs silent"));
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(mixer.channels(), 0u);
  }
}

TEST(AudioMixerLibrary, TheInstalledOneIsLoadedOnceAndIsTheOneTheBuildWasMadeFor) {
  const Result<const MixerLibrary*> mix = MixerLibrary::open(MixerLibrary::kFile);
  ASSERT_TRUE(mix) << mix.reason();
  const Result<const MixerLibrary*> again = MixerLibrary::open(MixerLibrary::kFile);
  ASSERT_TRUE(again) << again.reason();
  EXPECT_EQ(*again, *mix);
  const SDL_version* v = (*mix)->Mix_Linked_Version();
  EXPECT_EQ(v->major, SDL_MIXER_MAJOR_VERSION) << "the same SDL2_mixer the build was made for";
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
