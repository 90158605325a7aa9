#include <iostream>

#include "app/verbs.h"
#include "engine/core/settings.h"
#include "engine/net/curl_fetcher.h"
#include "game/data/data_checker.h"
#include "game/data/scene_faces.h"
#include "game/presentation/message_fit.h"

namespace kaiwa::app {

int runCheck(const CommonOptions& common, const CheckOptions& options) {
  // The file is read no further than the game would fetch it: the same setting caps both.
  Settings settings;
  if (const Result<> read = settings.loadFile(common.content_dir + "/settings.json"); !read) {
    std::cerr << "kaiwa check: " << read.reason() << "\n";
    return kExitFailure;
  }
  for (const auto& o : common.overrides) {
    if (const Result<> set = settings.applyOverride(o); !set) {
      std::cerr << "kaiwa check: --set: " << set.reason() << "\n";
      return 2;
    }
  }
  // As the game's host reads it: a value that is not a positive count keeps the default.
  const auto fallback = static_cast<long long>(FetchSettings{}.max_body_bytes);
  long long cap = settings.getInt("fetch_max_body_bytes", fallback);
  if (cap <= 0) cap = fallback;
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
  return game::runCheck(options.file, *faces, options.json, static_cast<size_t>(cap), std::cout,
                        fit);
}

}  // namespace kaiwa::app
