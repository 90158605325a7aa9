// The content server: files below its folder over HTTP on loopback, nothing outside it, and
// no connection or path that can hold it up or forge its log.

#include "engine/net/content_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/log/log.h"

namespace kaiwa {
namespace {

namespace fs = std::filesystem;

class ContentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kaiwa-content-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "served" / "Velmar" / "php");
    std::ofstream(root_ / "served" / "Velmar" / "php" / "dataJson.txt") << "{\"ok\": true}";
    std::ofstream(root_ / "secret.txt") << "not for the network";
    log_.setEcho(false);
    log_.setCapture(true);
  }
  void TearDown() override { fs::remove_all(root_); }

  void startServer(ContentServer& server) {
    const Result<> started = server.start((root_ / "served").string(), "127.0.0.1", 0);
    ASSERT_TRUE(started) << started.reason();
  }

  fs::path root_;
  Log log_;
};

TEST_F(ContentServerTest, ServesFilesBelowItsFolderOnLoopbackAndNothingAbove) {
  ContentServer server(log_);
  startServer(server);
  EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
  httplib::Client client("127.0.0.1", server.port());
  auto ok = client.Get("/Velmar/php/dataJson.txt");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "{\"ok\": true}");
  auto head = client.Head("/Velmar/php/dataJson.txt");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  for (const char* path :
       {"/../secret.txt", "/Velmar/../../secret.txt", "/%2e%2e/secret.txt", "/missing.txt"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("not for the network"), std::string::npos) << path;
  }
  auto post = client.Post("/Velmar/php/dataJson.txt", "x", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_NE(post->status, 200);
  server.stop();
  EXPECT_FALSE(server.running());
}

TEST_F(ContentServerTest, ALargeFileArrivesWholeAndARangeAsAsked) {
  std::string bytes(300 * 1024 + 17, '\0');  // several pieces and a short last one
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  std::ofstream(root_ / "served" / "large.bin", std::ios::binary) << bytes;
  ContentServer server(log_);
  startServer(server);
  httplib::Client client("127.0.0.1", server.port());
  auto whole = client.Get("/large.bin");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(bytes.size()));
  EXPECT_TRUE(whole->body == bytes) << "the body differs from the file";
  auto part = client.Get("/large.bin", {{"Range", "bytes=70000-70009"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, bytes.substr(70000, 10));
  // Beyond the end, then a request on the same connection: the refusal has a length.
  client.set_read_timeout(1, 0);
  auto beyond = client.Get("/large.bin", {{"Range", "bytes=900000-"}});
  ASSERT_TRUE(beyond);
  EXPECT_EQ(beyond->status, 416);
  EXPECT_EQ(beyond->get_header_value("Content-Range"), "bytes */" + std::to_string(bytes.size()));
  auto after = client.Get("/large.bin", {{"Range", "bytes=-5"}});
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, bytes.substr(bytes.size() - 5));
}

TEST_F(ContentServerTest, ServesOnlyRegularFilesWhoseRealPathLiesBelowTheFolder) {
  const fs::path served = root_ / "served";
  fs::create_symlink(root_ / "secret.txt", served / "escape.txt");
  fs::create_directory_symlink(root_, served / "up");
  fs::create_symlink(served / "Velmar" / "php" / "dataJson.txt", served / "inside.txt");
  ContentServer server(log_);
  startServer(server);
  httplib::Client client("127.0.0.1", server.port());
  struct Case {
    const char* path;
    int status;
  };
  const Case cases[] = {
      {"/escape.txt", 404},                      // a link to a file outside
      {"/up/secret.txt", 404},                   // a link to a folder outside
      {"/inside.txt", 200},                      // a link that stays inside
      {"/Velmar/php/dataJson.txt%00.png", 404},  // a NUL would cut the name short
      {"/Velmar/php/dataJson.txt%00", 404},
      {"/Velmar/php", 404},   // a folder
      {"/Velmar/php/", 404},  // a folder without an index.html
      {"//etc/passwd", 404},  // an absolute path inside the request path
      {"/%2Fetc%2Fpasswd", 404},
  };
  for (const Case& c : cases) {
    auto res = client.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    EXPECT_EQ(res->body.find("not for the network"), std::string::npos) << c.path;
  }
}

