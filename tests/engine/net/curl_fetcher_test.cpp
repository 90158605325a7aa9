// The real fetcher against servers on loopback: an HTTP server for what a server normally does,
// and a raw socket server for what none would (cutting a body short). Every wait is bounded by a
// deadline that fails the test, so a fault shows as a failure rather than a hang.

#include "engine/net/curl_fetcher.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/settings.h"

namespace kaiwa {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr auto kDeadline = 10s;

// Holds a handler's answer until the test opens it. Bounded, so that a test which fails before
// opening it still lets its server stop.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kDeadline, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

const std::string kDripBody = "first half of the body|second half of the body";

// An HTTP server on a free loopback port with the routes the tests need. Routes are all set
// before it listens: the server is not safe to change while it runs.
class TestServer {
 public:
  TestServer() {
    server_.set_keep_alive_timeout(1);
    // Without it, Nagle and delayed acknowledgements hold each reused-connection answer 40 ms.
    server_.set_tcp_nodelay(true);
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello kaiwa", "text/plain");
    });
    server_.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    // A body of the asked size under one entity tag, and 304 to a request that names it.
    server_.Get(R"(/tagged/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("ETag", "\"v1\"");
      if (req.get_header_value("If-None-Match") == "\"v1\"") {
        res.status = 304;
        return;
      }
      std::string body(std::stoul(req.matches[1]), ' ');
      for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
      res.set_content(body, "text/plain");
    });
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const size_t size = std::stoul(req.matches[1]);
      res.set_chunked_content_provider(
          "text/plain", [size](size_t offset, httplib::DataSink& sink) {
            const std::string piece(std::min<size_t>(100, size - offset), 'x');
            if (!piece.empty()) sink.write(piece.data(), piece.size());
            if (offset + piece.size() >= size) sink.done();
            return true;
          });
    });
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      stall_.wait();
      res.set_content("too late", "text/plain");
    });
    // The first half at once, the second when the test opens the drip gate.
    server_.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kDripBody.size(), "text/plain",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 sendDripPiece(offset, sink);
                                 return true;
                               });
    });
    server_.Get("/drip-chunked", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain",
                                       [this](size_t offset, httplib::DataSink& sink) {
                                         sendDripPiece(offset, sink);
                                         if (offset > 0) sink.done();
                                         return true;
                                       });
    });
    server_.Get("/redirect/ok",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    server_.Get("/redirect/loop", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/redirect/loop");
    });
    server_.Get("/redirect/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    // libcurl would follow a redirect to ftp by default.
    server_.Get("/redirect/ftp", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("ftp://127.0.0.1:1/data");
    });

    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing before the listen loop has begun, so wait for it.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
  }

  ~TestServer() {
    stall_.open();
    drip_.open();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  bool running() const { return port_ > 0 && server_.is_running(); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void openDrip() { drip_.open(); }

 private:
  void sendDripPiece(size_t offset, httplib::DataSink& sink) {
    const size_t half = kDripBody.find('|') + 1;
    if (offset == 0) {
      sink.write(kDripBody.data(), half);
    } else {
      drip_.wait();
      sink.write(kDripBody.data() + offset, kDripBody.size() - offset);
    }
  }

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  Gate stall_;
  Gate drip_;
};

int loopbackSocket(sockaddr_in& address) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fd;
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return fd;
}

// A loopback port that is bound but not listening, so a connection to it is refused and no
// other program can take it while the test runs.
class RefusingPort {
 public:
  RefusingPort() {
    sockaddr_in address;
    fd_ = loopbackSocket(address);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Answers every connection with a fixed byte string and hangs up, which an HTTP library will
// not do when the string promises more body than it holds. Counts the connections it saw.
class RawServer {
 public:
  explicit RawServer(std::string reply) : reply_(std::move(reply)) {
    sockaddr_in address;
    fd_ = loopbackSocket(address);
    port_ = ntohs(address.sin_port);
    if (fd_ < 0 || ::listen(fd_, 8) != 0) return;
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  int connections() const { return connections_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd listening{fd_, POLLIN, 0};
      if (::poll(&listening, 1, 10) <= 0) continue;
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      ++connections_;
      readRequest(client);
      ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }
  // Reads the request head so that closing the socket sends an orderly end, not a reset.
  static void readRequest(int client) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd readable{client, POLLIN, 0};
      if (::poll(&readable, 1, 2000) <= 0) return;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<size_t>(got));
    }
  }

  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
};

class CurlFetcherTest : public ::testing::Test {
 protected:
  // The server writes late answers to connections the fetcher has closed; that must be an
  // error it sees, not a signal that ends the test run.
  static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

  CurlFetcherTest() {
    log_.setEcho(false);
    log_.setCapture(true);
  }

  void SetUp() override { ASSERT_TRUE(server_.running()) << "the loopback server did not start"; }

