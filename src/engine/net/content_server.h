#pragma once
// Serves one folder read-only over HTTP: the maker's content server in a box. `kaiwa serve`
// runs it in the foreground; `kaiwa play` without a data URL starts one inside the process on
// a free loopback port. It listens on loopback unless told otherwise, serves only files below
// its folder, and answers GET and HEAD only.

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace kaiwa {

class Log;

class ContentServer {
 public:
  explicit ContentServer(Log& log);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Starts serving `dir` on `address`:`port` (port 0: any free port) on a thread of its own.
  // False with an error text when the folder or the address cannot be used.
  bool start(const std::string& dir, const std::string& address, int port, std::string& error);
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
  std::string address_;
  int port_ = 0;
};

}  // namespace kaiwa