TEST_F(ContentServerTest, LogsEachRequestPathEscapedOnOneLine) {
  ContentServer server(log_);
  startServer(server);
  {
    httplib::Client client("127.0.0.1", server.port());
    ASSERT_TRUE(client.Get("/x%0Aserve: GET /forged 200%0D%1B[2J"));
    ASSERT_TRUE(client.Get("/%E3%81%82%2541"));
  }
  server.stop();
  for (const std::string& line : log_.lines()) {
    EXPECT_EQ(line.rfind("serve: ", 0), 0u) << line;
    for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
  }
  EXPECT_TRUE(log_.contains("serve: GET /x%0Aserve:%20GET%20/forged%20200%0D%1B[2J 404"));
  EXPECT_TRUE(log_.contains("serve: GET /%E3%81%82%2541 404"));
}

// A connection that is open and says nothing, as a scanner or a stalled client leaves it.
int openIdleConnection(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

::testing::AssertionResult aRealRequestIsServedWithinASecond(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(1, 0);
  auto res = client.Get("/Velmar/php/dataJson.txt");
  if (!res) return ::testing::AssertionFailure() << httplib::to_string(res.error());
  if (res->status != 200) return ::testing::AssertionFailure() << "status " << res->status;
  return ::testing::AssertionSuccess();
}

TEST_F(ContentServerTest, IdleConnectionsDoNotHoldUpARealRequest) {
  ContentServer server(log_);
  startServer(server);
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    const int fd = openIdleConnection(server.port());
    ASSERT_GE(fd, 0) << "connection " << i;
    idle.push_back(fd);
    if (i % 2 == 1) {
      ASSERT_EQ(::send(fd, "GET /Vel", 8, 0), 8);  // half a request line
    }
  }
  // Well inside the idle time-out, while every idle connection still holds on.
  EXPECT_TRUE(aRealRequestIsServedWithinASecond(server.port()));
  for (int fd : idle) ::close(fd);
}

// Runs as a user that may start no more tasks, and exits 0 when start() refused with the
// reason, 1 when it did anything else, 3 when the user could not be set up.
[[noreturn]] void startWithoutThreads(const std::string& dir) {
  const rlimit none{1, 1};
  if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::setrlimit(RLIMIT_NPROC, &none) != 0) {
    ::_exit(3);
  }
  Log log;
  log.setEcho(false);
  ContentServer server(log);
  const Result<> started = server.start(dir, "127.0.0.1", 0);
  ::_exit(!started && started.reason().find("cannot start the server thread") != std::string::npos
              ? 0
              : 1);
}

// The server's thread cannot be had: start() must say so and return false, not end the
// program. Only root can drop to a user whose task count it can then cap, so the case runs in
// a child process of its own.
TEST_F(ContentServerTest, StartFailsCleanlyWhenTheServerThreadCannotStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the child as another user";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child sets up a folder of its own and ends without tearing down, as another user
  // that could not remove it: it removes it first and serves the temporary folder, which
  // needs no cleaning and is never served anyway.
  EXPECT_EXIT(
      {
        fs::remove_all(root_);
        startWithoutThreads(fs::temp_directory_path().string());
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ContentServerTest, RefusesAMissingFolderABusyPortAndAPortOutOfRange) {
  ContentServer first(log_);
  const Result<> missing = first.start((root_ / "nowhere").string(), "127.0.0.1", 0);
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.reason().find("not a folder"), std::string::npos);
  for (int port : {70000, 65536, -1}) {
    const Result<> out_of_range = first.start((root_ / "served").string(), "127.0.0.1", port);
    EXPECT_FALSE(out_of_range) << port;
    EXPECT_NE(out_of_range.reason().find("out of range (0 to 65535)"), std::string::npos)
        << out_of_range.reason();
  }
  const Result<> started = first.start((root_ / "served").string(), "127.0.0.1", 0);
  ASSERT_TRUE(started) << started.reason();
  ContentServer second(log_);
  const Result<> busy = second.start((root_ / "served").string(), "127.0.0.1", first.port());
  EXPECT_FALSE(busy);
  EXPECT_NE(busy.reason().find("cannot listen on 127.0.0.1:" + std::to_string(first.port()) +
                               ": Address already in use"),
            std::string::npos)
      << busy.reason();
  for (const char* address : {"", "localhost", "127.0.0.1:80", "::1]"}) {
    const Result<> refused = second.start((root_ / "served").string(), address, 0);
    EXPECT_FALSE(refused) << address;
    EXPECT_NE(refused.reason().find("not a numeric IPv4 or IPv6 address"), std::string::npos)
        << refused.reason();
  }
}

TEST_F(ContentServerTest, OneConnectionCarriesManyRequestsAndClosesWhenAsked) {
  ContentServer server(log_);
  startServer(server);
  const int fd = openIdleConnection(server.port());
  ASSERT_GE(fd, 0);
  // Two requests in one write, then one that asks for the end.
  const std::string requests =
      "GET /Velmar/php/dataJson.txt HTTP/1.1\r\nHost: x\r\n\r\n"
      "HEAD /Velmar/php/dataJson.txt HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /missing HTTP/1.1\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(::send(fd, requests.data(), requests.size(), 0), static_cast<ssize_t>(requests.size()));
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, n);
  ::close(fd);  // the server closed first: recv saw the end
  size_t answers = 0;
  for (size_t at = got.find("HTTP/1.1 "); at != std::string::npos;
       at = got.find("HTTP/1.1 ", at + 1))
    ++answers;
  EXPECT_EQ(answers, 3u) << got;
  EXPECT_EQ(got.find("HTTP/1.1 200 OK"), 0u) << got;
  EXPECT_NE(got.find("{\"ok\": true}HTTP/1.1 200 OK"), std::string::npos) << got;
  EXPECT_NE(got.find("HTTP/1.1 404 Not Found"), std::string::npos) << got;
  EXPECT_NE(got.find("Connection: close"), std::string::npos) << got;
}

