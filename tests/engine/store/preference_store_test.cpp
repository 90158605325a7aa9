/*
 * Checks that a store of int and float preferences gives back what was set, on disk and in memory,
 * also when keys, rows, paths or saves go bad. Many tests follow one path: a first store sets and
 * saves in an inner scope, is destroyed, and a second store on the same path must report Opened
 * and hold the expected entries. The fixture supplies a fresh folder, a path in it and a captured
 * log whose lines are counted. Tests that need a save to fail part-way run it in a forked child,
 * which reports by exit code, and the parent then reopens the file to see what was committed.
 */
#include "engine/store/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>
#include <variant>

#include "engine/store/store_test_support.h"

namespace kaiwa::store_test {
namespace {

using OpenResult = PreferenceStore::OpenResult;

// The alternative held by value picks the type under test: {"k", 1} goes through setInt and {"k",
// 1.0f} through setFloat, so the f suffix in the tables matters.
struct Entry {
  std::string key;
  std::variant<int, float> value;
};

// An int key must read as that int and as float 0; a float key the other way round. Floats
// compare bit for bit (so -0.0 stays negative), NaN as any NaN.
void expectHolds(const PreferenceStore& store, const Entry& entry) {
  SCOPED_TRACE("key \"" + entry.key + "\"");
  EXPECT_TRUE(store.hasKey(entry.key));
  if (const int* i = std::get_if<int>(&entry.value)) {
    EXPECT_EQ(store.getInt(entry.key), *i);
    // Comparing with 0u demands positive zero: -0.0f equals 0.0f under ==, but its sign bit is
    // set.
    EXPECT_EQ(std::bit_cast<uint32_t>(store.getFloat(entry.key)), 0u);
    return;
  }
  const float f = std::get<float>(entry.value);
  const float read = store.getFloat(entry.key);
  // NaN gets its own branch because its payload bits may differ after a round trip, and NaN never
  // equals itself.
  if (std::isnan(f)) {
    EXPECT_TRUE(std::isnan(read));
  } else {
    EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(f)) << read << " vs " << f;
  }
  EXPECT_EQ(store.getInt(entry.key), 0);
}

void set(PreferenceStore& store, const Entry& entry) {
  if (const int* i = std::get_if<int>(&entry.value)) {
    store.setInt(entry.key, *i);
  } else {
    store.setFloat(entry.key, std::get<float>(entry.value));
  }
}

// The table holds the edges of both types, where a detour through text or a narrower number would
// lose something: 0.1f has no exact binary form, and the smallest subnormal would round to zero.
TEST_F(StoreTest, ReopeningGivesBackEveryIntAndFloatExactly) {
  const std::vector<Entry> entries = {
      {"zero", 0},
      {"one", 1},
      {"minus one", -1},
      {"int max", INT_MAX},
      {"int min", INT_MIN},
      {"volume", 1.0f},
      {"a tenth", 0.1f},
      {"negative zero", -0.0f},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min()},
      {"largest float", FLT_MAX},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"minus infinity", -std::numeric_limits<float>::infinity()},
      {"not a number", std::numeric_limits<float>::quiet_NaN()},
  };
  {
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Created);
    for (const Entry& e : entries) set(store, e);
    ASSERT_TRUE(store.save());
  }
  // The first store is gone by now, so what this one returns can only come from the file.
  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::Opened);
  for (const Entry& e : entries) expectHolds(store, e);
  EXPECT_FALSE(store.hasKey("never set"));
  EXPECT_EQ(store.getInt("never set"), 0);
  EXPECT_EQ(store.getFloat("never set"), 0.0f);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(StoreTest, SettingAKeyAsTheOtherTypeReplacesItsTypeAlsoOnDisk) {
  {
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Created);
    store.setInt("was int", 5);
    store.setFloat("was float", 2.5f);
    // This save puts rows of the first types on disk, so the later one has to replace existing
    // rows and not just insert new ones.
    ASSERT_TRUE(store.save());
    store.setFloat("was int", 0.25f);
    store.setInt("was float", 7);
    expectHolds(store, {"was int", 0.25f});
    expectHolds(store, {"was float", 7});
    ASSERT_TRUE(store.save());
  }
  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::Opened);
  expectHolds(store, {"was int", 0.25f});
  expectHolds(store, {"was float", 7});
}

