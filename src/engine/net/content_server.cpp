#include "engine/net/content_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "engine/log/log.h"
#include "engine/net/http_message.h"

namespace kaiwa {

namespace {

namespace fs = std::filesystem;

// A request head longer than this is refused: nothing the server answers needs one.
constexpr size_t kMaxHeadBytes = 16 * 1024;
// Bodies up to this size go out with their head in one send; larger ones by sendfile.
constexpr uint64_t kInlineBodyBytes = 16 * 1024;
// One sendfile call at most, so one connection cannot keep a loop to itself.
constexpr size_t kSendPiece = 1 << 20;
constexpr int kSweepMilliseconds = 100;
// With no connection open and the listener armed there is nothing to sweep: a loop then sleeps
// until an event (a connection, the stop) or this long, so an idle server costs no wake-ups to
// speak of beside a game.
constexpr int kIdleWaitMilliseconds = 5000;

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string contentType(std::string_view path) {
  const std::string extension = fs::path(path).extension().string();
  if (extension == ".txt") return "text/plain; charset=utf-8";
  if (extension == ".json") return "application/json";
  if (extension == ".html" || extension == ".htm") return "text/html; charset=utf-8";
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  return "application/octet-stream";
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Error";
  }
}

// The Date header's text, made once a second per thread.
const std::string& dateNow() {
  thread_local std::time_t made_at = 0;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != made_at) {
    made_at = now;
    text = http::formatDate(now);
  }
  return text;
}

std::string hex(uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

// Opens the regular file below `root` (a real path) that a decoded request path names; -1
// when there is none. The kernel resolves the path once, as it opens; the real path of what
// it opened, every link followed, must then lie below the folder, so a link swapped in
// between a check and the open cannot lead out.
int openBelow(const std::string& root, const std::string& request_path, struct stat& info) {
  if (request_path.empty() || request_path[0] != '/') return -1;
  // A NUL would end the name early for every file call.
  if (request_path.find('\0') != std::string::npos) return -1;
  std::string path = root + request_path;
  if (path.back() == '/') path += "index.html";
  // Non-blocking, so that a FIFO someone left in the folder cannot hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  char real[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t length = ::readlink(link.c_str(), real, sizeof real);
  std::string opened;
  if (length > 0 && static_cast<size_t>(length) < sizeof real) {
    opened.assign(real, static_cast<size_t>(length));
  } else {
    std::error_code ec;  // no /proc: resolve the name itself
    opened = fs::canonical(path, ec).native();
  }
  if (opened.size() <= root.size() || opened.compare(0, root.size(), root) != 0 ||
      opened[root.size()] != '/') {
    ::close(fd);
    return -1;
  }
  return fd;
}

int loopCount() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int available = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  return std::clamp(available, 1, 4);
}

}  // namespace

struct Connection {
  int fd = -1;
  std::string in;   // received, not yet answered
  std::string out;  // the answer's head (and a small body) still to send
  size_t out_sent = 0;
  int file = -1;  // a body going out by sendfile
  off_t file_offset = 0;
  uint64_t file_left = 0;
  bool close_after = false;
  bool shut = false;  // the sweeper has shut it down; it closes on its next event
  int requests = 0;
  std::atomic<int64_t> deadline_ms{0};

  bool sending() const { return out_sent < out.size() || file_left > 0; }
};

struct ContentServer::Loop {
  enum class Want { Read, Write, Close };

  Loop(Log& log_in, bool log_requests_in) : log(log_in), log_requests(log_requests_in) {}
  ~Loop() {
    for (auto& [fd, connection] : connections) closeFiles(*connection);
    for (int fd : {listener, wake, epoll})
      if (fd >= 0) ::close(fd);
  }

  void run();
  void acceptAll();
  void handle(Connection& connection);
  Want drive(Connection& connection);
  Want sendSome(Connection& connection);
  void answer(Connection& connection, size_t head_end);
  void respond(Connection& connection, int status, std::string_view method, std::string headers,
               std::string body);
  void finish(Connection& connection);
  void sweep();
  void armListener();
  // How long this loop may wait for its next event: the sweep period while a connection is open
  // or the listener waits for room. A loop that adds a connection or pauses the listener asks
  // again after it, so some loop always sweeps while there is something to sweep.
  int waitMilliseconds() {
    if (listener_paused) return kSweepMilliseconds;
    const std::lock_guard lock(mutex);
    return connections.empty() ? kIdleWaitMilliseconds : kSweepMilliseconds;
  }

  static void closeFiles(Connection& connection) {
    if (connection.file >= 0) ::close(connection.file);
    ::close(connection.fd);
  }

