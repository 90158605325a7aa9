#include "game/register_components.h"

#include "engine/core/registry.h"
#include "game/data/connection_code.h"
#include "game/data/data_code_component.h"
#include "game/data/remote_settings_code.h"

namespace kaiwa::game {

void registerGameComponents(ComponentRegistry& r) {
  r.add<DataCodeComponent>("DataCode");
  r.add<ConnectionCode>("ConnectionCode");
  r.add<RemoteSettingsCode>("RemoteSettingsCode");
}

}  // namespace kaiwa::game
