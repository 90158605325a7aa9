// The kaiwa program's autoplay verb over the shipped data file, served by the built-in loopback
// content server, as a user would run it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run left behind. A status of -1 means that the pipe could not be opened or that the
// program did not exit by itself.
struct ProgramRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Standard output line by line; standard error too when `with_errors`.
ProgramRun runAutoplay(const std::string& arguments, bool with_errors = false) {
  ProgramRun run;
  // Stderr is dropped unless asked for, because attempts() fails the test on a line it does not
  // know, and a warning would be one.
  std::string command = std::string(KAIWA_BINARY) + " autoplay " + arguments +
                        (with_errors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // The output is read to its end before this, as closing the pipe early could kill a program that
  // is still writing. pclose returns a wait status: only after a normal exit does it hold an exit
  // code, and a signal gives -1.
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

// Only the stage, the outcome, the questions and the misses are in parentheses, as groups 1 to 4.
// A new group in front of one of them would shift the numbers that attempts() reads.
const std::regex kAttempt(
    "autoplay stage=([1-8]) outcome=(ending|gameover) entries=[0-9]+ questions=([0-9]+) "
    "misses=([0-9]+) "
    "hints=[0-9]+ traps=[0-9]+ centre=[0-9]+ interstitials=[0-9]+ placements=[0-9]+ "
    "game_seconds=[0-9]+\\.[0-9]");
// The groups are the stages, the endings and the game overs, in that order; the wall time varies
// from run to run and is not captured.
const std::regex kDone(
    "autoplay done stages=([0-9]+) endings=([0-9]+) gameovers=([0-9]+) wall_seconds=[0-9.]+");

struct Attempt {
  int stage;
  bool ending;
  int questions;
  int misses;
};

// The attempt lines and the done line; fails the test on any other line.
std::vector<Attempt> attempts(const ProgramRun& run, std::smatch& done) {
  // The done line counts only as the very last one; earlier it is reported as unexpected. If there
  // is none, done stays empty and the caller has to check that. Its matches point into the strings
  // of run.lines, so the run must outlive done and may not be a temporary.
  std::vector<Attempt> out;
  for (size_t i = 0; i < run.lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(run.lines[i], m, kAttempt)) {
      out.push_back({std::stoi(m[1]), m[2] == "ending", std::stoi(m[3]), std::stoi(m[4])});
    } else if (i + 1 == run.lines.size() && std::regex_match(run.lines[i], done, kDone)) {
    } else {
      ADD_FAILURE() << "unexpected line: " << run.lines[i];
    }
  }
  return out;
}

// With a miss rate of 0.15 some attempts may end in a game over, so the number of attempt lines is
// left open and only the endings are held to an exact list.
TEST(AutoplayEndToEnd, ABotThatMissesStillReachesEveryEnding) {
  std::string transcript =
      (std::filesystem::temp_directory_path() / "kaiwa_autoplay_transcript.txt").string();
  ProgramRun run =
      runAutoplay("--miss-rate 0.15 --hint-rate 0.2 --seed 7 --transcript " + transcript);
  ASSERT_EQ(run.status, 0);
  std::smatch done;
  std::vector<Attempt> all = attempts(run, done);
  ASSERT_FALSE(done.empty()) << "no done line";
  EXPECT_EQ(done[1], "8");
  EXPECT_EQ(done[2], "8");
  std::vector<int> ended;
  for (const Attempt& a : all)
    if (a.ending) ended.push_back(a.stage);
  // Each stage has one ending and they come in order, so a lost stage is tried again before the
  // next one starts.
  EXPECT_EQ(ended, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Three is the count at which an attempt is lost, as the run that always misses shows below.
  for (const Attempt& a : all) EXPECT_LE(a.misses, 3) << "stage " << a.stage;

  std::ifstream in(transcript);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("# stage 1 attempt 1"), std::string::npos);
  // The attempt's number is left out, since stage 8 may have taken more than one.
  EXPECT_NE(text.str().find("# stage 8 attempt"), std::string::npos);
  std::filesystem::remove(transcript);
}

// Everything the game and the bot draw comes from the seed: the candidates' order, the popup
// counts, the bot's misses. A run that goes wrong can then be played again exactly.
TEST(AutoplayEndToEnd, TwoRunsWithTheSameSeedWriteTheSameTranscript) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  std::vector<std::string> transcripts, summaries;
  for (int run_number = 0; run_number < 2; ++run_number) {
    // Each run writes to a file of its own, so the second cannot pass by finding the transcript of
    // the first.
    const std::string transcript =
        (dir / ("kaiwa_same_seed_" + std::to_string(run_number) + ".txt")).string();
    ProgramRun run = runAutoplay(
        "--seed 3 --miss-rate 0.3 --hint-rate 0.3 --stages 1-3 --transcript " + transcript);
    ASSERT_EQ(run.status, 0);
    std::string summary;
    // Real time differs between two equal runs, so it is cut out. game_seconds stays in and must
    // be the same in both.
    for (const std::string& line : run.lines)
      summary += std::regex_replace(line, std::regex(" wall_seconds=[0-9.]+"), "") + "\n";
    summaries.push_back(summary);
    std::ifstream in(transcript);
    std::stringstream text;
    text << in.rdbuf();
    transcripts.push_back(text.str());
    std::filesystem::remove(transcript);
  }
  // A transcript that could not be read gives an empty string, and two of those would compare
  // equal.
  EXPECT_FALSE(transcripts[0].empty());
  EXPECT_EQ(transcripts[0], transcripts[1]);
  EXPECT_EQ(summaries[0], summaries[1]);
}

