#pragma once
// The loading scene: starts the data download, waits for its outcome, and then fades to the
// title, or shows the error popup whose close button quits.

#include "engine/core/handle.h"
#include "game/core/scene_controller.h"

namespace kaiwa::game {

class ConnectionCode;

class ResourceCode : public SceneController {
 public:
  static constexpr std::string_view kPath = "System/ResourceCode";

  // The loading scene's step while the error popup shows.
  static constexpr int32_t kErrorStep = 3;

  void onStart() override;
  void init() override;
  void destroy() override;
  void process() override;
  // The loading screen afresh with its error popup up, whatever scene ran before: the way
  // out after a failure the game cannot go on from.
  void showErrorScreen();

  kaiwa::Handle<ConnectionCode> connectionCode;
  kaiwa::Handle<kaiwa::GameObject> objectResourceBase;

 private:
  ConnectionCode* connection();
  // The error popup, whose close button quits.
  void showError();
};

}  // namespace kaiwa::game
