/*
 * Parses a scene file and searches its object tree depth first, an object's own components before
 * its children, for the first component that holds the face list.
 */
#include "game/data/scene_faces.h"

#include "engine/core/json.h"

namespace kaiwa::game {

namespace {

// True ends the search at every level of the recursion, so `out` receives names from one component
// only, in file order.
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

std::optional<std::vector<std::string>> readFaceList(const std::string& scene_file) {
  JsonResult parsed = parseJsonFile(scene_file);
  if (!parsed.ok()) return std::nullopt;
  std::vector<std::string> faces;
  for (const Json& root : parsed.value["roots"].items())
    if (findFaceList(root, faces)) return faces;
  return std::nullopt;
}

}  // namespace kaiwa::game