  void useSettings(FetchSettings settings) {
    fetcher_ = std::make_unique<CurlFetcher>(log_, std::move(settings));
  }

  // Drives the fetcher as the frame loop does until the handle is done.
  ::testing::AssertionResult finishes(const FetchHandle& handle) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
      fetcher_->advance();
      if (handle.isDone()) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > deadline) {
        return ::testing::AssertionFailure() << "the fetch did not finish within 10 s";
      }
      fetcher_->waitForActivity(20);
    }
  }

  // Polls as a few frames would, for a fetch that is expected to stay unfinished.
  void pollFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      fetcher_->waitForActivity(10);
      fetcher_->advance();
    }
  }

  Log log_;
  TestServer server_;
  // After the server, so that the fetcher's connections close before the server stops.
  std::unique_ptr<CurlFetcher> fetcher_ = std::make_unique<CurlFetcher>(log_);
};

TEST_F(CurlFetcherTest, SuccessfulFetchesDeliverTheBodyAndStatusWithNoError) {
  std::string upper_case = server_.url("/ok");
  upper_case.replace(0, 4, "HTTP");
  const struct {
    std::string url;
    long status;
    std::string body;
  } cases[] = {
      {server_.url("/ok"), 200, "hello kaiwa"},
      {upper_case, 200, "hello kaiwa"},
      {server_.url("/redirect/ok"), 200, "hello kaiwa"},
      {server_.url("/status/399"), 399, "status 399"},
      {server_.url("/bytes/0"), 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    FetchHandle handle = fetcher_->get(c.url);
    EXPECT_EQ(fetcher_->inFlight(), 1u);
    ASSERT_TRUE(finishes(handle));
    EXPECT_EQ(handle.error(), "");
    EXPECT_EQ(handle.status(), c.status);
    EXPECT_EQ(handle.body(), c.body);
    EXPECT_EQ(handle.progress(), 1.0f);
    EXPECT_EQ(fetcher_->inFlight(), 0u);
  }
  EXPECT_TRUE(log_.lines().empty());
}

// The copy is written beside the game's use of the body, on a thread of its own: a fetch of the
// same URL right after, and a fetcher started afresh, both find it whole and take it on a 304.
TEST_F(CurlFetcherTest, ABodyWithAnEntityTagIsKeptAndAnsweredFromTheCopyOnA304) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kaiwa-kept-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  FetchSettings settings;
  settings.cache_dir = dir.string();
  for (const size_t size : {size_t{0}, size_t{11}, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    const std::string url = server_.url("/tagged/" + std::to_string(size));
    useSettings(settings);
    FetchHandle first = fetcher_->get(url);
    ASSERT_TRUE(finishes(first));
    EXPECT_EQ(first.status(), 200);
    const std::string body = first.body();
    ASSERT_EQ(body.size(), size);
    for (int start = 0; start < 2; ++start) {
      if (start == 1) useSettings(settings);  // the first fetcher ends here, its copy written
      log_.clear();
      FetchHandle again = fetcher_->get(url);
      ASSERT_TRUE(finishes(again));
      EXPECT_EQ(again.status(), 304);
      EXPECT_EQ(again.error(), "");
      EXPECT_EQ(again.body(), body);
      EXPECT_EQ(log_.count("unchanged (304); the kept copy is used"), 1u);
      EXPECT_EQ(log_.count("broken"), 0u);
    }
  }
  fetcher_ = std::make_unique<CurlFetcher>(log_);
  std::filesystem::remove_all(dir);
}

TEST_F(CurlFetcherTest, HttpErrorStatusesFinishWithTheStatusAsErrorAndKeepTheBody) {
  for (const long status : {400L, 404L, 500L}) {
    SCOPED_TRACE(status);
    FetchHandle handle = fetcher_->get(server_.url("/status/" + std::to_string(status)));
    ASSERT_TRUE(finishes(handle));
    EXPECT_EQ(handle.error(), "HTTP " + std::to_string(status));
    EXPECT_EQ(handle.status(), status);
    EXPECT_EQ(handle.body(), "status " + std::to_string(status));
  }
}

TEST_F(CurlFetcherTest, AFailedFetchWritesOneLogLineWithoutItsQuery) {
  FetchHandle handle = fetcher_->get(server_.url("/status/404?token=secret"));
  ASSERT_TRUE(finishes(handle));
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_THAT(log_.lines()[0], HasSubstr("HTTP 404"));
  EXPECT_THAT(log_.lines()[0], HasSubstr("/status/404"));
  EXPECT_FALSE(log_.contains("secret"));
}

TEST_F(CurlFetcherTest, TransportFailuresFinishWithLibcurlsReasonAndNoBody) {
  RefusingPort refusing;
  RawServer cut_short("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a little of it");
  const struct {
    std::string url;
    CURLcode reason;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/", CURLE_COULDNT_CONNECT},
      {"http://127.0.0.1:" + std::to_string(cut_short.port()) + "/", CURLE_PARTIAL_FILE},
      {server_.url("/redirect/loop"), CURLE_TOO_MANY_REDIRECTS},
      {server_.url("/redirect/file"), CURLE_UNSUPPORTED_PROTOCOL},
      {server_.url("/redirect/ftp"), CURLE_UNSUPPORTED_PROTOCOL},
  };
  const Result<const CurlLibrary*> curl = CurlLibrary::open();
  ASSERT_TRUE(curl) << curl.reason();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    FetchHandle handle = fetcher_->get(c.url);
    ASSERT_TRUE(finishes(handle));
    EXPECT_THAT(handle.error(), HasSubstr((*curl)->curl_easy_strerror(c.reason)));
    EXPECT_EQ(handle.body(), "");
    EXPECT_EQ(handle.progress(), 1.0f);
  }
  EXPECT_EQ(cut_short.connections(), 1);
}