  Log& log;
  const bool log_requests;
  std::string root;
  int epoll = -1;
  int listener = -1;
  int wake = -1;
  std::atomic<bool> stopping = false;
  std::atomic<bool> listener_paused = false;
  std::atomic<int64_t> next_sweep_ms = 0;
  std::mutex mutex;  // guards `connections` and every close and shutdown of their sockets
  std::unordered_map<int, std::unique_ptr<Connection>> connections;
  // Marks for the listener and the wake-up in epoll's data; connections carry themselves.
  char listener_tag = 0;
  char wake_tag = 0;
};

void ContentServer::Loop::run() {
  // A peer that closes early must cost a failed send, not the process.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  epoll_event events[64];
  while (!stopping) {
    const int count = epoll_wait(epoll, events, 64, waitMilliseconds());
    for (int i = 0; i < count && !stopping; ++i) {
      void* tag = events[i].data.ptr;
      if (tag == &wake_tag) return;
      if (tag == &listener_tag) {
        acceptAll();
      } else {
        handle(*static_cast<Connection*>(tag));
      }
    }
    // One loop sweeps at a time: the one that moves the next sweep on.
    const int64_t now = nowMs();
    int64_t due = next_sweep_ms.load();
    if (now >= due && next_sweep_ms.compare_exchange_strong(due, now + kSweepMilliseconds)) sweep();
  }
}

void ContentServer::Loop::armListener() {
  epoll_event event{};
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.ptr = &listener_tag;
  epoll_ctl(epoll, EPOLL_CTL_MOD, listener, &event);
}

void ContentServer::Loop::acceptAll() {
  for (;;) {
    {
      const std::lock_guard lock(mutex);
      if (connections.size() >= static_cast<size_t>(kMaxConnections)) {
        listener_paused = true;  // the sweeper listens again once some have closed
        return;
      }
    }
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        listener_paused = true;
        log.write(std::string("serve: cannot accept a connection: ") + std::strerror(errno));
        return;
      }
      break;  // EAGAIN: the queue is empty
    }
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->deadline_ms = nowMs() + kIdleTimeoutSeconds * 1000;
    Connection* raw = connection.get();
    {
      const std::lock_guard lock(mutex);
      connections.emplace(fd, std::move(connection));
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.ptr = raw;
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0) finish(*raw);
  }
  armListener();
}

void ContentServer::Loop::handle(Connection& connection) {
  const Want want = drive(connection);
  if (want == Want::Close) {
    finish(connection);
    return;
  }
  epoll_event event{};
  event.events = (want == Want::Read ? EPOLLIN : EPOLLOUT) | EPOLLONESHOT | EPOLLRDHUP;
  event.data.ptr = &connection;
  if (epoll_ctl(epoll, EPOLL_CTL_MOD, connection.fd, &event) != 0) finish(connection);
}

ContentServer::Loop::Want ContentServer::Loop::drive(Connection& connection) {
  for (;;) {
    if (connection.sending()) {
      const Want want = sendSome(connection);
      if (want != Want::Read) return want;
      // Sent whole.
      if (connection.close_after) return Want::Close;
      connection.deadline_ms = nowMs() + kIdleTimeoutSeconds * 1000;
      continue;
    }
    if (const size_t end = connection.in.find("\r\n\r\n"); end != std::string::npos) {
      answer(connection, end);
      continue;
    }
    if (connection.in.size() > kMaxHeadBytes) {
      connection.in.clear();
      connection.close_after = true;
      respond(connection, 431, "GET", {}, "Request Header Fields Too Large");
      continue;
    }
    char buffer[16 * 1024];
    const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      connection.in.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Want::Read;
    if (got < 0 && errno == EINTR) continue;
    return Want::Close;  // the peer closed, or the sweeper shut the connection
  }
}

// Sends what the socket takes: Write while some is left, Read once all is sent.
ContentServer::Loop::Want ContentServer::Loop::sendSome(Connection& connection) {
  bool progressed = false;
  while (connection.out_sent < connection.out.size()) {
    const int more = connection.file_left > 0 ? MSG_MORE : 0;
    const ssize_t sent = ::send(connection.fd, connection.out.data() + connection.out_sent,
                                connection.out.size() - connection.out_sent, MSG_NOSIGNAL | more);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return Want::Close;
      if (progressed) connection.deadline_ms = nowMs() + kWriteTimeoutSeconds * 1000;
      return Want::Write;
    }
    connection.out_sent += static_cast<size_t>(sent);
    progressed = true;
  }
  while (connection.file_left > 0) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(connection.file_left, kSendPiece));
    const ssize_t sent = ::sendfile(connection.fd, connection.file, &connection.file_offset, piece);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return Want::Close;
      if (progressed) connection.deadline_ms = nowMs() + kWriteTimeoutSeconds * 1000;
      return Want::Write;
    }
    // The file shrank while it was sent: the client sees fewer bytes than it was promised,
    // never other bytes, and the connection ends.
    if (sent == 0) return Want::Close;
    connection.file_left -= static_cast<uint64_t>(sent);
    progressed = true;
  }
  if (connection.file >= 0) ::close(connection.file);
  connection.file = -1;
  connection.out.clear();
  connection.out_sent = 0;
  return Want::Read;
}

