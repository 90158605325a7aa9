#pragma once
// Object templates from the resource folder ("Prefabs/prefabFadeBase" is
// <resources>/Prefabs/prefabFadeBase.json), parsed once and cloned into fresh, independent
// trees. A template file describes one object:
//
//   {"name": "prefabFadeBase", "active": true, "position": [0, 0], "scale": [1, 1],
//    "alpha": 1, "layer": "fade", "sorting": 0,
//    "components": [{"type": "Sprite", "size": [10, 10], "color": [0, 0, 0, 1]}],
//    "children": [ ...objects... ]}
//
// The main scene (Scenes/Main.json) is {"roots": [ ...objects... ]}.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace kaiwa {

class Log;

class TemplateLibrary {
 public:
  TemplateLibrary(std::string resource_root, Log& log);

  // The parsed template, or null (and one log line) when it is missing or broken.
  const Json* get(std::string_view name);
  const std::string& root() const { return root_; }
  // Where a resource path such as "Faces/face_00.png" lives on disk.
  std::string resolve(std::string_view resource_path) const;

 private:
  std::string root_;
  Log& log_;
  std::map<std::string, std::optional<Json>, std::less<>> cache_;
};

}  // namespace kaiwa