TEST_F(StoreTest, ReadsSeeTheBufferAtOnceAndASaveCommitsEverySetCall) {
  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::Created);
  store.setInt("check", 1);
  store.setInt("check", 2);
  store.setFloat("data_volume", 1.0f);
  EXPECT_EQ(store.getInt("check"), 2);
  EXPECT_EQ(store.getFloat("data_volume"), 1.0f);
  // Counts set calls, not keys: two for "check" and one for "data_volume" make 3, though only two
  // keys hold a value.
  EXPECT_EQ(store.pendingWrites(), 3u);

  ASSERT_TRUE(store.save());
  EXPECT_EQ(store.pendingWrites(), 0u);
  EXPECT_EQ(store.lastSaveWriteCount(), 3u);
  EXPECT_EQ(store.getInt("check"), 2);

  ASSERT_TRUE(store.save());
  // The count belongs to the latest save alone, so an empty save resets it from 3 to 0.
  EXPECT_EQ(store.lastSaveWriteCount(), 0u);
}

// A key set to what it holds is no write: a save of nothing new leaves the files untouched
// (the game saves its whole state at every start). A new value of the same number under the
// other type, or -0 for 0, is new and is written.
TEST_F(StoreTest, ASaveOfValuesAlreadyHeldWritesNothingAndAnyOtherValueIsWritten) {
  // Each case saves held, then sets and saves set; written says whether that second save may touch
  // the WAL file.
  struct Case {
    const char* what;
    Entry held, set;
    bool written;
  } cases[] = {
      {"the same int", {"k", 7}, {"k", 7}, false},
      {"the same float", {"k", 0.25f}, {"k", 0.25f}, false},
      {"another int", {"k", 7}, {"k", 8}, true},
      {"-0 for 0", {"k", 0.0f}, {"k", -0.0f}, true},
      {"the number under the other type", {"k", 1}, {"k", 1.0f}, true},
      {"0 for -0", {"k", -0.0f}, {"k", 0.0f}, true},
      {"the same NaN",
       {"k", std::numeric_limits<float>::quiet_NaN()},
       {"k", std::numeric_limits<float>::quiet_NaN()},
       false},
  };
  auto lastWrite = [&] {
    // Zeroed first, so a missing WAL file gives the pair (0, 0) instead of leftover stack bytes.
    struct stat st {};
    ::stat((path + "-wal").c_str(), &st);
    return std::pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one path, so both files must go before the next open can report Created; the
    // stores of the previous case are already closed.
    std::remove(path.c_str());
    std::remove((path + "-wal").c_str());
    {
      PreferenceStore store(log);
      ASSERT_EQ(store.open(path), OpenResult::Created);
      set(store, c.held);
      ASSERT_TRUE(store.save());
      // Both time stamps are taken while the store is open, because SQLite may checkpoint and
      // delete the WAL when the last connection closes.
      const auto before = lastWrite();
      usleep(2000);  // a write now would show in the time stamp
      set(store, c.set);
      ASSERT_TRUE(store.save());
      EXPECT_EQ(lastWrite() != before, c.written);
    }
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Opened);
    expectHolds(store, c.set);
  }
}

TEST_F(StoreTest, WritesNotSavedAreDroppedWhenTheStoreCloses) {
  {
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Created);
    store.setInt("check", 1);
    ASSERT_TRUE(store.save());
    // One unsaved write overwrites a saved key and the next adds a new key; after the reopen the
    // first must be back at 1 and the second absent.
    store.setInt("check", 2);
    store.setInt("data_is_review", 1);
  }
  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::Opened);
  EXPECT_EQ(store.getInt("check"), 1);
  EXPECT_FALSE(store.hasKey("data_is_review"));
}

TEST_F(StoreTest, KeysAreStoredExactlyAsGivenWhateverTheyHold) {
  // The two keys with a NUL inside are built with an explicit length (3 + 1 + 6 = 10 and 3 + 1 + 5
  // = 9), since a plain literal would end at the NUL and make both "nul".
  const std::vector<Entry> entries = {
      {"", 1},
      {"it's", 2},
      {"x'); DROP TABLE prefs; --", 3},
      {"?1", 4},
      {std::string("nul\0inside", 10), 5},
      {std::string("nul\0other", 9), 6},
      {"\xe3\x81\x82", 7},
      {"data_clear[7]", 8},
      {std::string(10000, 'k'), 9},
  };
  {
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Created);
    for (const Entry& e : entries) set(store, e);
    ASSERT_TRUE(store.save());
  }
  {
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Opened);
    for (const Entry& e : entries) expectHolds(store, e);
    // Would be found if a key were cut at its NUL byte.
    EXPECT_FALSE(store.hasKey("nul"));
  }
  RawDb raw(path);
  // Keys that had been merged into one row would make this count smaller than the table.
  EXPECT_EQ(raw.queryInt("SELECT count(*) FROM prefs"), (long long)entries.size());
}

TEST_F(StoreTest, OpeningMakesMissingFolders) {
  const std::string nested = dir.file("a/b/prefs.db");
  {
    PreferenceStore store(log);
    ASSERT_EQ(store.open(nested), OpenResult::Created);
    store.setInt("check", 1);
    ASSERT_TRUE(store.save());
  }
  PreferenceStore store(log);
  ASSERT_EQ(store.open(nested), OpenResult::Opened);
  EXPECT_EQ(store.getInt("check"), 1);
}

