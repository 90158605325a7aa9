#pragma once
// The place of the remote tuning values on "System/RemoteSettingsCode". Nothing is received
// or stored yet; the component exists so the scene is complete.

#include "engine/core/component.h"

namespace kaiwa::game {

class RemoteSettingsCode : public kaiwa::Component {
 public:
  static constexpr std::string_view kPath = "System/RemoteSettingsCode";
};

}  // namespace kaiwa::game
