#include <iostream>

#include "app/verbs.h"
#include "engine/core/json.h"
#include "game/data/data_checker.h"

namespace kaiwa::app {

namespace {

// The face pictures the game ships: `textureFace` of the main scene's MainProcessCode.
bool findFaceList(const Json& object, std::vector<std::string>& out) {
  for (const Json& c : object["components"].items()) {
    if (c["type"].asString() == "MainProcessCode" && c["textureFace"].isArray()) {
      for (const Json& f : c["textureFace"].items()) out.push_back(f.asString());
      return true;
    }
  }
  for (const Json& child : object["children"].items())
    if (findFaceList(child, out)) return true;
  return false;
}

}  // namespace

int runCheck(const CommonOptions& common, const CheckOptions& options) {
  const std::string scene = common.content_dir + "/Resources/Scenes/Main.json";
  JsonResult parsed = parseJsonFile(scene);
  std::vector<std::string> faces;
  bool found = false;
  if (parsed.ok())
    for (const Json& root : parsed.value["roots"].items())
      if ((found = findFaceList(root, faces))) break;
  if (!found) {
    std::cerr << "kaiwa check: no face list (textureFace) in " << scene << "\n";
    return 2;
  }
  return game::runCheck(options.file, faces, options.json, std::cout);
}

}  // namespace kaiwa::app
