#include "engine/net/content_server.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/log/log.h"

namespace kaiwa {

namespace {

namespace fs = std::filesystem;

// Starts a thread for a connection whenever none is idle, up to a bound. httplib's own pool
// has a fixed few threads, so a handful of connections that send nothing hold up every
// request queued behind them for their whole time-out.
class ConnectionPool final : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(size_t max_threads) : max_threads_(max_threads) {}
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> job) override {
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    if (jobs_.size() > idle_ && threads_.size() < max_threads_) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // No thread to be had: the ones running take the job in turn; with none at all,
        // serve it here rather than never.
        if (threads_.empty()) {
          std::function<void()> inline_job = std::move(jobs_.back());
          jobs_.pop_back();
          lock.unlock();
          inline_job();
          return;
        }
      }
    }
    lock.unlock();
    wake_.notify_one();
  }

  void shutdown() override {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      --idle_;
      if (jobs_.empty()) return;  // stopping, and nothing left to serve
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  const size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

std::string contentType(const fs::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".txt") return "text/plain; charset=utf-8";
  if (extension == ".json") return "application/json";
  if (extension == ".html" || extension == ".htm") return "text/html; charset=utf-8";
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

// The file below `root` that a decoded request path names, or empty when there is none: the
// real path, every link resolved, must lie below the real path of the folder and be a
// regular file.
fs::path fileBelow(const std::string& root, const std::string& request_path) {
  if (request_path.empty() || request_path[0] != '/') return {};
  // httplib has decoded the path already, so "%00" arrives as a NUL, which every file call
  // would take for the end of the name.
  if (request_path.find('\0') != std::string::npos) return {};
  std::string relative = request_path.substr(1);
  if (relative.empty() || relative.back() == '/') relative += "index.html";
  std::error_code ec;
  const fs::path real = fs::canonical(fs::path(root) / relative, ec);
  if (ec) return {};
  const std::string& text = real.native();
  if (text.size() <= root.size() || text.compare(0, root.size(), root) != 0 ||
      text[root.size()] != '/') {
    return {};
  }
  if (!fs::is_regular_file(real, ec)) return {};
  return real;
}

// Files are sent in pieces of this size as the connection takes them, so a large file never
// sits whole in memory, once per connection.
constexpr size_t kSendPiece = 64 * 1024;

}  // namespace

std::string escapedRequestPath(std::string_view path) {
  constexpr size_t kMaxShown = 300;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t i = 0; i < path.size() && i < kMaxShown; ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte <= 0x20 || byte >= 0x7f || byte == '%' || byte == '\\') {
      shown += '%';
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    } else {
      shown += char(byte);
    }
  }
  if (path.size() > kMaxShown) shown += "...";
  return shown;
}

ContentServer::ContentServer(Log& log) : log_(log) {}

ContentServer::~ContentServer() {
  stop();
}

Result<> ContentServer::start(const std::string& dir, const std::string& address, int port) {
  std::string error;
  if (port < 0 || port > 65535) {
    error = "port " + std::to_string(port) + " is out of range (0 to 65535)";
    return fail(error);
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = "not a folder: " + dir;
    return fail(error);
  }
  root_ = fs::canonical(dir, ec).native();
  if (ec) {
    error = "cannot serve " + dir + ": " + ec.message();
    return fail(error);
  }
  server_ = std::make_unique<httplib::Server>();
  server_->new_task_queue = [] { return new ConnectionPool(kMaxConnections); };
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    const fs::path file = fileBelow(root_, req.path);
    auto in = std::make_shared<std::ifstream>();
    std::error_code size_error;
    uintmax_t size = 0;
    if (!file.empty()) {
      in->open(file, std::ios::binary);
      size = fs::file_size(file, size_error);
    }
    if (file.empty() || !*in || size_error) {
      res.status = 404;
      res.set_content("Not Found", "text/plain");
      return;
    }
    // A file cut short while it is sent ends the connection early: the client sees fewer
    // bytes than the length it was promised, never other bytes.
    res.set_content_provider(static_cast<size_t>(size), contentType(file),
                             [in](size_t offset, size_t length, httplib::DataSink& sink) {
                               std::vector<char> piece(std::min(length, kSendPiece));
                               in->seekg(static_cast<std::streamoff>(offset));
                               in->read(piece.data(), static_cast<std::streamsize>(piece.size()));
                               const auto got = static_cast<size_t>(in->gcount());
                               return got > 0 && sink.write(piece.data(), got);
                             });
  });
  // httplib's default also sets SO_REUSEPORT, which would let a second server share a port
  // that is in use and split its traffic; a busy port must be an error instead.
  socket_t listener = INVALID_SOCKET;
  server_->set_socket_options([&listener](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listener = sock;
  });
  server_->set_tcp_nodelay(true);  // otherwise each answer on a reused connection waits ~40 ms
  // One request per connection: an idle kept-alive connection would hold stop() up for the
  // whole keep-alive time-out, and a game fetches its data file once.
  server_->set_keep_alive_max_count(1);
  server_->set_keep_alive_timeout(kIdleTimeoutSeconds);
  server_->set_read_timeout(kIdleTimeoutSeconds, 0);
  server_->set_write_timeout(kIdleTimeoutSeconds * 5, 0);
  server_->set_payload_max_length(64 * 1024);
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    log_.write("serve: " + req.method + " " + escapedRequestPath(req.path) + " " +
               std::to_string(res.status));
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
    return fail(error);
  }
  // httplib listens with a backlog of 5: a burst of connections overflows it and every later
  // one, a real request among them, waits a second for the SYN to be sent again. Listening
  // again on a listening socket only sets a new backlog.
  if (listener != INVALID_SOCKET) ::listen(listener, SOMAXCONN);
  address_ = address;
  listen_returned_ = false;
  try {
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      listen_returned_ = true;
    });
  } catch (const std::system_error& e) {
    error = std::string("cannot start the server thread: ") + e.what();
    server_.reset();
    port_ = 0;
    return fail(error);
  }
  // httplib's stop() does nothing until the loop runs, so a stop() right after start() would
  // leave the thread listening for ever; return only once it runs, and report a loop that
  // ended or never began.
  for (int waited_ms = 0; !server_->is_running() && !listen_returned_ && waited_ms < 5000;
       ++waited_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!server_->is_running() || listen_returned_) {
    error = "the listener on " + baseUrl() + " did not come up";
    stop();
    port_ = 0;
    return fail(error);
  }
  log_.write("serve: " + dir + " at " + baseUrl());
  return success();
}

void ContentServer::wait() {
  if (thread_.joinable()) thread_.join();
}

void ContentServer::stop() {
  if (server_) {
    // The loop may still be about to start: stop() only works on a running one.
    while (thread_.joinable() && !server_->is_running() && !listen_returned_)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
  }
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

std::string ContentServer::baseUrl() const {
  std::string host = address_.find(':') != std::string::npos ? "[" + address_ + "]" : address_;
  return "http://" + host + ":" + std::to_string(port_);
}

}  // namespace kaiwa
