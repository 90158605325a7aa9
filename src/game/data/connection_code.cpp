#include "game/data/connection_code.h"

#include "engine/core/settings.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/data/data_code_component.h"
#include "game/data/data_file.h"

namespace kaiwa::game {

std::string ConnectionCode::API_OUT_DATA() const {
  return world().settings().getString("data_url");
}

Routine ConnectionCode::connectionDataTable() {
  connection_status = CONNECTION_START;
  FetchHandle request = world().fetch().get(API_OUT_DATA());
  co_await startWWWTimeout(&request, kTimeoutSeconds);
  DataCode* data = findDataCode(world());
  if (!data) world().log().write("data file not loaded: no DataCode in the scene");
  bool ok = data && storeResponse(request, *data);
  connection_status = ok ? CONNECTION_SUCCESS : CONNECTION_ERROR;
  request.release();  // the received text goes with it; a transfer still running is cancelled
}

Routine ConnectionCode::startWWWTimeout(const FetchHandle* request, float timeout) {
  const double start = world().clock().time;
  bool watched = false;
  for (;;) {
    if (request->isDone()) {
      // Only a request that finished while being watched is reported.
      if (watched) world().log().write("www isDone");
      break;
    }
    connection_progress = request->progress();
    if (world().clock().time - start >= static_cast<double>(timeout)) {
      world().log().write("www Timeout");
      break;
    }
    watched = true;
    co_await nextFrame();
  }
  co_await nextFrame();
}

bool ConnectionCode::storeResponse(const FetchHandle& request, DataCode& data) {
  // Why the load failed goes to the debug log in one line for the maker to find; the player
  // sees only the loading scene's error popup.
  auto fail = [&](const std::string& reason) {
    world().log().warn("data file not loaded: " + reason);
    return false;
  };
  if (!request.isDone())
    return fail("no response within " + std::to_string(static_cast<int>(kTimeoutSeconds)) +
                " seconds");
  if (!request.error().empty()) return fail("the request failed: " + request.error());
  try {
    LoadResult result = loadDataFile(request.body(), data);
    return result.ok || fail(result.error);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

}  // namespace kaiwa::game
