#include "engine/net/content_server.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>

#include "engine/log/log.h"

namespace kaiwa {

ContentServer::ContentServer(Log& log) : log_(log) {}

ContentServer::~ContentServer() { stop(); }

bool ContentServer::start(const std::string& dir, const std::string& address, int port, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "not a folder: " + dir;
    return false;
  }
  server_ = std::make_unique<httplib::Server>();
  // The mount point serves files below `dir` only; httplib refuses paths with "..".
  if (!server_->set_mount_point("/", dir)) {
    error = "cannot serve " + dir;
    return false;
  }
  // httplib's default also sets SO_REUSEPORT, which would let a second server share a port
  // that is in use and split its traffic; a busy port must be an error instead.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_->set_tcp_nodelay(true);  // otherwise each answer on a reused connection waits ~40 ms
  // One request per connection: an idle kept-alive connection would hold stop() up for the
  // whole keep-alive time-out, and a game fetches its data file once.
  server_->set_keep_alive_max_count(1);
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    log_.write("serve: " + req.method + " " + req.path + " " + std::to_string(res.status));
  });
  if (port == 0) {
    port_ = server_->bind_to_any_port(address);
  } else {
    port_ = server_->bind_to_port(address, port) ? port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + address + ":" + std::to_string(port);
    server_.reset();
    port_ = 0;
    return false;
  }
  address_ = address;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // httplib's stop() does nothing until the loop runs, so a stop() right after start() would
  // leave the thread listening for ever; return only once it runs.
  for (int waited_ms = 0; !server_->is_running() && waited_ms < 5000; ++waited_ms)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  log_.write("serve: " + dir + " at " + baseUrl());
  return true;
}

void ContentServer::wait() {
  if (thread_.joinable()) thread_.join();
}

void ContentServer::stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

std::string ContentServer::baseUrl() const {
  std::string host = address_.find(':') != std::string::npos ? "[" + address_ + "]" : address_;
  return "http://" + host + ":" + std::to_string(port_);
}

}  // namespace kaiwa
