/*
 * Sets up a complete game for a test: a preference store, settings and a scripted data reply are
 * prepared first, then handed by pointer to a TestWorld that loads the main scene. Construction
 * runs no frame; start() runs the first one and settle() waits out a scene change. The accessors
 * look their component up in the world on each call, so they need the scene to be loaded.
 */
#include "game/support/game_world.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/file_io.h"
#include "engine/core/object.h"
#include "game/core/main_process_code.h"
#include "game/data/data_code_component.h"
#include "game/input/input_code.h"
#include "game/register_components.h"
#include "game/sound/sound_code.h"

namespace kaiwa::game::testing {

std::string contentResources() {
  return std::string(KAIWA_SOURCE_DIR) + "/content/Resources";
}

// A file that can't be read gives an empty body, which is then kept for the rest of the process.
const std::string& shippedDataFile() {
  static const std::string body =
      kaiwa::readFile(std::string(KAIWA_SOURCE_DIR) + "/content/server/Velmar/php/dataJson.txt")
          .value_or("");
  return body;
}

// tw_ is declared last in the class, so it is destroyed first, while the store, settings and
// fetcher it points to are still alive.
GameWorld::GameWorld(GameWorldOptions options) : store_(store_log_) {
  settings_.set("data_url", kDataUrl);
  // The timeline as its rules fix it: a message is complete when shown. Tests of the typing
  // bubble and the pop-in switch the motion on.
  settings_.set("reduced_motion", "true");
  fetch_.script("/Velmar/php/dataJson.txt", kaiwa::ScriptedFetcher::Result::ok(shippedDataFile()));
  // The store logs to a log of its own because it is opened before the world, and the world's log,
  // exist.
  store_log_.setEcho(false);
  store_log_.setCapture(true);
  kaiwa::PreferenceStore::OpenResult opened = store_.open(options.store_path);
  EXPECT_TRUE(opened == kaiwa::PreferenceStore::OpenResult::Opened ||
              opened == kaiwa::PreferenceStore::OpenResult::Created);
  kaiwa::testing::TestWorldOptions tw_options;
  tw_options.resource_root = contentResources();
  tw_options.store = &store_;
  tw_options.fetch = &fetch_;
  tw_options.settings = &settings_;
  tw_options.edit_services = options.edit_services;
  tw_ = std::make_unique<kaiwa::testing::TestWorld>(tw_options);
  // The game's component types must be registered before the scene that uses them is loaded.
  registerGameComponents(tw_->registry());
  if (options.load_scene) {
    EXPECT_TRUE(world().loadScene("Scenes/Main"));
  }
}

MainProcessCode& GameWorld::main() {
  auto* m = world().findComponent<MainProcessCode>(MainProcessCode::kPath);
  EXPECT_NE(m, nullptr);
  return *m;
}

InputCode& GameWorld::input() {
  auto* i = world().findComponent<InputCode>("System/InputCode");
  EXPECT_NE(i, nullptr);
  return *i;
}

SoundCode& GameWorld::sound() {
  auto* s = world().findComponent<SoundCode>(SoundCode::kPath);
  EXPECT_NE(s, nullptr);
  return *s;
}

DataCode& GameWorld::data() {
  return main().data();
}

kaiwa::AudioSource& GameWorld::channel(const std::string& name) {
  auto* a = world().findComponent<kaiwa::AudioSource>("System/" + name);
  EXPECT_NE(a, nullptr);
  return *a;
}

void GameWorld::start() {
  run().frame();
  EXPECT_EQ(main().main_state, MainProcessCode::STATE_RESOURCE);
}

bool GameWorld::settle(int max_frames) {
  return run().until([this] { return main().change_state == 0; }, max_frames);
}

void GameWorld::putCode(int32_t code) {
  input().input_status[0] = code;
}

bool GameWorld::tap(const std::string& path) {
  return run().tapObject(path);
}

}  // namespace kaiwa::game::testing
