// The program in a home of its own: the log goes to the state folder with time and level while
// stderr gets only the warnings; the player's settings file wins over the game's and --set
// over both; a broken one is left out with a warning and the game still starts.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/file_io.h"

namespace {

namespace fs = std::filesystem;

class UserFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() / ("kaiwa-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "config" / "kaiwa");
  }
  void TearDown() override { fs::remove_all(home); }
  // Runs `kaiwa ARGS` with HOME and the XDG folders in the test's home; stderr only.
  std::string run(const std::string& arguments, int& status) {
    const std::string command = "cd / && env -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME='" +
                                home.string() + "' XDG_CONFIG_HOME='" + (home / "config").string() +
                                "' XDG_STATE_HOME=relative/state " + KAIWA_BINARY + " " +
                                arguments + " 2>&1 >/dev/null </dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int raw = pipe ? pclose(pipe) : -1;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
  }
  void userSettings(const std::string& text) {
    std::ofstream(home / "config" / "kaiwa" / "settings.json") << text;
  }
  fs::path home;
};

TEST_F(UserFiles, LogInTheStateFolderAndTheUsersSettingsOverTheGames) {
  // Nothing listens on port 1: the data file's fetch fails at once, with a warning.
  userSettings("{\"data_url\": \"http://127.0.0.1:1/user/dataJson.txt\"}");
  int status = -1;
  std::string err = run("play --headless --frames 30", status);
  EXPECT_EQ(status, 0) << err;
  EXPECT_NE(err.find("WARNING: fetch failed: http://127.0.0.1:1/user/"), std::string::npos) << err;
  EXPECT_EQ(err.find("INFO"), std::string::npos) << "only problems on stderr: " << err;
  EXPECT_EQ(err.find("=== "), std::string::npos) << err;
  // A relative XDG_STATE_HOME is ignored: the log is in ~/.local/state, not in "/relative".
  const std::string log =
      kaiwa::readFile((home / ".local" / "state" / "kaiwa" / "kaiwa.log").string()).value_or("");
  EXPECT_NE(log.find(" INFO kaiwa: SDL2"), std::string::npos) << log;
  EXPECT_NE(log.find(" WARNING fetch failed"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(home / ".local" / "share" / "kaiwa" / "prefs.sqlite"));

  err =
      run("play --headless --frames 30 --set data_url=http://127.0.0.1:1/set/dataJson.txt", status);
  EXPECT_NE(err.find("fetch failed: http://127.0.0.1:1/set/"), std::string::npos) << err;

  err = run("play --headless --frames 30 --verbose", status);
  EXPECT_NE(err.find("=== "), std::string::npos) << "--verbose shows every line: " << err;
}

TEST_F(UserFiles, ABrokenSettingsFileIsLeftOutWholeAndTheGameStarts) {
  for (const char* text :
       {"{\"colour\": \"red\"}", "{\"seed\": \"banana\", \"data_url\": \"\"}", "{\"data_url\": "}) {
    SCOPED_TRACE(text);
    userSettings(text);
    int status = -1;
    const std::string err = run("play --headless --frames 1", status);
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(err.find("WARNING: settings: "), std::string::npos) << err;
    EXPECT_NE(err.find("the file is ignored"), std::string::npos) << err;
  }
}

}  // namespace