void ContentServer::Loop::respond(Connection& connection, int status, std::string_view method,
                                  std::string headers, std::string body) {
  std::string& out = connection.out;
  out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\nDate: " + dateNow() +
        "\r\n";
  if (!body.empty()) {
    headers +=
        "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  } else if (status != 304 && headers.find("Content-Length:") == std::string::npos) {
    // Without a length a kept-alive client would wait for the connection to end.
    headers += "Content-Length: 0\r\n";
  }
  out += headers;
  out += connection.close_after ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  if (method != "HEAD") out += body;
  connection.out_sent = 0;
}

void ContentServer::Loop::answer(Connection& connection, size_t head_end) {
  const std::optional<http::RequestHead> request =
      http::parseRequestHead(std::string_view(connection.in).substr(0, head_end + 2));
  connection.in.erase(0, head_end + 4);
  ++connection.requests;
  if (!request) {
    connection.close_after = true;
    connection.in.clear();
    respond(connection, 400, "GET", {}, "Bad Request");
    if (log_requests) log.write("serve: bad request 400");
    return;
  }
  const std::string& method = request->method;
  connection.close_after =
      !request->keepAlive() || connection.requests >= kMaxRequestsPerConnection;
  // Bodies are never read: a request that sends one ends its connection after the answer.
  const std::string* length = request->header("Content-Length");
  if ((length && *length != "0") || request->header("Transfer-Encoding")) {
    connection.close_after = true;
    connection.in.clear();
  }
  const std::optional<std::string> path = http::decodedPath(request->target);
  const std::string shown = escapedRequestPath(path ? *path : request->target);
  auto logged = [&](int status) {
    if (log_requests) log.write("serve: " + method + " " + shown + " " + std::to_string(status));
  };

  if (method != "GET" && method != "HEAD") {
    respond(connection, 405, method, "Allow: GET, HEAD\r\n", "Method Not Allowed");
    logged(405);
    return;
  }
  struct stat info {};
  const int file = path ? openBelow(root, *path, info) : -1;
  if (file < 0) {
    respond(connection, 404, method, {}, "Not Found");
    logged(404);
    return;
  }
  const auto size = static_cast<uint64_t>(info.st_size);
  const std::string etag =
      "\"" + hex(static_cast<uint64_t>(info.st_mtime)) + "-" + hex(size) + "\"";
  const std::string modified = http::formatDate(info.st_mtime);
  std::string validators = "ETag: " + etag + "\r\nLast-Modified: " + modified + "\r\n";

  bool unchanged = false;
  if (const std::string* none_match = request->header("If-None-Match")) {
    unchanged = http::noneMatchHits(*none_match, etag);
  } else if (const std::string* since = request->header("If-Modified-Since")) {
    const std::optional<std::time_t> when = http::parseDate(*since);
    unchanged = when && info.st_mtime <= *when;
  }
  if (unchanged) {
    ::close(file);
    respond(connection, 304, method, validators, {});
    logged(304);
    return;
  }

  int status = 200;
  http::ByteRange range{0, size > 0 ? size - 1 : 0};
  const std::string* range_header = request->header("Range");
  const std::string* if_range = request->header("If-Range");
  if (range_header && (!if_range || *if_range == etag || *if_range == modified)) {
    switch (http::parseRange(*range_header, size, range)) {
      case http::RangeAnswer::Whole:
        range = {0, size > 0 ? size - 1 : 0};
        break;
      case http::RangeAnswer::Part:
        status = 206;
        break;
      case http::RangeAnswer::Unsatisfiable:
        ::close(file);
        respond(connection, 416, method,
                validators + "Content-Range: bytes */" + std::to_string(size) + "\r\n", {});
        logged(416);
        return;
    }
  }
  const uint64_t body = size == 0 ? 0 : range.last - range.first + 1;
  std::string headers = "Content-Type: " + contentType(*path) +
                        "\r\nContent-Length: " + std::to_string(body) + "\r\n" + validators +
                        "Accept-Ranges: bytes\r\n";
  if (status == 206) {
    headers += "Content-Range: bytes " + std::to_string(range.first) + "-" +
               std::to_string(range.last) + "/" + std::to_string(size) + "\r\n";
  }
  respond(connection, status, method, std::move(headers), {});
  logged(status);
  if (method == "HEAD" || body == 0) {
    ::close(file);
    return;
  }
  if (body <= kInlineBodyBytes) {
    // Small enough to go out with the head in one send.
    const size_t at = connection.out.size();
    connection.out.resize(at + body);
    const ssize_t got =
        ::pread(file, connection.out.data() + at, body, static_cast<off_t>(range.first));
    ::close(file);
    if (got != static_cast<ssize_t>(body)) {
      connection.out.resize(at + static_cast<size_t>(std::max<ssize_t>(got, 0)));
      connection.close_after = true;  // cut short: fewer bytes than promised, then the end
    }
    return;
  }
  connection.file = file;
  connection.file_offset = static_cast<off_t>(range.first);
  connection.file_left = body;
}

