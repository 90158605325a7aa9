#pragma once
// Reaching the parts of a cloned screen or panel by child path ("anim/base/text"). The
// templates are content, so a missing part is a content fault: it is logged with the full path
// and the operation goes on without it.

#include <string>
#include <string_view>

namespace kaiwa {
class GameObject;
}

namespace kaiwa::game {

// The child at `path` below `root`, or null (logged). A null root is passed over silently:
// the missing clone was reported when it failed to appear.
kaiwa::GameObject* childAt(kaiwa::GameObject* root, std::string_view path);
void setChildActive(kaiwa::GameObject* root, std::string_view path, bool active);
void setChildText(kaiwa::GameObject* root, std::string_view path, const std::string& text);
void setChildFill(kaiwa::GameObject* root, std::string_view path, float amount);
void setChildLocalY(kaiwa::GameObject* root, std::string_view path, float y);
void setActive(kaiwa::GameObject* object, bool active);

}  // namespace kaiwa::game