TEST_F(StoreTest, AnInMemoryStoreSavesAndReads) {
  PreferenceStore store(log);
  ASSERT_EQ(store.open(":memory:"), OpenResult::Created);
  store.setFloat("data_volume", 1.0f);
  ASSERT_TRUE(store.save());
  EXPECT_EQ(store.getFloat("data_volume"), 1.0f);
  EXPECT_TRUE(store.isOpen());
}

TEST_F(StoreTest, WhereNoStoreCanBeMadeOpenFailsAndTheStoreRunsDetached) {
  struct Case {
    const char* name;
    std::string store_path;
    std::function<void()> make_obstacle;
  };
  const std::string blocker = dir.file("blocker");
  const Case cases[] = {
      {"a folder where the file should be", blocker,
       [&] { std::filesystem::create_directory(blocker); }},
      {"a file where the folder should be", blocker + "/prefs.db",
       [&] { writeBytes(blocker, "keep me"); }},
      {"no path at all", "", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the obstacle of the case before, which may be a folder or a file, so remove_all fits
    // both.
    std::filesystem::remove_all(blocker);
    c.make_obstacle();
    const bool was_folder = std::filesystem::is_directory(blocker);
    const std::string bytes_before = readBytes(blocker);
    log.clear();

    PreferenceStore store(log);
    EXPECT_EQ(store.open(c.store_path), OpenResult::Failed);
    EXPECT_FALSE(store.isOpen());
    // An ASSERT, since the next line indexes the first log line and must not run on an empty list.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(c.store_path), std::string::npos) << log.lines()[0];

    store.setInt("check", 1);
    EXPECT_EQ(store.getInt("check"), 1);
    EXPECT_FALSE(store.save());
    // The refused save leaves the write buffered, and "check" stays readable although nothing can
    // be stored.
    EXPECT_EQ(store.pendingWrites(), 1u);
    EXPECT_EQ(log.count("save refused"), 1u);
    EXPECT_EQ(std::filesystem::is_directory(blocker), was_folder);
    EXPECT_EQ(readBytes(blocker), bytes_before);
  }
}

TEST_F(StoreTest, RowsEditedByHandAreReadAsWellAsTheyCanBe) {
  {
    RawDb raw(path);
    // The value column has no declared type, so SQLite keeps what is inserted as it is: '12' stays
    // text, 1e12 stays a real and NULL is allowed.
    raw.exec(
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) "
        "WITHOUT ROWID");
    raw.exec(
        "INSERT INTO prefs VALUES ('as text', 'int', '12'), ('too big', 'int', 1e12), "
        "('too far', 'float', -1e300), ('null float', 'float', NULL), "
        "('unknown', 'bool', 1)");
  }
  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::Opened);
  EXPECT_EQ(store.getInt("as text"), 12);
  // 1e12 lies above INT_MAX (2147483647), so the read is clamped to that end and does not wrap.
  EXPECT_EQ(store.getInt("too big"), INT_MAX);
  // -1e300 is a valid double but beyond the range of float, so it becomes minus infinity.
  EXPECT_EQ(store.getFloat("too far"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(store.getFloat("null float")));
  EXPECT_FALSE(store.hasKey("unknown"));
  EXPECT_EQ(log.count("unknown type"), 1u);
}

// Runs body in a forked child and gives its exit code, or -1 when it did not exit by itself.
int exitCodeOfChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit skips the exit handlers and stdio flushing inherited from the parent, which would
  // otherwise run twice. The body has returned by then, so its local stores are already destroyed.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string batchKey(int i) {
  // The zero-padded number keeps keys at one length: batchKey(7) starts with "batch-00007" and has
  // 42 characters, well inside the buffer.
  char key[64];
  std::snprintf(key, sizeof key, "batch-%05d-long-enough-to-need-many-pages", i);
  return key;
}

// A store of a forked child's own, with a quiet log of its own.
struct ChildStore {
  ChildStore() {
    log.setEcho(false);
    log.setCapture(true);
  }
  // Must stay declared before store: members are constructed in this order, and store is given
  // this log.
  Log log;
  PreferenceStore store{log};
};

// Saves under a file size limit of 64 KiB, which a big save's WAL write runs into part-way
// (the signal for it ignored, so the write just fails); the limit is lifted again after.
bool saveUnderSmallFileLimit(PreferenceStore& store) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit original{};
  getrlimit(RLIMIT_FSIZE, &original);
  rlimit small = original;
  // Only the soft limit drops to 65536 bytes; the hard limit stays, which is what lets an
  // unprivileged process raise the soft one again.
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool saved = static_cast<bool>(store.save());
  setrlimit(RLIMIT_FSIZE, &original);
  return saved;
}