TEST_F(CurlFetcherTest, UrlsThatAreNotHttpAreRefusedAtOnceWithoutAConnection) {
  RawServer listener("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const std::string host = "127.0.0.1:" + std::to_string(listener.port());
  const std::string urls[] = {
      "file:///etc/passwd",
      "FILE:///etc/passwd",
      "ftp://" + host + "/data",
      "gopher://" + host + "/",
      "httpx://" + host + "/",
      "//" + host + "/",
      host + "/",
      "http:" + host + "/",
      "http:///" + host,
      "http://" + host + "/a b",
      std::string("http://") + host + std::string("/\0x", 3),
      "",
  };
  std::vector<FetchHandle> handles;
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    handles.push_back(fetcher_->get(url));
    EXPECT_TRUE(handles.back().isDone());
    EXPECT_NE(handles.back().error(), "");
    EXPECT_EQ(handles.back().status(), 0);
  }
  EXPECT_EQ(fetcher_->inFlight(), 0u);
  pollFrames(5);
  EXPECT_EQ(listener.connections(), 0);
}

TEST_F(CurlFetcherTest, ProgressRisesWhileABodyOfAnnouncedLengthArrives) {
  FetchHandle handle = fetcher_->get(server_.url("/drip"));
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (handle.progress() == 0.0f && std::chrono::steady_clock::now() < deadline) pollFrames(1);
  EXPECT_FALSE(handle.isDone());
  EXPECT_GT(handle.progress(), 0.0f);
  EXPECT_LT(handle.progress(), 1.0f);
  EXPECT_EQ(handle.body(), "") << "a body is shown only once complete";

  server_.openDrip();
  ASSERT_TRUE(finishes(handle));
  EXPECT_EQ(handle.error(), "");
  EXPECT_EQ(handle.body(), kDripBody);
  EXPECT_EQ(handle.progress(), 1.0f);
}

TEST_F(CurlFetcherTest, AChunkedBodyFedInPiecesArrivesComplete) {
  FetchHandle handle = fetcher_->get(server_.url("/drip-chunked"));
  pollFrames(5);
  EXPECT_FALSE(handle.isDone());
  server_.openDrip();
  ASSERT_TRUE(finishes(handle));
  EXPECT_EQ(handle.error(), "");
  EXPECT_EQ(handle.body(), kDripBody);
}

