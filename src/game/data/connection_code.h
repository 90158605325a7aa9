#pragma once
// The data download of the loading scene, as far as the rest of the game sees it: a status
// code and the routine that fetches and parses the data file. This version keeps the tables
// the game was built with: its routine reports success one frame after it starts, so the
// loading scene carries on to the title. The real download replaces the routine's body.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace kaiwa::game {

class ConnectionCode : public kaiwa::Component {
 public:
  static constexpr std::string_view kPath = "System/ConnectionCode";
  static constexpr int32_t CONNECTION_NULL = 0;
  static constexpr int32_t CONNECTION_START = 1000;
  static constexpr int32_t CONNECTION_SUCCESS = 2000;
  static constexpr int32_t CONNECTION_ERROR = 3000;

  // Runs as a step routine of the caller (the loading scene); sets connection_status.
  kaiwa::Routine connectionDataTable();
  void connectionNull() { connection_status = CONNECTION_NULL; }

  int32_t connection_status = CONNECTION_NULL;
};

}  // namespace kaiwa::game
