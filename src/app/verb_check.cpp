#include <iostream>

#include "app/verbs.h"
#include "game/data/data_checker.h"
#include "game/data/scene_faces.h"
#include "game/presentation/message_fit.h"

namespace kaiwa::app {

int runCheck(const CommonOptions& common, const CheckOptions& options) {
  const std::string scene = common.content_dir + "/Resources/Scenes/Main.json";
  auto faces = game::readFaceList(scene);
  if (!faces) {
    std::cerr << "kaiwa check: no face list (textureFace) in " << scene << "\n";
    return 2;
  }
  // Each side's bubble as its message template lays it out; a template without a box lets
  // any message fit.
  const std::string prefabs = common.content_dir + "/Resources/Prefabs/";
  const auto left = game::readMessageBox(prefabs + "prefabLeftUIText.json");
  const auto right = game::readMessageBox(prefabs + "prefabRightUIText.json");
  game::MessageFitCheck fit = [&](bool on_right, std::string_view mes) {
    const auto& box = on_right ? right : left;
    return box ? game::messageTooLong(*box, mes) : std::nullopt;
  };
  return game::runCheck(options.file, *faces, options.json, std::cout, fit);
}

}  // namespace kaiwa::app
