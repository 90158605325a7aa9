#include "game/data/connection_code.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace kaiwa::game {

kaiwa::Routine ConnectionCode::connectionDataTable() {
  connection_status = CONNECTION_START;
  world().log().write("connection: no download yet; the built-in tables stay");
  co_await kaiwa::nextFrame();
  connection_status = CONNECTION_SUCCESS;
}

}  // namespace kaiwa::game
