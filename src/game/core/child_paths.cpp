#include "game/core/child_paths.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/drawables.h"

namespace kaiwa::game {

kaiwa::GameObject* childAt(kaiwa::GameObject* root, std::string_view path) {
  if (!root) return nullptr;
  kaiwa::GameObject* child = root->find(path);
  if (!child && root->world()) {
    root->world()->log().write("content: '" + root->path() + "' has no child '" +
                               std::string(path) + "'");
  }
  return child;
}

void setChildActive(kaiwa::GameObject* root, std::string_view path, bool active) {
  if (kaiwa::GameObject* child = childAt(root, path)) child->setActive(active);
}

void setChildText(kaiwa::GameObject* root, std::string_view path, const std::string& text) {
  kaiwa::GameObject* child = childAt(root, path);
  if (!child) return;
  if (auto* label = child->getComponent<TextLabel>()) {
    label->text = text;
  } else if (root->world()) {
    root->world()->log().write("content: '" + child->path() + "' has no text label");
  }
}

void setChildFill(kaiwa::GameObject* root, std::string_view path, float amount) {
  kaiwa::GameObject* child = childAt(root, path);
  if (!child) return;
  if (auto* image = child->getComponent<UIImage>()) {
    image->fill_amount = amount;
  } else if (root->world()) {
    root->world()->log().write("content: '" + child->path() + "' has no fill image");
  }
}

void setChildLocalY(kaiwa::GameObject* root, std::string_view path, float y) {
  kaiwa::GameObject* child = childAt(root, path);
  if (!child) return;
  kaiwa::Vec2 p = child->localPosition();
  child->setLocalPosition({p.x, y});
}

void setActive(kaiwa::GameObject* object, bool active) {
  if (object) object->setActive(active);
}

}  // namespace kaiwa::game
