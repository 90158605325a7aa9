#pragma once
// Reaching the parts of a cloned screen or panel by child path ("anim/base/text"). The
// templates are content, so a missing part is a content fault: it is logged with the full path
// and the operation goes on without it.
//
//   if (auto* bar = componentAt<UIImage>(panel, "anim/base/Canvas/Image")) bar->fill_amount = t;

#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/object.h"

namespace kaiwa::game {

// The child at `path` below `root`, or null (logged). A null root is passed over silently:
// the missing clone was reported when it failed to appear.
kaiwa::GameObject* childAt(kaiwa::GameObject* root, std::string_view path);

// Logs that `child` lacks a component of `type`.
void reportMissingComponent(const kaiwa::GameObject& child, const std::type_info& type);

// The component of type T on the child at `path` below `root`, or null (logged).
template <class T>
T* componentAt(kaiwa::GameObject* root, std::string_view path) {
  kaiwa::GameObject* child = childAt(root, path);
  if (!child) return nullptr;
  T* component = child->getComponent<T>();
  if (!component) reportMissingComponent(*child, typeid(T));
  return component;
}

// The two that every screen uses, kept because they read as what they do.
void setChildActive(kaiwa::GameObject* root, std::string_view path, bool active);
void setChildText(kaiwa::GameObject* root, std::string_view path, const std::string& text);
void setActive(kaiwa::GameObject* object, bool active);

}  // namespace kaiwa::game
