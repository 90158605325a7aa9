#include <iostream>

#include "app/verbs.h"
#include "game/data/data_checker.h"
#include "game/data/scene_faces.h"

namespace kaiwa::app {

int runCheck(const CommonOptions& common, const CheckOptions& options) {
  const std::string scene = common.content_dir + "/Resources/Scenes/Main.json";
  auto faces = game::readFaceList(scene);
  if (!faces) {
    std::cerr << "kaiwa check: no face list (textureFace) in " << scene << "\n";
    return 2;
  }
  return game::runCheck(options.file, *faces, options.json, std::cout);
}

}  // namespace kaiwa::app
