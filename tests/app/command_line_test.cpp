// The program's command line: numbers and settings that do not fit are refused before anything
// starts, with a message naming the option or setting and what it takes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_command.h"

namespace {

using Outcome = kaiwa::testing::CommandOutcome;

// Runs the program through a shell and returns its exit code with stdout and stderr merged. The
// arguments are pasted in unquoted, so the shell splits them: '' in a case arrives as one empty
// argument. --prefs goes after them, so a case must be a command line that can take one more
// option at its end.
Outcome runKaiwa(const std::string& arguments) {
  // The process id keeps test programs running side by side out of each other's store. Calls
  // inside one process share this path, so they have to run one after the other.
  const std::string prefs = (std::filesystem::temp_directory_path() /
                             ("kaiwa-cli-" + std::to_string(::getpid())) / "prefs.sqlite")
                                .string();
  const Outcome outcome = kaiwa::testing::runCommand(std::string(KAIWA_BINARY) + " " + arguments +
                                                     " --prefs " + prefs + " 2>&1");
  // Takes away the folder and not just the database, so the next call starts without saved
  // progress. If the program was refused before it made the folder, remove_all finds nothing and
  // that is no error.
  std::filesystem::remove_all(std::filesystem::path(prefs).parent_path());
  return outcome;
}

TEST(CommandLine, RefusesNumbersAndSettingsThatDoNotFit) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  // The numbers sit at the edges: 2147483648 is one past the largest 32-bit signed value, and
  // 99999999999999999999 does not fit in 64 bits either, so a parser that wraps or clamps shows up
  // here. 0x10 and 1e3 catch one that reads other notations or stops at the first odd character.
  const Case cases[] = {
      {"play --headless --frames 0x10",
       "--frames: takes a whole number of frames from 0 to 2147483647, not '0x10'"},
      {"play --headless --frames 2147483648",
       "--frames: takes a whole number of frames from 0 to 2147483647"},
      {"play --headless --frames 99999999999999999999", "--frames: takes a whole number of frames"},
      {"play --headless --frames -2", "--frames: takes a whole number of frames"},
      {"--headless --frames 1e3", "--frames: takes a whole number of frames"},
      {"play --headless --frames 1 --set fetch_max_body_bytes=0x10",
       "--set: setting 'fetch_max_body_bytes' takes a whole number from 1 to 1073741824, not "
       "'0x10'"},
      {"play --headless --frames 1 --set seed=banana",
       "--set: setting 'seed' takes a whole number"},
      {"play --headless --frames 1 --set data_url=file:///etc/passwd",
       "--set: setting 'data_url' takes an http or https URL, or nothing"},
      {"play --headless --frames 1 --set colour=red", "--set: unknown setting 'colour'"},
      {"serve . --port 70000", "--port: takes a port number from 0 to 65535, not '70000'"},
      {"serve . --port -1", "--port: takes a port number from 0 to 65535"},
      {"serve . --port 0x50", "--port: takes a port number from 0 to 65535"},
      {"serve . --bind ''", "--bind: takes a numeric IPv4 or IPv6 address"},
      {"serve . --bind localhost", "--bind: takes a numeric IPv4 or IPv6 address"},
      {"serve . --bind 127.0.0.1:80", "--bind: takes a numeric IPv4 or IPv6 address"},
  };
  // Each message is searched for as a part of the output, so an entry may stop before the "not
  // '...'" tail. The trace names the command line that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = runKaiwa(c.arguments);
    // Any failing code will do here; the exact values are held by the next test.
    EXPECT_NE(outcome.exit_code, 0);
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
  }
}

// 0 done, 1 failure, 2 usage error, the same for every verb.
TEST(CommandLine, ExitsWithZeroOneOrTwo) {
  struct Case {
    const char* arguments;
    int exit_code;
  };
  // Code 2 covers the command lines that cannot be understood, and also a file given to check that
  // does not exist. Code 1 is for runs whose options are well formed but whose transcript or
  // content folder cannot be used.
  const Case cases[] = {
      {"--version", 0},
      {"--help", 0},
      {"notifications --help", 0},
      {"play --headless --frames 0", 0},
      {"--bogus", 2},
      {"play --frames x", 2},
      {"play extra", 2},
      {"play --headless --frames 1 --set colour=red", 2},
      {"play --headless --frames 1 --data-url ftp://example.com/x", 2},
      {"autoplay --stages 9", 2},
      {"autoplay --miss-rate 2", 2},
      {"serve", 2},
      {"notifications --test --deliver", 2},
      {"check /nonexistent/dataJson.txt", 2},
      {"autoplay --transcript /nonexistent/folder/chat.txt", 1},
      {"play --headless --frames 1 --content /nonexistent/content", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = runKaiwa(c.arguments);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.output;
  }
  // KAIWA_VERSION has to be a string literal, since the compiler joins it to "kaiwa " next to it.
  EXPECT_NE(runKaiwa("--version").output.find("kaiwa " KAIWA_VERSION), std::string::npos);
  EXPECT_NE(runKaiwa("--help").output.find("0 done, 1 failure, 2 usage error"), std::string::npos);
}

TEST(CommandLine, AcceptsTheLargestFrameCount) {
  // Zero frames: the game is set up and ends before its first frame.
  EXPECT_EQ(runKaiwa("play --headless --frames 0").exit_code, 0);
  // --help is there so that the largest count is given on the command line without that many
  // frames being played.
  const Outcome outcome = runKaiwa("play --headless --frames 2147483647 --help");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
}

}  // namespace

namespace {

// Works on a full copy of the content with one prefab file taken out, so the source tree stays as
// it is. The run must end with 1, name the prefab and say that the scene is broken, instead of
// playing its five frames.
TEST(CommandLine, ABrokenMainSceneFailsTheProgramAndNamesWhatIsMissing) {
  namespace fs = std::filesystem;
  const fs::path content =
      fs::temp_directory_path() / ("kaiwa-broken-content-" + std::to_string(::getpid()));
  // A copy left by an earlier process with the same id would make fs::copy throw, because without
  // an overwrite option it refuses files that exist.
  fs::remove_all(content);
  fs::copy(fs::path(KAIWA_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  fs::remove(content / "Resources/Prefabs/prefabHintBase.json");

  // --content stands before the verb here, while the table above puts it after, so both places are
  // exercised.
  const Outcome outcome = runKaiwa("--content " + content.string() + " play --headless --frames 5");
  fs::remove_all(content);
  EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("prefabHintBase"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("the main scene is broken"), std::string::npos) << outcome.output;
}

}  // namespace
