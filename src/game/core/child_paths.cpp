#include "game/core/child_paths.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/drawables.h"

namespace kaiwa::game {

namespace {

// "kaiwa::TextLabel" rather than the mangled name.
std::string readableName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

kaiwa::GameObject* childAt(kaiwa::GameObject* root, std::string_view path) {
  if (!root) return nullptr;
  kaiwa::GameObject* child = root->find(path);
  if (!child && root->world()) {
    root->world()->log().write("content: '" + root->path() + "' has no child '" +
                               std::string(path) + "'");
  }
  return child;
}

void reportMissingComponent(const kaiwa::GameObject& child, const std::type_info& type) {
  if (child.world())
    child.world()->log().write("content: '" + child.path() + "' has no " + readableName(type));
}

void setChildActive(kaiwa::GameObject* root, std::string_view path, bool active) {
  if (kaiwa::GameObject* child = childAt(root, path)) child->setActive(active);
}

void setChildText(kaiwa::GameObject* root, std::string_view path, const std::string& text) {
  if (auto* label = componentAt<kaiwa::TextLabel>(root, path)) label->text = text;
}

void setActive(kaiwa::GameObject* object, bool active) {
  if (object) object->setActive(active);
}

}  // namespace kaiwa::game
