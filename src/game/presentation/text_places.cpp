#include "game/presentation/text_places.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/field_reader.h"
#include "engine/core/json.h"
#include "engine/render/drawables.h"

namespace kaiwa::game {

namespace {

const Json* componentOf(const Json& object, std::string_view type) {
  for (const Json& c : object["components"].items())
    if (c["type"].asString() == type) return &c;
  return nullptr;
}

// The first component of `type` anywhere in the tree, depth first.
const Json* findComponent(const Json& object, std::string_view type) {
  if (const Json* c = componentOf(object, type)) return c;
  // A scene holds its trees under "roots"; a template is one tree.
  for (const Json& root : object["roots"].items())
    if (const Json* found = findComponent(root, type)) return found;
  for (const Json& child : object["children"].items())
    if (const Json* found = findComponent(child, type)) return found;
  return nullptr;
}

Vec2 scaleOf(const Json& object) {
  const Json& s = object["scale"];
  if (!s.isArray() || s.size() < 2) return {1.0f, 1.0f};
  return {static_cast<float>(s[0].asNumber(1.0)), static_cast<float>(s[1].asNumber(1.0))};
}

// The object at `path` below `root` ("anim/base/text"; "" is the root itself) and the product
// of the scales from the root down to it.
const Json* objectAt(const Json& root, std::string_view path, Vec2& scale) {
  const Json* at = &root;
  scale = scaleOf(root);
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Json* next = nullptr;
    for (const Json& child : (*at)["children"].items())
      if (child["name"].asString() == name) next = &child;
    if (!next) return nullptr;
    at = next;
    const Vec2 s = scaleOf(*at);
    scale = {scale.x * s.x, scale.y * s.y};
  }
  return at;
}

struct Place {
  const char* file;  // below Resources/Prefabs
  const char* path;
  bool on_canvas;  // under the play canvas rather than straight in the world
};

constexpr Place kPlaces[] = {
    {"prefabLeftUIText", "", true},
    {"prefabRightUIText", "", true},
    {"prefabAnswerSelectBase", "anim/base/cells/text0", false},
    {"prefabHintBase", "anim/base/hint_text", false},
};

}  // namespace

TextPlacesResult TextPlaces::read(const std::string& resources, Vec2 window) {
  const std::string scene_file = resources + "/Scenes/Main.json";
  JsonResult scene = parseJsonFile(scene_file);
  if (!scene.ok()) return {std::nullopt, scene_file + ": " + scene.error};
  const Json* camera = findComponent(scene.value, "Camera");
  const Json* aspect = findComponent(scene.value, "FixAspectFor3DCamera");
  if (!camera || !aspect) return {std::nullopt, scene_file + ": no camera with a fixed aspect"};
  const float ortho = static_cast<float>((*camera)["orthographic_size"].asNumber(0.0));
  const float x_aspect = static_cast<float>((*aspect)["x_aspect"].asNumber(0.0));
  const float y_aspect = static_cast<float>((*aspect)["y_aspect"].asNumber(0.0));
  if (!(ortho > 0.0f) || !(x_aspect > 0.0f) || !(y_aspect > 0.0f))
    return {std::nullopt, scene_file + ": the camera has no size or aspect"};
  // The picture keeps its aspect inside the window, with bars where the window is wider or
  // taller; the camera shows twice its orthographic size from the picture's top to bottom.
  const float picture_h = std::min(window.y, window.x * y_aspect / x_aspect);
  const float world_px = picture_h / (2.0f * ortho);

  const std::string prefabs = resources + "/Prefabs/";
  JsonResult play = parseJsonFile(prefabs + "prefabPlayBase.json");
  if (!play.ok()) return {std::nullopt, "prefabPlayBase: " + play.error};
  const Json* canvas_fields = findComponent(play.value, "Canvas");
  if (!canvas_fields) return {std::nullopt, "prefabPlayBase: no canvas"};
  Canvas canvas;
  canvas.setFields(FieldReader(*canvas_fields));
  if (!(canvas.design_size.y > 0.0f)) return {std::nullopt, "prefabPlayBase: canvas has no size"};
  const float canvas_px = world_px * canvas.world_height / canvas.design_size.y;

  TextPlaces places;
  for (size_t i = 0; i < std::size(kPlaces); ++i) {
    const Place& p = kPlaces[i];
    JsonResult parsed = parseJsonFile(prefabs + p.file + ".json");
    if (!parsed.ok()) return {std::nullopt, std::string(p.file) + ": " + parsed.error};
    Vec2 scale;
    const Json* object = objectAt(parsed.value, p.path, scale);
    const Json* fields = object ? componentOf(*object, "TextLabel") : nullptr;
    if (!fields)
      return {std::nullopt, std::string(p.file) + ": no text label at \"" + p.path + "\""};
    TextLabel label;
    label.setFields(FieldReader(*fields));
    const float unit = p.on_canvas ? canvas_px : world_px;
    if (!setLabelLayout(places.styles_[i], label, unit * std::abs(scale.x),
                        unit * std::abs(scale.y)))
      return {std::nullopt, std::string(p.file) + ": the label is too small to draw"};
  }
  return {std::move(places), {}};
}

}  // namespace kaiwa::game
