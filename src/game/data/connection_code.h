#pragma once
// "System/ConnectionCode": fetches the data file once per run, watches the request with a
// 20-second time-out on the game clock, parses it and stores every value in the content store.
// The loading scene starts the load as a routine of its own and polls `connection_status`.

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/net/fetch.h"

namespace kaiwa::game {

class DataCode;

class ConnectionCode : public Component {
 public:
  static constexpr std::string_view kPath = "System/ConnectionCode";
  static constexpr bool USE_SERVER = true;
  static constexpr int CONNECTION_NULL = 0;
  static constexpr int CONNECTION_START = 1000;
  static constexpr int CONNECTION_SUCCESS = 2000;
  static constexpr int CONNECTION_ERROR = 3000;
  static constexpr float kTimeoutSeconds = 20.0f;

  // The data file's URL: the "data_url" setting.
  std::string API_OUT_DATA() const;

  // The load, run to its end by whoever starts it.
  Routine connectionDataTable();
  // Publishes the request's progress each frame until it is done or `timeout` game seconds
  // have passed; the request itself is not stopped.
  Routine startWWWTimeout(const FetchHandle* request, float timeout);
  void connectionNull() { connection_status = CONNECTION_NULL; }
  float connectionProgress() const { return connection_progress; }
  void resetConnectionProgress() { connection_progress = 0.0f; }

  int connection_status = CONNECTION_NULL;
  float connection_progress = 0.0f;

 private:
  // Steps 5 to 11 of the load: any failure gives false and one log line saying why.
  bool storeResponse(const FetchHandle& request, DataCode& data);
};

}  // namespace kaiwa::game
