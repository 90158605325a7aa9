#pragma once
// Serves one folder read-only over HTTP: the maker's content server in a box. `kaiwa serve`
// runs it in the foreground; `kaiwa play` without a data URL starts one inside the process on
// a free loopback port. It listens on loopback unless told otherwise and answers GET and HEAD
// only, with regular files whose real path lies below its folder: a symbolic link that leads
// out of the folder, a path with a NUL, a directory or a device is "404 Not Found".
//
// It is pointed at by whoever runs it and reached by whatever can connect, so no connection
// can hold it up: every socket is non-blocking and served by a few event loops (one per CPU
// it may run on, up to four), never by a thread of its own. A connection must send a whole
// request head within the idle time-out of falling quiet, and one whose answer makes no
// progress for the write time-out (a client that does not read) is closed. Connections stay
// open for further requests; files go out with sendfile, so no file is ever held in memory.
// Answers carry an ETag and Last-Modified, and a conditional GET of an unchanged file is
// "304 Not Modified". Request paths are logged escaped, one line per request, when asked.
// stop() closes every connection at once: nothing in flight is waited for.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/result.h"

namespace kaiwa {

class Log;

class ContentServer {
 public:
  // Connections open at once; more wait in the listen queue.
  static constexpr int kMaxConnections = 4096;
  // How long a connection may go without sending a whole request head before it is closed.
  static constexpr int kIdleTimeoutSeconds = 2;
  // How long an answer may make no progress (the client reads nothing) before it is dropped.
  static constexpr int kWriteTimeoutSeconds = 5;
  // Requests one connection may make before it is closed.
  static constexpr int kMaxRequestsPerConnection = 1000;

  explicit ContentServer(Log& log);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Whether each request is logged ("serve: GET /path 200"); on unless turned off before
  // start(). Failures to accept or send are logged either way.
  void setRequestLog(bool on) { log_requests_ = on; }

  // Starts serving `dir` on `address` (a numeric IPv4 or IPv6 address):`port` (port 0: any
  // free port) on threads of its own. Fails, saying why, when the folder, the port or the
  // address cannot be used ("cannot listen on ADDRESS:PORT: <the system's reason>"), or a
  // thread could not start.
  Result<> start(const std::string& dir, const std::string& address, int port);
  // Blocks until stop() is called from elsewhere (a signal handler's thread, say).
  void wait();
  void stop();

  int port() const { return port_; }
  bool running() const { return !threads_.empty(); }
  // "http://127.0.0.1:PORT"
  std::string baseUrl() const;

 private:
  struct Loop;

  Log& log_;
  bool log_requests_ = true;
  std::unique_ptr<Loop> loop_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stopped_ = true;
  std::string address_;
  int port_ = 0;
};

// A request path as one printable line: control characters, spaces, '%', '\' and bytes
// beyond ASCII become %XX, and a long path is cut short.
std::string escapedRequestPath(std::string_view path);

}  // namespace kaiwa
