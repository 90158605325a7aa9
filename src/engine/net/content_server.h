#pragma once
// Serves one folder read-only over HTTP: the maker's content server in a box. `kaiwa serve`
// runs it in the foreground; `kaiwa play` without a data URL starts one inside the process on
// a free loopback port. It listens on loopback unless told otherwise and answers GET and HEAD
// only, with regular files whose real path lies below its folder: a symbolic link that leads
// out of the folder, a path with a NUL, a directory or a device is "404 Not Found".
//
// It is pointed at by whoever runs it and reached by whatever can connect, so a connection
// that sends nothing is dropped after a short time-out, every connection is served by a
// thread of its own up to a bound (so idle ones cannot make a real request wait behind them),
// and request paths are logged escaped, one line per request whatever they hold. Files go out
// in pieces as the connection takes them, so no file is ever held whole in memory.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

#include "engine/core/result.h"

namespace kaiwa {

class Log;

class ContentServer {
 public:
  // Connections served at once; more wait for a free thread.
  static constexpr int kMaxConnections = 256;
  // How long a connection may send nothing before it is closed.
  static constexpr int kIdleTimeoutSeconds = 2;

  explicit ContentServer(Log& log);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Starts serving `dir` on `address`:`port` (port 0: any free port) on a thread of its own.
  // Fails, saying why, when the folder, the port or the address cannot be used, or the listener
  // did not come up.
  Result<> start(const std::string& dir, const std::string& address, int port);
  // Blocks until stop() is called from elsewhere (a signal handler's thread, say).
  void wait();
  void stop();

  int port() const { return port_; }
  bool running() const { return thread_.joinable(); }
  // "http://127.0.0.1:PORT"
  std::string baseUrl() const;

 private:
  Log& log_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listen_returned_ = false;
  std::string root_;  // the real path of the served folder
  std::string address_;
  int port_ = 0;
};

// A request path as one printable line: control characters, spaces, '%', '\' and bytes
// beyond ASCII become %XX, and a long path is cut short.
std::string escapedRequestPath(std::string_view path);

}  // namespace kaiwa
