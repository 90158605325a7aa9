// A bad file, a busy file, and what the store must and must not do with each.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine/store/preference_store.h"
#include "engine/store/store_test_support.h"

namespace kaiwa::store_test {
namespace {

using OpenResult = PreferenceStore::OpenResult;

constexpr size_t kPageSize = 4096;  // SQLite's default, which the store keeps

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

// A real store with enough keys to fill several pages, closed (so fully checkpointed).
void writeStoreWithManyKeys(const std::string& path) {
  Log log;
  log.setEcho(false);
  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::Created);
  for (int i = 0; i < 2000; ++i) store.setInt("key-" + std::to_string(i), i);
  ASSERT_TRUE(store.save());
}

// The aside copies of a main file "prefs.db" in dir (their companions end in -wal, -shm).
std::vector<std::string> asideFiles(const TempDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.entries()) {
    if (name.rfind("prefs.db.corrupt-", 0) != 0) continue;
    if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
    found.push_back(dir.file(name));
  }
  return found;
}

// The rows of writeStoreWithManyKeys that `store` holds, failing the test on a wrong value.
int carriedKeys(const PreferenceStore& store) {
  int carried = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string key = "key-" + std::to_string(i);
    if (!store.hasKey(key)) continue;
    EXPECT_EQ(store.getInt(key), i) << key;
    ++carried;
  }
  return carried;
}

void overwritePage(const std::string& path, size_t page, const std::string& bytes) {
  std::string file = readBytes(path);
  ASSERT_GT(file.size(), page * kPageSize);
  file.replace((page - 1) * kPageSize, kPageSize, bytes);
  writeBytes(path, file);
}

TEST_F(StoreTest, ABadFileIsMovedAsideWithItsCompanionsAndTheGameStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"random bytes", [](const std::string& p) { writeBytes(p, randomBytes(2 * kPageSize, 7)); }},
      {"a short text file", [](const std::string& p) { writeBytes(p, "not a database\n"); }},
      {"a store cut in half",
       [](const std::string& p) {
         writeStoreWithManyKeys(p);
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       }},
      // The header and the schema are sound; only reading the table finds the damage.
      {"a store whose table root page is overwritten",
       [](const std::string& p) {
         writeStoreWithManyKeys(p);
         std::string bytes = readBytes(p);
         ASSERT_GT(bytes.size(), 2 * kPageSize);
         bytes.replace(kPageSize, kPageSize, randomBytes(kPageSize, 11));
         writeBytes(p, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir case_dir;
    const std::string file = case_dir.file("prefs.db");
    c.make(file);
    writeBytes(file + "-wal", "the wal as it was");
    writeBytes(file + "-shm", "the shm as it was");
    const std::string original = readBytes(file);
    log.clear();

    {
      PreferenceStore store(log);
      ASSERT_EQ(store.open(file), OpenResult::RecoveredFromCorrupt);
      EXPECT_TRUE(store.isOpen());
      carriedKeys(store);  // whatever was readable, with its value
      store.setInt("check", 1);
      ASSERT_TRUE(store.save());
    }

    const std::vector<std::string> aside = asideFiles(case_dir);
    ASSERT_EQ(aside.size(), 1u);
    const std::string& moved = aside[0];
    EXPECT_EQ(readBytes(moved), original);
    EXPECT_EQ(readBytes(moved + "-wal"), "the wal as it was");
    EXPECT_EQ(readBytes(moved + "-shm"), "the shm as it was");
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find("corrupt"), std::string::npos) << line;
    EXPECT_NE(line.find(file), std::string::npos) << line;
    EXPECT_NE(line.find(moved), std::string::npos) << line;

    PreferenceStore reopened(log);
    ASSERT_EQ(reopened.open(file), OpenResult::Opened);
    EXPECT_EQ(reopened.getInt("check"), 1);
  }
}

