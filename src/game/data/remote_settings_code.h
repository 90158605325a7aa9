#pragma once
// "System/RemoteSettingsCode": on every delivery of the remote settings service, reads twenty
// tuning values (ten for iOS, ten for Android) and marks the delivery as read. The values are
// only stored; the pacing in use comes from the data file.

#include "engine/core/component.h"

namespace kaiwa::game {

class RemoteSettingsCode : public Component {
 public:
  static constexpr int kUpdateFinished = 12345;

  void onStart() override;
  void HandleRemoteUpdate();

  int _iOSTrapCenterCount = 0, _iOSTrapCenterCountRand = 0, _iOSTrapRefleshCount = 0;
  float _iOSTrapTime = 0.0f;
  int _iOSInterstitialCount = 0, _iOSReviewToHint = 0, _iOSReviewToHintCount = 0,
      _iOSReviewMoveCount = 0, _iOSOsusume = 0, _iOSRetention = 0;
  int _AndroidTrapCenterCount = 0, _AndroidTrapCenterCountRand = 0, _AndroidTrapRefleshCount = 0;
  float _AndroidTrapTime = 0.0f;
  int _AndroidInterstitialCount = 0, _AndroidReviewToHint = 0, _AndroidReviewToHintCount = 0,
      _AndroidReviewMoveCount = 0, _AndroidOsusume = 0, _AndroidRetention = 0;
  int updateFinish = 0;
};

}  // namespace kaiwa::game