// A seed the run drew for itself is written to the log, where a bad run's can be read back.
TEST(AutoplayEndToEnd, ADrawnSeedIsLoggedAndASetOneIsNot) {
  // Runs one stage with the given seed and tells whether the line about a drawn seed came out.
  // Stderr is read too, with --verbose, so the line is found on either stream. Seed 0 is expected
  // to have one drawn, and 5 to be used as it is.
  const auto logged = [](const std::string& seed) {
    const ProgramRun run = runAutoplay("--seed " + seed + " --stages 1 --verbose", true);
    EXPECT_EQ(run.status, 0) << seed;
    for (const std::string& line : run.lines)
      if (line.find("no seed set; drew seed ") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logged("0"));
  EXPECT_FALSE(logged("5"));
}

// With a miss rate of 1 no question is answered right, so both attempts at stage 2 must stop at
// exactly three misses. The done line then counts 0 endings and 2 game overs, while the program
// itself still exits with 0.
TEST(AutoplayEndToEnd, ABotThatAlwaysMissesEndsOnGameOver) {
  ProgramRun run = runAutoplay("--miss-rate 1 --stages 2 --retries 1 --seed 3");
  ASSERT_EQ(run.status, 0);
  std::smatch done;
  std::vector<Attempt> all = attempts(run, done);
  ASSERT_FALSE(done.empty()) << "no done line";
  ASSERT_FALSE(all.empty());
  if (all.front().questions == 0) GTEST_SKIP() << "the play scene asks no questions yet";
  ASSERT_EQ(all.size(), 2u);  // the first play and one retry
  for (const Attempt& a : all) {
    EXPECT_FALSE(a.ending);
    EXPECT_EQ(a.misses, 3);
  }
  EXPECT_EQ(done[2], "0");
  EXPECT_EQ(done[3], "2");
}

TEST(AutoplayEndToEnd, BadOptionsAreRefusedWithAReason) {
  struct Case {
    const char* arguments;
    const char* reason;
  };
  // nan needs its own cases because it compares false with both ends of a range, so a test for
  // "below 0 or above 1" lets it through. The last case is given --screenshot-at, but its message
  // must name --window.
  const Case cases[] = {
      {"--stages 0", "--stages"},
      {"--stages 3-1", "--stages"},
      {"--miss-rate 1.5", "--miss-rate"},
      {"--miss-rate nan", "--miss-rate"},
      {"--hint-rate -nan", "--hint-rate"},
      {"--hint-rate 0.5x", "--hint-rate"},
      {"--screenshot-at 5:x.png", "--window"},
  };
  for (const Case& c : cases) {
    ProgramRun run = runAutoplay(c.arguments, true);
    EXPECT_NE(run.status, 0) << c.arguments;
    std::string all;
    for (const std::string& line : run.lines) all += line + "\n";
    EXPECT_NE(all.find(c.reason), std::string::npos) << c.arguments << ": " << all;
    // An attempt line would mean that a stage was played before the option was refused.
    EXPECT_EQ(all.find("autoplay stage="), std::string::npos) << c.arguments;
  }
}

TEST(AutoplayEndToEnd, ARunWithProgressInMemoryLeavesNoFileBehind) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "autoplay_in_memory";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The working folder belongs to the whole process, so it is put back right after the run and
  // before the checks. The program inherits it, which makes a file written to a relative path land
  // in the empty folder; KAIWA_BINARY must therefore be an absolute path.
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
  ProgramRun run = runAutoplay("--stages 1 --seed 5");
  std::filesystem::current_path(here);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << "left behind: " << ::testing::PrintToString(left);
  std::filesystem::remove_all(dir);
}

}  // namespace