// A sound SQLite file that is not this store: it goes aside as foreign, the game starts on a
// fresh store and saves to it, and rows that still read as the store's own are carried.
TEST_F(StoreTest, AFileOfAnotherSchemaGoesAsideAsForeignAndTheStoreSavesAgain) {
  struct Case {
    const char* name;
    const char* sql;
    const char* logged;  // what the log line says the file holds or lacks
    int carried;         // value of "kept" in the fresh store (0: not carried)
  };
  const Case cases[] = {
      {"another program's database", "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT)",
       "holds table 'accounts' (CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT)), "
       "which this store does not make",
       0},
      {"a prefs table with other columns", "CREATE TABLE prefs (k TEXT, v)",
       "holds table 'prefs' (CREATE TABLE prefs (k TEXT, v)), not the columns of this store's", 0},
      {"the store's table beside a trigger",
       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
       "INSERT INTO prefs VALUES ('kept', 'int', 7);"
       "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END",
       "holds trigger 't' (CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END), "
       "which this store does not make",
       7},
      {"a name with bytes that must not reach the log as they are",
       "CREATE TABLE \"x\x01\n\xff\" (a)", "holds table 'x\\x01\\x0a\\xff'", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir case_dir;
    const std::string file = case_dir.file("prefs.db");
    { RawDb(file).exec(c.sql); }
    const std::string original = readBytes(file);
    log.clear();
    {
      PreferenceStore store(log);
      ASSERT_EQ(store.open(file), OpenResult::RecoveredFromCorrupt);
      EXPECT_EQ(store.getInt("kept"), c.carried);
      store.setInt("check", 1);
      ASSERT_TRUE(store.save());
    }
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find(file + " is not this game's store (it " + c.logged), std::string::npos)
        << line;
    EXPECT_NE(line.find("moved it to " + file + ".foreign-"), std::string::npos) << line;
    std::vector<std::string> aside;
    for (const std::string& name : case_dir.entries())
      if (name.starts_with("prefs.db.foreign-")) aside.push_back(case_dir.file(name));
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), original);

    PreferenceStore reopened(log);
    ASSERT_EQ(reopened.open(file), OpenResult::Opened);
    EXPECT_EQ(reopened.getInt("check"), 1);
  }
}

TEST_F(StoreTest, DamageFoundAtOpenGoesAsideAndEveryRowStillReadableIsCarried) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    int at_least_carried;
  };
  const Case cases[] = {
      {"the last page cut off",
       [](const std::string& p) {
         std::filesystem::resize_file(p, std::filesystem::file_size(p) - kPageSize);
       },
       1},
      // Both ends of the key order may lie in the part that is gone: then nothing is readable.
      {"the last quarter cut off",
       [](const std::string& p) {
         std::filesystem::resize_file(
             p, std::filesystem::file_size(p) / 4 * 3 / kPageSize * kPageSize);
       },
       0},
      {"a page in the middle zeroed",
       [](const std::string& p) { overwritePage(p, 6, std::string(kPageSize, '\0')); }, 1000},
      {"a page in the middle overwritten with noise",
       [](const std::string& p) { overwritePage(p, 6, randomBytes(kPageSize, 5)); }, 1000},
      // Every row reads back, but the list of free pages leads off the end of the file: the
      // next save that needs a page would fail.
      {"the free-page list pointing past the end",
       [](const std::string& p) {
         std::string bytes = readBytes(p);
         const char trunk[] = {0, 0, 0x7f, 0, 0, 0, 0, 1};  // first trunk page, page count
         bytes.replace(32, sizeof trunk, trunk, sizeof trunk);
         writeBytes(p, bytes);
       },
       2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir case_dir;
    const std::string file = case_dir.file("prefs.db");
    writeStoreWithManyKeys(file);
    c.damage(file);
    log.clear();
    {
      PreferenceStore store(log);
      ASSERT_EQ(store.open(file), OpenResult::RecoveredFromCorrupt);
      EXPECT_GE(carriedKeys(store), c.at_least_carried);
      EXPECT_EQ(store.pendingWrites(), 0u);
    }
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_EQ(line.find("not an error"), std::string::npos) << line;
    EXPECT_NE(line.find(c.at_least_carried > 0 ? "values still readable" : "corrupt ("),
              std::string::npos)
        << line;
    EXPECT_EQ(integrityCheck(file), "ok");
    PreferenceStore reopened(log);
    ASSERT_EQ(reopened.open(file), OpenResult::Opened);
    EXPECT_GE(carriedKeys(reopened), c.at_least_carried);
    EXPECT_EQ(asideFiles(case_dir).size(), 1u);
  }
}

TEST_F(StoreTest, TheLogGivesSQLitesOwnWordsForTheDamage) {
  writeStoreWithManyKeys(path);
  overwritePage(path, 2, randomBytes(kPageSize, 11));  // the table's root page
  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::RecoveredFromCorrupt);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].find("not an error"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("malformed"), std::string::npos) << log.lines()[0];
}