// A file size limit makes the WAL write fail part-way through a big save. The limit is set in
// a child process so that nothing else in the test binary feels it.
TEST_F(StoreTest, ASaveThatFailsPartWayCommitsNoneOfItAndKeepsItBuffered) {
  // At 42 characters a key, 3000 keys alone take 126000 bytes, nearly twice the 64 KiB limit.
  constexpr int kBatch = 3000;
  for (const bool save_again : {false, true}) {
    SCOPED_TRACE(save_again ? "saved again once the file may grow" : "closed after the failure");
    const std::string file = dir.file(save_again ? "again.db" : "closed.db");
    const int code = exitCodeOfChild([&] {
      // Expectations failing in a child would not reach the parent's test result, so each check
      // returns a code of its own, 10 to 15, that names the step.
      ChildStore child;
      PreferenceStore& store = child.store;
      if (store.open(file) != OpenResult::Created) return 10;
      store.setInt("before", 1);
      if (!store.save()) return 11;
      for (int i = 0; i < kBatch; ++i) store.setInt(batchKey(i), i + 1);
      if (saveUnderSmallFileLimit(store)) return 12;
      // The failed save must leave all 3000 writes pending and readable; key 7 holds 8 because
      // each key is set to its index plus one.
      if (store.pendingWrites() != size_t(kBatch) || store.getInt(batchKey(7)) != 8) return 13;
      if (child.log.count("save failed") != 1 || child.log.lines().size() != 1) return 14;

      if (save_again && (!store.save() || store.lastSaveWriteCount() != size_t(kBatch))) return 15;
      return 0;
    });
    ASSERT_EQ(code, 0);

    PreferenceStore store(log);
    ASSERT_EQ(store.open(file), OpenResult::Opened);
    EXPECT_EQ(store.getInt("before"), 1);
    // Counted rather than checked key by key, so a half-committed batch shows up as a number
    // between 0 and 3000.
    int present = 0;
    for (int i = 0; i < kBatch; ++i) {
      if (!store.hasKey(batchKey(i))) continue;
      ++present;
      EXPECT_EQ(store.getInt(batchKey(i)), i + 1);
    }
    EXPECT_EQ(present, save_again ? kBatch : 0);
  }
}

// Only the value a key holds when a save succeeds decides what is on disk: a key set away and
// back before the save, or set again to the value a failed save left buffered, reads back as
// its last value after a reopen.
TEST_F(StoreTest, AKeySetBackOrSetAgainAfterAFailedSaveReadsBackAsItsLastValue) {
  constexpr int kBatch = 3000;
  enum class Step { Save, FailedSave };
  struct Case {
    const char* what;
    std::vector<std::variant<int, Step>> steps;  // an int sets "k" to it
    int last;
  } cases[] = {
      {"set away and back", {1, Step::Save, 2, 1, Step::Save}, 1},
      {"set away, saved, and back", {1, Step::Save, 2, Step::Save, 1, Step::Save}, 1},
      {"set again after a failed save", {1, Step::Save, 2, Step::FailedSave, 2, Step::Save}, 2},
      {"set back after a failed save", {1, Step::Save, 2, Step::FailedSave, 1, Step::Save}, 1},
      {"failed twice, set back and forth",
       {1, Step::Save, 2, Step::FailedSave, 1, 2, Step::FailedSave, 2, Step::Save},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.file(std::string(c.what) + ".db");
    const int code = exitCodeOfChild([&] {
      ChildStore child;
      PreferenceStore& store = child.store;
      if (store.open(file) != OpenResult::Created) return 10;
      // Shifts the batch values on each failing round, so the keys change again: batchKey(0) gets
      // 1 in the first round and 2 in the second.
      int failed = 0;
      for (const auto& step : c.steps) {
        if (const int* value = std::get_if<int>(&step)) {
          store.setInt("k", *value);
        } else if (std::get<Step>(step) == Step::Save) {
          if (!store.save()) return 11;
        } else {
          // A batch too large for the file's limit makes the save fail as a whole.
          for (int i = 0; i < kBatch; ++i) store.setInt(batchKey(i), i + 1 + failed);
          ++failed;
          if (saveUnderSmallFileLimit(store)) return 12;
        }
      }
      // Checks the value in the child's own store first; the parent then checks the same value
      // from disk.
      return store.getInt("k") == c.last ? 0 : 13;
    });
    ASSERT_EQ(code, 0);
    PreferenceStore store(log);
    ASSERT_EQ(store.open(file), OpenResult::Opened);
    EXPECT_EQ(store.getInt("k"), c.last);
  }
}

}  // namespace
}  // namespace kaiwa::store_test
