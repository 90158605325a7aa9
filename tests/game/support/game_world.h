#pragma once
// A headless world playing the real main scene from content/Resources, with a preference
// store of its own (in memory unless a file is given) and recording services. Tests reach the
// controllers directly and inject pointer input through the runner.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/settings.h"
#include "engine/log/log.h"
#include "engine/net/scripted_fetcher.h"
#include "engine/store/preference_store.h"
#include "support/test_world.h"

namespace kaiwa {
class AudioSource;
}

namespace kaiwa::game {

class DataCode;
class InputCode;
class MainProcessCode;
class SoundCode;

namespace testing {

std::string contentResources();

// The shipped data file, read once per test process.
const std::string& shippedDataFile();

struct GameWorldOptions {
  std::string store_path = ":memory:";
  bool load_scene = true;
  std::function<void(kaiwa::Services&)> edit_services = {};
};

// The data file's address in game worlds; the scripted fetch answers it with the shipped file
// one frame after the request.
inline constexpr const char* kDataUrl = "http://content.test/Velmar/php/dataJson.txt";

class GameWorld {
 public:
  explicit GameWorld(GameWorldOptions options = {});

  kaiwa::World& world() { return tw_->world(); }
  kaiwa::HeadlessRunner& run() { return tw_->run(); }
  kaiwa::Log& log() { return tw_->log(); }
  kaiwa::RecordingServices& services() { return tw_->services(); }
  kaiwa::PreferenceStore& store() { return store_; }
  kaiwa::ScriptedFetcher& fetch() { return fetch_; }
  // The world reads these on use, so a test may set one at any time.
  kaiwa::Settings& settings() { return settings_; }
  kaiwa::testing::TestWorld& testWorld() { return *tw_; }

  MainProcessCode& main();
  InputCode& input();
  SoundCode& sound();
  DataCode& data();
  kaiwa::AudioSource& channel(const std::string& name);  // "AudioBGM", "AudioSE0", ...

  // Runs until the first late tick has entered the loading scene.
  void start();
  // Runs frames until no scene change is pending; false after `max_frames`.
  [[nodiscard]] bool settle(int max_frames = 120);
  // Puts `code` into slot 0 as a release over a button would.
  void putCode(int32_t code);
  // Taps the live object at `path` and runs the two frames of the tap.
  [[nodiscard]] bool tap(const std::string& path);

 private:
  kaiwa::Log store_log_;
  kaiwa::PreferenceStore store_;
  kaiwa::Settings settings_;
  kaiwa::ScriptedFetcher fetch_;
  std::unique_ptr<kaiwa::testing::TestWorld> tw_;
};

}  // namespace testing
}  // namespace kaiwa::game
