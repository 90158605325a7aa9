// A process killed in the middle of a save must leave the store as its last complete save:
// never corrupt, never half written, never older than what save() reported as committed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "engine/store/preference_store.h"
#include "engine/store/store_test_support.h"

namespace kaiwa::store_test {
namespace {

using OpenResult = PreferenceStore::OpenResult;

constexpr int kKeys = 21;  // as many as the game writes in one save; the last one a float

std::string counterKey(int i) {
  return "counter[" + std::to_string(i) + "]";
}

// Saves forever, each save putting the next counter value into every key, and writes each
// value to report_fd once save() has returned true. Ends by SIGKILL (or SIGPIPE, should the
// parent stop listening).
[[noreturn]] void saveForever(const std::string& path, int report_fd) {
  Log log;
  log.setEcho(false);
  PreferenceStore store(log);
  const OpenResult opened = store.open(path);
  if (opened != OpenResult::Opened && opened != OpenResult::Created) _exit(2);
  int value = store.getInt(counterKey(0));
  for (;;) {
    ++value;
    for (int i = 0; i < kKeys - 1; ++i) store.setInt(counterKey(i), value);
    store.setFloat(counterKey(kKeys - 1), static_cast<float>(value));
    if (!store.save()) _exit(3);
    if (write(report_fd, &value, sizeof value) != sizeof value) _exit(4);
  }
}

// The saving process, killed and reaped at the latest when this goes out of scope.
class SavingChild {
 public:
  explicit SavingChild(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      saveForever(path, fds[1]);
    }
    close(fds[1]);
    reports_ = fds[0];
  }
  ~SavingChild() {
    kill();
    if (reports_ >= 0) close(reports_);
  }
  SavingChild(const SavingChild&) = delete;
  SavingChild& operator=(const SavingChild&) = delete;

  bool started() const { return pid_ > 0 && reports_ >= 0; }
  // The next committed value; false once the child is gone and every report was read.
  bool nextReport(int& value) const { return read(reports_, &value, sizeof value) == sizeof value; }
  // Kills the child and gives its wait status (0 when it was already reaped).
  int kill() {
    if (pid_ <= 0) return 0;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int reports_ = -1;
};

TEST(PreferenceStoreCrash, KillingASaveLoopAtRandomMomentsAlwaysLeavesTheLastCommittedSave) {
  constexpr int kRounds = 30;
  const TempDir dir;
  const std::string path = dir.file("prefs.db");
  std::mt19937 random(20240521);
  int last_reported = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      SavingChild child(path);
      ASSERT_TRUE(child.started());
      // Let it commit a few saves, then kill it somewhere in a later one.
      const int saves = std::uniform_int_distribution(1, 5)(random);
      for (int i = 0, value = 0; i < saves && child.nextReport(value); ++i) last_reported = value;
      usleep(static_cast<useconds_t>(std::uniform_int_distribution(0, 3000)(random)));
      const int status = child.kill();
      ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);
      for (int value = 0; child.nextReport(value);) last_reported = value;
    }
    ASSERT_GT(last_reported, 0);

    Log log;
    log.setEcho(false);
    log.setCapture(true);
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Opened);
    const int value = store.getInt(counterKey(0));
    EXPECT_GE(value, last_reported);
    EXPECT_LE(value, last_reported + 1);  // at most the save that was killed before reporting
    for (int i = 1; i < kKeys - 1; ++i) EXPECT_EQ(store.getInt(counterKey(i)), value) << i;
    EXPECT_EQ(store.getFloat(counterKey(kKeys - 1)), static_cast<float>(value));
    EXPECT_TRUE(log.lines().empty());
  }
}

}  // namespace
}  // namespace kaiwa::store_test