void ContentServer::Loop::finish(Connection& connection) {
  std::unique_ptr<Connection> gone;
  {
    const std::lock_guard lock(mutex);
    const auto it = connections.find(connection.fd);
    if (it == connections.end()) return;
    gone = std::move(it->second);
    connections.erase(it);
    closeFiles(*gone);
  }
}

// Shuts down connections past their deadline (they close on the event that follows, in the
// loop that owns them then) and listens again once connections are to be had.
void ContentServer::Loop::sweep() {
  const int64_t now = nowMs();
  bool room = false;
  {
    const std::lock_guard lock(mutex);
    for (auto& [fd, connection] : connections) {
      if (!connection->shut && now > connection->deadline_ms) {
        ::shutdown(fd, SHUT_RDWR);
        connection->shut = true;
      }
    }
    room = connections.size() < static_cast<size_t>(kMaxConnections);
  }
  if (room && listener_paused.exchange(false)) armListener();
}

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
  stop();
  if (port < 0 || port > 65535) {
    return fail("port " + std::to_string(port) + " is out of range (0 to 65535)");
  }
  sockaddr_storage where{};
  socklen_t where_size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&where);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&where);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    where_size = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    where_size = sizeof *v6;
  } else {
    return fail("cannot listen on '" + escapedRequestPath(address) +
                "': not a numeric IPv4 or IPv6 address");
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    return fail("not a folder: " + dir);
  }
  auto loop = std::make_unique<Loop>(log_, log_requests_);
  loop->root = fs::canonical(dir, ec).native();
  if (ec) {
    return fail("cannot serve " + dir + ": " + ec.message());
  }
  address_ = address;
  const std::string where_text =
      (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" +
      std::to_string(port);
  auto system_error = [&where_text](const char* what) {
    return fail(std::string(what) + " " + where_text + ": " + std::strerror(errno));
  };
  loop->listener = ::socket(where.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (loop->listener < 0) return system_error("cannot listen on");
  // Not SO_REUSEPORT: a second server must not share a port in use and split its traffic.
  const int yes = 1;
  setsockopt(loop->listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(loop->listener, reinterpret_cast<sockaddr*>(&where), where_size) != 0 ||
      ::listen(loop->listener, SOMAXCONN) != 0) {
    return system_error("cannot listen on");
  }
  if (getsockname(loop->listener, reinterpret_cast<sockaddr*>(&where), &where_size) != 0)
    return system_error("cannot listen on");
  port_ = ntohs(where.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);

  loop->epoll = epoll_create1(EPOLL_CLOEXEC);
  loop->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (loop->epoll < 0 || loop->wake < 0) return system_error("cannot serve on");
  epoll_event event{};
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.ptr = &loop->listener_tag;
  epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->listener, &event);
  event.events = EPOLLIN;  // level-triggered and never read: it wakes every loop
  event.data.ptr = &loop->wake_tag;
  epoll_ctl(loop->epoll, EPOLL_CTL_ADD, loop->wake, &event);

  loop_ = std::move(loop);
  stopped_ = false;
  const int loops = loopCount();
  try {
    for (int i = 0; i < loops; ++i) threads_.emplace_back([loop = loop_.get()] { loop->run(); });
  } catch (const std::system_error& e) {
    stop();
    port_ = 0;
    return fail(std::string("cannot start the server thread: ") + e.what());
  }
  log_.write("serve: " + dir + " at " + baseUrl());
  return success();
}

void ContentServer::wait() {
  stopped_.wait(false);
}

void ContentServer::stop() {
  if (loop_) {
    loop_->stopping = true;
    const uint64_t one = 1;
    if (::write(loop_->wake, &one, sizeof one) < 0) {
      // The loops still see `stopping` within one idle wait.
    }
  }
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  loop_.reset();  // closes every connection at once
  stopped_ = true;
  stopped_.notify_all();
}

std::string ContentServer::baseUrl() const {
  std::string host = address_.find(':') != std::string::npos ? "[" + address_ + "]" : address_;
  return "http://" + host + ":" + std::to_string(port_);
}

}  // namespace kaiwa
