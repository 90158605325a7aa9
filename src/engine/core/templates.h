#pragma once
// Object templates from the resource folder ("Prefabs/prefabFadeBase" is
// <resources>/Prefabs/prefabFadeBase.json), read once and cloned into fresh, independent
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
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace kaiwa {

class Log;

class TemplateLibrary {
 public:
  // Templates whose file is at most this large stay parsed: the chat's rows are cloned for
  // every message. Larger ones (scenes, panels, opened now and then) are kept as their text
  // and parsed again for each use, well under a millisecond, which keeps their parsed trees,
  // several times the size of the text, out of memory.
  static constexpr size_t kKeptParsedBytes = 2048;

  TemplateLibrary(std::string resource_root, Log& log);

  // The parsed template, or null (and one log line, the first time) when it is missing or
  // broken. The caller holds it as long as it needs it.
  std::shared_ptr<const Json> get(std::string_view name);
  const std::string& root() const { return root_; }
  // Where a resource path such as "Faces/face_00.png" lives on disk.
  std::string resolve(std::string_view resource_path) const;

 private:
  struct Entry {
    std::shared_ptr<const Json> parsed;  // small templates
    std::string text;                    // large ones, parsed for each use
    bool usable = false;
  };
  // Reads and parses the template, and hands out the tree for this first use.
  Entry load(std::string_view name, std::shared_ptr<const Json>& tree);

  std::string root_;
  Log& log_;
  std::map<std::string, Entry, std::less<>> cache_;
};

}  // namespace kaiwa