// Damage that comes after the store was opened shows only when SQLite next reads the page,
// so the store must be larger than SQLite's page cache (2 MB) for a save to meet it.
TEST_F(StoreTest, AFileDamagedAfterOpenIsReplacedBySavingEveryValueToAFreshOne) {
  constexpr int kKeys = 12000;
  const auto bigKey = [](int i) { return std::to_string(i) + std::string(200, 'k'); };
  {
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Created);
    for (int i = 0; i < kKeys; ++i) store.setInt(bigKey(i), i);
    ASSERT_TRUE(store.save());
  }
  log.clear();
  {
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::Opened);
    store.setFloat("data_volume", 0.5f);
    ASSERT_TRUE(store.save());  // into the -wal, which the damage below leaves alone
    const size_t pages = std::filesystem::file_size(path) / kPageSize;
    std::string bytes = readBytes(path);
    for (size_t page = 3; page < pages; ++page)
      bytes.replace((page - 1) * kPageSize, kPageSize, randomBytes(kPageSize, unsigned(page)));
    writeBytes(path, bytes);

    for (int i = 0; i < kKeys; i += 97) store.setInt(bigKey(i), -i);
    store.setInt("check", 1);
    EXPECT_TRUE(store.save());
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find("turned out corrupt while saving"), std::string::npos) << line;
    EXPECT_NE(line.find("malformed"), std::string::npos) << line;
    EXPECT_NE(line.find("saved all " + std::to_string(kKeys + 2) + " values"), std::string::npos)
        << line;
    EXPECT_EQ(asideFiles(dir).size(), 1u);
    store.setInt("after", 2);
    EXPECT_TRUE(store.save());
  }
  EXPECT_EQ(integrityCheck(path), "ok");
  PreferenceStore reopened(log);
  ASSERT_EQ(reopened.open(path), OpenResult::Opened);
  for (int i = 0; i < kKeys; ++i) ASSERT_EQ(reopened.getInt(bigKey(i)), i % 97 == 0 ? -i : i) << i;
  EXPECT_EQ(reopened.getFloat("data_volume"), 0.5f);
  EXPECT_EQ(reopened.getInt("check"), 1);
  EXPECT_EQ(reopened.getInt("after"), 2);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(StoreTest, EachBadFileGetsAnAsideNameOfItsOwn) {
  for (unsigned seed : {1u, 2u, 3u}) {
    writeBytes(path, randomBytes(kPageSize, seed));
    PreferenceStore store(log);
    ASSERT_EQ(store.open(path), OpenResult::RecoveredFromCorrupt);
  }
  const std::vector<std::string> aside = asideFiles(dir);
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> contents;
  for (const std::string& file : aside) contents.push_back(readBytes(file));
  for (unsigned seed : {1u, 2u, 3u}) {
    EXPECT_NE(std::find(contents.begin(), contents.end(), randomBytes(kPageSize, seed)),
              contents.end())
        << "the file of seed " << seed << " was lost";
  }
}

// What a store that found its file busy must do: see only its own buffer, refuse to save,
// and leave every file where it was.
void expectDetachedAndHarmless(PreferenceStore& store, Log& log, const TempDir& dir) {
  EXPECT_FALSE(store.isOpen());
  EXPECT_EQ(log.count("locked"), 1u);
  EXPECT_EQ(store.getInt("progress"), 0);
  store.setInt("progress", 0);  // a first run's defaults
  store.setInt("check", 1);
  EXPECT_EQ(store.getInt("check"), 1);
  EXPECT_FALSE(store.save());
  EXPECT_EQ(log.count("save refused"), 1u);
  EXPECT_EQ(store.pendingWrites(), 2u);
  for (const std::string& name : dir.entries())
    EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
}

TEST_F(StoreTest, AStoreLockedByAnotherConnectionIsBusyAndNothingIsLost) {
  {
    PreferenceStore first(log);
    ASSERT_EQ(first.open(path), OpenResult::Created);
    first.setInt("progress", 42);
    ASSERT_TRUE(first.save());
  }
  {
    RawDb holder(path);
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
    PreferenceStore second(log);
    EXPECT_EQ(second.open(path), OpenResult::Busy);
    expectDetachedAndHarmless(second, log, dir);
    ASSERT_TRUE(holder.exec("COMMIT"));
  }
  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::Opened);
  EXPECT_EQ(store.getInt("progress"), 42);
}

TEST_F(StoreTest, ASecondStoreOnTheSameFileIsBusyAndTheFirstKeepsSaving) {
  {
    PreferenceStore first(log);
    ASSERT_EQ(first.open(path), OpenResult::Created);
    first.setInt("progress", 3);
    ASSERT_TRUE(first.save());
    {
      PreferenceStore second(log);
      EXPECT_EQ(second.open(path), OpenResult::Busy);
      expectDetachedAndHarmless(second, log, dir);
    }
    first.setInt("progress", 4);
    EXPECT_TRUE(first.save());
  }

  PreferenceStore store(log);
  ASSERT_EQ(store.open(path), OpenResult::Opened);
  EXPECT_EQ(store.getInt("progress"), 4);
  EXPECT_FALSE(store.hasKey("check"));
}

}  // namespace
}  // namespace kaiwa::store_test
