// The content server: files below its folder over HTTP on loopback, nothing outside it.

#include "engine/net/content_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "engine/log/log.h"

namespace kaiwa {
namespace {

class ContentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("kaiwa-content-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "served" / "Velmar" / "php");
    std::ofstream(root_ / "served" / "Velmar" / "php" / "dataJson.txt") << "{\"ok\": true}";
    std::ofstream(root_ / "secret.txt") << "not for the network";
    log_.setEcho(false);
    log_.setCapture(true);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
  Log log_;
};

TEST_F(ContentServerTest, ServesFilesBelowItsFolderOnLoopbackAndNothingAbove) {
  ContentServer server(log_);
  std::string error;
  ASSERT_TRUE(server.start((root_ / "served").string(), "127.0.0.1", 0, error)) << error;
  EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
  httplib::Client client("127.0.0.1", server.port());
  auto ok = client.Get("/Velmar/php/dataJson.txt");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "{\"ok\": true}");
  for (const char* path : {"/../secret.txt", "/Velmar/../../secret.txt", "/%2e%2e/secret.txt", "/missing.txt"}) {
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

TEST_F(ContentServerTest, RefusesAMissingFolderAndABusyPort) {
  ContentServer first(log_);
  std::string error;
  EXPECT_FALSE(first.start((root_ / "nowhere").string(), "127.0.0.1", 0, error));
  EXPECT_NE(error.find("not a folder"), std::string::npos);
  ASSERT_TRUE(first.start((root_ / "served").string(), "127.0.0.1", 0, error));
  ContentServer second(log_);
  EXPECT_FALSE(second.start((root_ / "served").string(), "127.0.0.1", first.port(), error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos);
}

}  // namespace
}  // namespace kaiwa
