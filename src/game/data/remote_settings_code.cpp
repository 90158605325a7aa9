/*
 * Subscribes to the remote settings service at start and, on a delivery, copies its values into
 * the component's fields through a table of keys, targets and defaults. Both methods fetch the
 * service from the world anew and return without effect when there is none.
 */
#include "game/data/remote_settings_code.h"

#include "engine/core/world.h"

namespace kaiwa::game {

void RemoteSettingsCode::onStart() {
  RemoteSettings* service = world().services().remote_settings;
  if (!service) return;
  // The callback keeps a handle instead of `this` and resolves it at delivery, so a delivery that
  // finds the component gone is ignored.
  Handle<RemoteSettingsCode> self = handle<RemoteSettingsCode>();
  service->onDelivered([self] {
    if (RemoteSettingsCode* code = self.get()) code->HandleRemoteUpdate();
  });
}

void RemoteSettingsCode::HandleRemoteUpdate() {
  RemoteSettings* s = world().services().remote_settings;
  if (!s) return;
  // One row per tuning value: iOS first, then Android, in the same order.
  struct Row {
    const char* key;
    // Each row sets exactly one of the two pointers; the other must be null, because the loop
    // picks the getter by testing int_value alone.
    int* int_value;
    float* float_value;
    int int_default;
    float float_default;
  };
  const Row rows[] = {
      {"iOSTrapCenterCount", &_iOSTrapCenterCount, nullptr, 7, 0},
      {"iOSTrapCenterCountRand", &_iOSTrapCenterCountRand, nullptr, 2, 0},
      {"iOSTrapRefleshCount", &_iOSTrapRefleshCount, nullptr, 3, 0},
      {"iOSTrapTime", nullptr, &_iOSTrapTime, 0, 0.5f},
      {"iOSInterstitialCount", &_iOSInterstitialCount, nullptr, 30, 0},
      {"iOSReviewToHint", &_iOSReviewToHint, nullptr, 0, 0},
      {"iOSReviewToHintCount", &_iOSReviewToHintCount, nullptr, 0, 0},
      {"iOSReviewMoveCount", &_iOSReviewMoveCount, nullptr, 999, 0},
      {"iOSOsusume", &_iOSOsusume, nullptr, 0, 0},
      {"iOSRetention", &_iOSRetention, nullptr, 0, 0},
      {"AndroidTrapCenterCount", &_AndroidTrapCenterCount, nullptr, 7, 0},
      {"AndroidTrapCenterCountRand", &_AndroidTrapCenterCountRand, nullptr, 2, 0},
      {"AndroidTrapRefleshCount", &_AndroidTrapRefleshCount, nullptr, 3, 0},
      {"AndroidTrapTime", nullptr, &_AndroidTrapTime, 0, 0.5f},
      {"AndroidInterstitialCount", &_AndroidInterstitialCount, nullptr, 30, 0},
      {"AndroidReviewToHint", &_AndroidReviewToHint, nullptr, 0, 0},
      {"AndroidReviewToHintCount", &_AndroidReviewToHintCount, nullptr, 0, 0},
      {"AndroidReviewMoveCount", &_AndroidReviewMoveCount, nullptr, 999, 0},
      {"AndroidOsusume", &_AndroidOsusume, nullptr, 0, 0},
      {"AndroidRetention", &_AndroidRetention, nullptr, 0, 0},
  };
  for (const Row& r : rows) {
    // For example, iOSTrapTime has a null int_value, so it is read with getFloat and default 0.5,
    // and its int_default is ignored.
    if (r.int_value)
      *r.int_value = s->getInt(r.key, r.int_default);
    else
      *r.float_value = s->getFloat(r.key, r.float_default);
  }
  // Set last, once the fields above hold this delivery's values; the early return leaves it
  // unchanged.
  updateFinish = kUpdateFinished;
}

}  // namespace kaiwa::game
