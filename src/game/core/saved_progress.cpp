// Saved progress: the sound setting, the cleared stages, the hint counters and the one-time
// flags, under fixed keys of the preference store. Every save writes all of them and commits
// them as one transaction; a load only buffers its one write, so the save after it commits
// both together.

#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/store/preference_store.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

namespace {

std::string clearKey(size_t stage) {
  return "data_clear[" + std::to_string(stage) + "]";
}
std::string hintCountKey(size_t stage) {
  return "data_hint_count[" + std::to_string(stage) + "]";
}

}  // namespace

void MainProcessCode::loadData() {
  kaiwa::World& w = world();
  kaiwa::PreferenceStore* store = w.hasStore() ? &w.store() : nullptr;
  if (!store) w.log().write("=== NO STORE: progress is not kept ===");
  if (store && store->getInt("check") != 0) {
    w.log().write("=== CONTINUE DATA ===");
    data_volume = store->getFloat("data_volume");
    data_is_review = store->getInt("data_is_review");
    data_hint_look_count = store->getInt("data_hint_look_count");
    data_send_cpe = store->getInt("data_send_cpe");
    for (size_t i = 0; i < data_clear.size(); ++i) {
      data_clear[i] = store->getInt(clearKey(i));
      data_hint_count[i] = store->getInt(hintCountKey(i));
    }
    return;
  }
  w.log().write("=== RESET DATA ===");
  if (store) store->setInt("check", 1);
  data_volume = 1.0f;
  data_is_review = 0;
  data_hint_look_count = 0;
  data_send_cpe = 0;
  data_clear.fill(0);
  data_hint_count.fill(0);
}

bool MainProcessCode::saveData() {
  kaiwa::World& w = world();
  w.log().write("=== SAVE DATA ===");
  if (!w.hasStore()) return false;
  kaiwa::PreferenceStore& store = w.store();
  store.setInt("check", 1);
  store.setFloat("data_volume", data_volume);
  store.setInt("data_is_review", data_is_review);
  store.setInt("data_hint_look_count", data_hint_look_count);
  store.setInt("data_send_cpe", data_send_cpe);
  for (size_t i = 0; i < data_clear.size(); ++i) {
    store.setInt(clearKey(i), data_clear[i]);
    store.setInt(hintCountKey(i), data_hint_count[i]);
  }
  // The store keeps a refused save buffered for the next one and logs why.
  if (!store.save()) w.log().write("=== SAVE DATA not committed ===");
  return false;
}

void MainProcessCode::setSubParams(int32_t index, int32_t param) {
  if (index < 0 || index >= kSubParamCount) return;
  sub_params[static_cast<size_t>(index)] = param;
}

int32_t MainProcessCode::getSubParams(int32_t index) const {
  if (index < 0 || index >= kSubParamCount) return 0;
  return sub_params[static_cast<size_t>(index)];
}

void MainProcessCode::resetSubParams() {
  sub_params.fill(0);
}

}  // namespace kaiwa::game