TEST_F(CurlFetcherTest, BodiesOverTheCapFailWhetherOrNotTheirLengthIsAnnounced) {
  FetchSettings settings;
  settings.max_body_bytes = 1000;
  useSettings(settings);
  const struct {
    std::string path;
    bool fits;
  } cases[] = {
      {"/bytes/1000", true},    {"/bytes/1001", false},     {"/chunked/1000", true},
      {"/chunked/1001", false}, {"/chunked/100000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FetchHandle handle = fetcher_->get(server_.url(c.path));
    ASSERT_TRUE(finishes(handle));
    if (c.fits) {
      EXPECT_EQ(handle.error(), "");
      EXPECT_EQ(handle.body().size(), 1000u);
    } else {
      EXPECT_EQ(handle.error(), "response body exceeds 1000 bytes");
      EXPECT_EQ(handle.body(), "");
    }
  }
}

TEST_F(CurlFetcherTest, AStalledFetchStaysInFlightUntilReleased) {
  FetchHandle stalled = fetcher_->get(server_.url("/stall"));
  pollFrames(20);
  EXPECT_FALSE(stalled.isDone());
  EXPECT_EQ(fetcher_->inFlight(), 1u);

  stalled.release();
  EXPECT_EQ(fetcher_->inFlight(), 0u);
  fetcher_->advance();

  // The cancelled transfer leaves the fetcher fit for the next one.
  FetchHandle next = fetcher_->get(server_.url("/ok"));
  ASSERT_TRUE(finishes(next));
  EXPECT_EQ(next.body(), "hello kaiwa");
  EXPECT_TRUE(log_.lines().empty()) << "a released fetch is not a failure";
}

// In a window nothing of libcurl may compete with the first frame: transfers wait until it is
// shown, or a second at most when no frame comes (a window that starts hidden).
TEST_F(CurlFetcherTest, AHeldFetcherStartsNothingBeforeTheFirstFrameOrForASecond) {
  fetcher_->holdLoadingUntilFirstFrame();
  FetchHandle shown = fetcher_->get(server_.url("/ok"));
  pollFrames(5);
  EXPECT_FALSE(shown.isDone());
  fetcher_->firstFrameShown();
  ASSERT_TRUE(finishes(shown));
  EXPECT_EQ(shown.body(), "hello kaiwa");

  useSettings({});
  fetcher_->holdLoadingUntilFirstFrame();
  FetchHandle hidden = fetcher_->get(server_.url("/ok"));
  ASSERT_TRUE(finishes(hidden));
  EXPECT_EQ(hidden.body(), "hello kaiwa");
}

TEST_F(CurlFetcherTest, DestroyingTheFetcherCancelsWhatIsStillRunning) {
  FetchHandle stalled = fetcher_->get(server_.url("/stall"));
  FetchHandle dripping = fetcher_->get(server_.url("/drip"));
  FetchHandle released = fetcher_->get(server_.url("/stall"));
  pollFrames(5);
  released.release();
  fetcher_.reset();
  for (const FetchHandle* handle : {&stalled, &dripping}) {
    EXPECT_TRUE(handle->isDone());
    EXPECT_THAT(handle->error(), HasSubstr("shut down"));
  }
}

TEST_F(CurlFetcherTest, SendsTheConfiguredUserAgent) {
  FetchSettings settings;
  settings.user_agent = "kaiwa-test/1";
  useSettings(settings);
  FetchHandle handle = fetcher_->get(server_.url("/agent"));
  ASSERT_TRUE(finishes(handle));
  EXPECT_EQ(handle.body(), "kaiwa-test/1");
}

TEST_F(CurlFetcherTest, TheSettingsNameTheCapAndTheAuthoritiesToTrust) {
  Settings settings;
  EXPECT_EQ(fetchSettingsFrom(settings).ca_file, "");
  EXPECT_EQ(fetchSettingsFrom(settings).max_body_bytes, FetchSettings().max_body_bytes);
  settings.set("ca_file", "/nonexistent/kaiwa-test-ca.pem");
  settings.set("fetch_max_body_bytes", "1234");
  const FetchSettings fetch = fetchSettingsFrom(settings);
  EXPECT_EQ(fetch.ca_file, "/nonexistent/kaiwa-test-ca.pem");
  EXPECT_EQ(fetch.max_body_bytes, 1234u);

  // The authorities are read when a TLS connection starts: one the file cannot give fails
  // the fetch before anything is trusted. The loopback server speaks plain HTTP, so any
  // certificate check would fail too; the error must be about the file.
  useSettings(fetch);
  std::string url = server_.url("/ok");
  url.replace(0, 4, "https");
  FetchHandle handle = fetcher_->get(url);
  ASSERT_TRUE(finishes(handle));
  EXPECT_NE(handle.error().find("CA cert"), std::string::npos) << handle.error();
  EXPECT_TRUE(handle.body().empty());
}

// A FIFO named as the authorities' file would block libcurl's open of it inside the frame
// (the test would hang here). It is never handed over: https fails, trusting nothing, plain
// http goes on, and the log says why once.
TEST_F(CurlFetcherTest, AnAuthoritiesFileThatIsNotARegularFileIsNeverOpened) {
  const std::string fifo =
      (std::filesystem::temp_directory_path() / ("kaiwa-ca-" + std::to_string(::getpid())))
          .string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& ca : {fifo, std::filesystem::temp_directory_path().string()}) {
    SCOPED_TRACE(ca);
    log_.clear();
    FetchSettings settings;
    settings.ca_file = ca;
    useSettings(settings);
    std::string url = server_.url("/ok");
    url.replace(0, 4, "https");
    for (int i = 0; i < 2; ++i) {
      FetchHandle secure = fetcher_->get(url);
      ASSERT_TRUE(finishes(secure));
      EXPECT_FALSE(secure.error().empty());
    }
    FetchHandle plain = fetcher_->get(server_.url("/ok"));
    ASSERT_TRUE(finishes(plain));
    EXPECT_EQ(plain.error(), "");
    EXPECT_EQ(log_.count("fetch: the setting ca_file (" + ca + ") is not a regular file ("), 1u);
  }
  ::unlink(fifo.c_str());
}

}  // namespace
}  // namespace kaiwa
