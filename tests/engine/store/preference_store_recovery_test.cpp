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
      EXPECT_FALSE(store.hasKey("key-1"));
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
