#include <csignal>
#include <ctime>
#include <iostream>

#include "app/verbs.h"
#include "engine/log/log.h"
#include "engine/net/content_server.h"

namespace kaiwa::app {

namespace {
volatile std::sig_atomic_t g_stop = 0;
extern "C" void onStopSignal(int) {
  g_stop = 1;
}
}  // namespace

int runServe(const ServeOptions& options) {
  Log log;
  ContentServer server(log);
  server.setRequestLog(options.verbose);
  if (const Result<> started = server.start(options.dir, options.bind, options.port); !started) {
    std::cerr << "kaiwa serve: " << started.reason() << "\n";
    return 1;
  }
  std::cout << server.baseUrl() << std::endl;
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
  // The server runs on its own thread; this one only waits for a signal to stop it.
  while (!g_stop) {
    struct timespec pause {
      0, 100'000'000
    };
    nanosleep(&pause, nullptr);
  }
  server.stop();
  return 0;
}

}  // namespace kaiwa::app
