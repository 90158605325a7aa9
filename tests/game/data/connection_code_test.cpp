// The data download: its time-out on the game clock (a scripted fetch), and the whole load
// against a real server on loopback.

#include "game/data/connection_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data_document.h"
#include "engine/core/settings.h"
#include "engine/net/content_server.h"
#include "engine/net/curl_fetcher.h"
#include "engine/net/scripted_fetcher.h"
#include "game/data/data_code_component.h"
#include "game/support/game_world.h"
#include "support/test_world.h"

namespace kaiwa::game {
namespace {

// Starts the load as its own routine, as the loading scene does.
class LoadStarter : public Component {
 public:
  // The routine belongs to this component, while the code whose status it changes is a different
  // one.
  void begin(ConnectionCode& code) { startRoutine(code.connectionDataTable()); }
};

// A small world holding the three components a load needs. The address setting is stored before
// the world is built, and the world keeps using the caller's fetch service, which must therefore
// outlive this object. Settings is declared before tw so that it is destroyed after the world that
// points to it.
struct LoadWorld {
  explicit LoadWorld(FetchService& fetch, const std::string& url) {
    settings.set("data_url", url);
    kaiwa::testing::TestWorldOptions o;
    o.fetch = &fetch;
    o.settings = &settings;
    tw = std::make_unique<kaiwa::testing::TestWorld>(o);
    GameObject& system = tw->world().createRoot("System");
    data = &system.createChild("DataCode").addComponent<DataCodeComponent>();
    code = &system.createChild("ConnectionCode").addComponent<ConnectionCode>();
    starter = &system.createChild("ResourceCode").addComponent<LoadStarter>();
    tw->run().frame();
  }
  // Starts one load and runs frames until the status is anything but CONNECTION_START. If the
  // frames run out, the failure is recorded and the unfinished status is still returned, so the
  // caller's own comparison fails as well.
  int runLoad(int max_frames) {
    starter->begin(*code);
    if (!tw->run().until(
            [&] { return code->connection_status != ConnectionCode::CONNECTION_START; },
            max_frames))
      ADD_FAILURE() << "the load did not end within " << max_frames << " frames";
    return code->connection_status;
  }
  Settings settings;
  std::unique_ptr<kaiwa::testing::TestWorld> tw;
  DataCodeComponent* data;
  ConnectionCode* code;
  LoadStarter* starter;
};

TEST(ConnectionCode, AFileArrivingAfterNineteenGameSecondsLoads) {
  // The fetcher needs the world's clock and the world needs the fetcher, so the clock is reached
  // through a pointer filled in afterwards. The lambda captures w by reference and reads it when
  // called. The LoadWorld constructor already runs a frame while w is null, so the clock must not
  // be asked for until w is set.
  LoadWorld* w = nullptr;
  ScriptedFetcher fetch([&] { return w->tw->world().clock().time; });
  LoadWorld world(fetch, "http://data.test/Velmar/php/dataJson.txt");
  w = &world;
  fetch.scriptNext(ScriptedFetcher::Result::ok(testing::validDocument().dump()),
                   ScriptedFetcher::Finish::afterSeconds(19.0));
  // 1500 frames are 25 seconds at 60 frames a second, which leaves room beyond the 20-second
  // limit, so it is the load that ends the wait and not the frame budget.
  EXPECT_EQ(world.runLoad(60 * 25), ConnectionCode::CONNECTION_SUCCESS);
  EXPECT_TRUE(world.tw->log().contains("www isDone"));
  EXPECT_FALSE(world.tw->log().contains("www Timeout"));
  EXPECT_TRUE(world.data->data().DATA_TITLES[0].has_value());
}

TEST(ConnectionCode, AFileNotArrivedAfterTwentyGameSecondsFailsAndIsCancelled) {
  LoadWorld* w = nullptr;
  ScriptedFetcher fetch([&] { return w->tw->world().clock().time; });
  LoadWorld world(fetch, "http://data.test/Velmar/php/dataJson.txt");
  w = &world;
  // The answer is due half a second after the limit. Ending between 20.0 and 20.2 seconds
  // therefore shows that the time-out ended the load and not the late arrival.
  fetch.scriptNext(ScriptedFetcher::Result::ok(testing::validDocument().dump()),
                   ScriptedFetcher::Finish::afterSeconds(20.5));
  double start = world.tw->world().clock().time;
  EXPECT_EQ(world.runLoad(60 * 25), ConnectionCode::CONNECTION_ERROR);
  double elapsed = world.tw->world().clock().time - start;
  EXPECT_GE(elapsed, 20.0);
  EXPECT_LT(elapsed, 20.2);
  EXPECT_TRUE(world.tw->log().contains("www Timeout"));
  // The fetcher must see the request released, and the data must stay empty: giving up has to drop
  // the request, not only change the status.
  EXPECT_EQ(fetch.releasedCount(), 1u);
  EXPECT_FALSE(world.data->data().DATA_TITLES[0].has_value());
}

// Each way the load can fail writes one line saying why, naming stage, row and member where
// the file is at fault.
TEST(ConnectionCode, AFailedLoadLogsItsReasonInOneLine) {
  // raw() puts the 3 into the document without quotes, so the text is valid JSON and the fault
  // lies in the kind of one member.
  testing::Json bad_row = testing::validDocument();
  bad_row["Story4"]["element3"]["MES"] = testing::Json::raw("3");
  struct Case {
    const char* name;
    ScriptedFetcher::Result result;
    double seconds;
    std::string line;
  };
  // Each expected line is a prefix, since the log may add detail after it. With no object around
  // them, 1024 of the brackets are allowed and the one at column 1025 is the first too deep. The
  // body that is due after 30 seconds is never looked at, because the limit comes first.
  const Case cases[] = {
      {"a row member of the wrong kind", ScriptedFetcher::Result::ok(bad_row.dump()), 1.0,
       "data file not loaded: Story4 element3 MES is a number, expected a string or null"},
      {"a request that failed", ScriptedFetcher::Result::failure("connection refused"), 1.0,
       "data file not loaded: the request failed: connection refused"},
      {"no answer in time", ScriptedFetcher::Result::ok("{}"), 30.0,
       "data file not loaded: no response within 20 seconds"},
      {"a body that is not JSON", ScriptedFetcher::Result::ok("{\n  \"Story0\": ["), 1.0,
       "data file not loaded: not valid JSON at line 2"},
      {"200,000 opening brackets", ScriptedFetcher::Result::ok(std::string(200000, '[')), 1.0,
       "data file not loaded: not valid JSON at line 1, column 1025: arrays and objects nest more "
       "than 1024 deep"},
  };
  for (const auto& c : cases) {
    // Each case gets a new world and with it a new log, so the count of reasons below cannot
    // include a line from the case before.
    LoadWorld* w = nullptr;
    ScriptedFetcher fetch([&] { return w->tw->world().clock().time; });
    LoadWorld world(fetch, "http://data.test/Velmar/php/dataJson.txt");
    w = &world;
    fetch.scriptNext(c.result, ScriptedFetcher::Finish::afterSeconds(c.seconds));
    EXPECT_EQ(world.runLoad(60 * 25), ConnectionCode::CONNECTION_ERROR) << c.name;
    size_t reasons = 0;
    for (const std::string& line : world.tw->log().lines())
      if (line.find("data file not loaded") != std::string::npos) {
        ++reasons;
        EXPECT_EQ(line.rfind(c.line, 0), 0u) << c.name << ": " << line;
      }
    EXPECT_EQ(reasons, 1u) << c.name;
  }
}

TEST(ConnectionCode, ProgressIsPublishedWhileTheRequestRuns) {
  LoadWorld* w = nullptr;
  ScriptedFetcher fetch([&] { return w->tw->world().clock().time; });
  LoadWorld world(fetch, "http://data.test/Velmar/php/dataJson.txt");
  w = &world;
  fetch.scriptNext(ScriptedFetcher::Result::ok(testing::validDocument().dump()),
                   ScriptedFetcher::Finish::afterSeconds(2.0));
  // The load is begun directly because runLoad() would carry on to the end. Stopping after 1
  // second of a 2-second fetch leaves the progress strictly between 0 and 1.
  world.starter->begin(*world.code);
  world.tw->run().seconds(1.0);
  EXPECT_GT(world.code->connection_progress, 0.0f);
  EXPECT_LT(world.code->connection_progress, 1.0f);
}

// A folder served on loopback, laid out as the maker's server.
class LoadFromServer : public ::testing::Test {
 protected:
  // Writes the body where the address path expects it and starts the server on it. It must come
  // before load(), which needs the server's address. The process id and test name keep folders
  // apart when several test processes run at once.
  void serve(const std::string& body) {
    // A parameterised test's name holds a '/': one folder, not a folder in a folder.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = std::filesystem::temp_directory_path() /
           ("kaiwa-serve-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir_ / "Velmar" / "php");
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before the server starts.
    std::ofstream(dir_ / "Velmar" / "php" / "dataJson.txt", std::ios::binary) << body;
    log_.setEcho(false);
    // Port 0 lets the system choose a free port, and baseUrl() then tells which one it was.
    const Result<> started = server_.start(dir_.string(), "127.0.0.1", 0);
    ASSERT_TRUE(started) << started.reason();
  }
  // The world is built here and not in the fixture's constructor, because its address is known
  // only once the server runs.
  int load(const std::string& path = "/Velmar/php/dataJson.txt") {
    world_ = std::make_unique<LoadWorld>(fetch_, server_.baseUrl() + path);
    return world_->runLoad(60 * 30);
  }
  // The world goes first because it uses the fetcher and may still talk to the server; the folder
  // goes last, after the server has stopped serving from it.
  void TearDown() override {
    world_.reset();
    server_.stop();
    std::filesystem::remove_all(dir_);
  }
  // The log is declared first because the server and the fetcher take it in their initialisers.
  Log log_;
  ContentServer server_{log_};
  CurlFetcher fetch_{log_};
  std::filesystem::path dir_;
  std::unique_ptr<LoadWorld> world_;
};

TEST_F(LoadFromServer, TheShippedDataFileLoads) {
  serve(testing::shippedDataFile());
  ASSERT_EQ(load(), ConnectionCode::CONNECTION_SUCCESS);
  const DataCode& data = world_->data->data();
  for (int stage = 0; stage < DataCode::STAGE_MAX; ++stage) {
    // A title has to be present as well as non-empty, so the optional is tested before its text is
    // looked at. Row 0 must hold a message, since a stage starts there.
    EXPECT_TRUE(data.DATA_TITLES[stage] && !data.DATA_TITLES[stage]->empty()) << stage;
    EXPECT_TRUE(data.getDataStory_MES(stage, 0) && !data.getDataStory_MES(stage, 0)->empty())
        << stage;
  }
  EXPECT_NE(data.SOCIAL_MESSAGE->find("<url>"), std::string::npos);
}

TEST_F(LoadFromServer, BackslashesAreRemovedAndEscapedSlashesReadAsSlashes) {
  testing::Json doc = testing::validDocument();
  // With the C++ escapes read, these strings hold "\/" and "back\slash". JSON knows "\/" but has
  // no escape "\s", so the second one loads only because backslashes are removed before parsing.
  doc["android_store_url"] = testing::Json::str("https:\\/\\/store.example.org\\/app");
  doc["Title3"] = testing::Json::str("back\\slash");
  serve(doc.dump());
  ASSERT_EQ(load(), ConnectionCode::CONNECTION_SUCCESS);
  EXPECT_EQ(world_->data->data().ANDROID_STORE_URL, "https://store.example.org/app");
  EXPECT_EQ(world_->data->data().DATA_TITLES[3], "backslash");
}

// The body is a function so that the document is built when the test runs, not while the table of
// cases is being set up.
struct BadBody {
  const char* name;
  std::function<std::string()> body;
};

class LoadFailsFromServer : public LoadFromServer, public ::testing::WithParamInterface<BadBody> {};

TEST_P(LoadFailsFromServer, WithTheErrorStatus) {
  serve(GetParam().body());
  EXPECT_EQ(load(), ConnectionCode::CONNECTION_ERROR);
}

// The last argument turns each case's name into the end of its test name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, LoadFailsFromServer,
                         ::testing::Values(BadBody{"StageLackingElement255",
                                                   [] {
                                                     testing::Json doc = testing::validDocument();
                                                     doc["Story5"].erase("element255");
                                                     return doc.dump();
                                                   }},
                                           BadBody{"TunableWrittenAsANumber",
                                                   [] {
                                                     testing::Json doc = testing::validDocument();
                                                     // The same value in quotes would be accepted;
                                                     // tunables are expected as numbers written inside
                                                     // strings.
                                                     doc["android_trap_center_count"] =
                                                         testing::Json::raw("5");
                                                     return doc.dump();
                                                   }},
                                           BadBody{"EmptyBody", [] { return std::string(); }},
                                           BadBody{"BodyIsAnArray",
                                                   [] { return std::string("[1, 2, 3]"); }}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(LoadFromServer, AnHttpErrorGivesTheErrorStatus) {
  serve(testing::validDocument().dump());
  // The server is up and has a good file, but a different path is asked for, so the failure comes
  // from the HTTP status and not from the connection.
  EXPECT_EQ(load("/Velmar/php/missing.txt"), ConnectionCode::CONNECTION_ERROR);
}

TEST(ConnectionCodeDeadServer, ARefusedConnectionGivesTheErrorStatus) {
  Log log;
  log.setEcho(false);
  CurlFetcher fetch(log);
  // Nothing is expected to listen on port 1 of loopback, so the connection is refused at once and
  // no server is needed.
  LoadWorld world(fetch, "http://127.0.0.1:1/Velmar/php/dataJson.txt");
  EXPECT_EQ(world.runLoad(60 * 30), ConnectionCode::CONNECTION_ERROR);
}

}  // namespace
}  // namespace kaiwa::game