TEST_F(ContentServerTest, SendsValidatorsAndAnswersConditionalRequests) {
  ContentServer server(log_);
  startServer(server);
  httplib::Client client("127.0.0.1", server.port());
  auto first = client.Get("/Velmar/php/dataJson.txt");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");
  const std::string modified = first->get_header_value("Last-Modified");
  ASSERT_FALSE(etag.empty());
  ASSERT_FALSE(modified.empty());
  struct Case {
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {{{"If-None-Match", etag}}, 304},
      {{{"If-None-Match", "\"other\", W/" + etag}}, 304},
      {{{"If-None-Match", "*"}}, 304},
      {{{"If-None-Match", "\"other\""}}, 200},
      {{{"If-Modified-Since", modified}}, 304},
      {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
      {{{"If-Modified-Since", "yesterday"}}, 200},
      // The tag decides when both are sent.
      {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}}, 200},
  };
  for (const Case& c : cases) {
    auto res = client.Get("/Velmar/php/dataJson.txt", c.headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.headers.begin()->second;
    EXPECT_EQ(res->get_header_value("ETag"), etag);
    EXPECT_EQ(res->body.empty(), c.status == 304);
  }
  // A changed file has another tag.
  std::ofstream(root_ / "served" / "Velmar" / "php" / "dataJson.txt") << "{\"ok\": false}";
  auto changed = client.Get("/Velmar/php/dataJson.txt", {{"If-None-Match", etag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_NE(changed->get_header_value("ETag"), etag);
}

// Clients that ask for a large file and never read it, as a stalled or hostile client does.
TEST_F(ContentServerTest, ClientsThatDoNotReadHoldUpNoRequestAndStopWaitsForNone) {
  std::ofstream(root_ / "served" / "large.bin", std::ios::binary) << std::string(4 << 20, 'x');
  ContentServer server(log_);
  startServer(server);
  std::vector<int> stalled;
  for (int i = 0; i < 300; ++i) {
    const int fd = openIdleConnection(server.port());
    ASSERT_GE(fd, 0) << "connection " << i;
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const char request[] = "GET /large.bin HTTP/1.1\r\n\r\n";
    ASSERT_EQ(::send(fd, request, sizeof request - 1, 0), static_cast<ssize_t>(sizeof request - 1));
    stalled.push_back(fd);
  }
  EXPECT_TRUE(aRealRequestIsServedWithinASecond(server.port()));
  // Stopping closes them rather than waiting out their write time-out.
  const auto before = std::chrono::steady_clock::now();
  server.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before,
            std::chrono::seconds(ContentServer::kWriteTimeoutSeconds));
  for (int fd : stalled) ::close(fd);
}

}  // namespace
}  // namespace kaiwa
