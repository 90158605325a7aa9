// Saved progress through a real preference store: first run, a later run, a store that only
// says "check", the keys, the one-commit start-up, and the spare parameters.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>

#include "engine/log/log.h"
#include "engine/store/preference_store.h"
#include "game/core/main_process_code.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using testing::GameWorld;

// Gives each test its own folder for a store file and removes it afterwards. It must be declared
// before the worlds that open the file, so that it is destroyed after them.
class TempStoreFile {
 public:
  TempStoreFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kaiwa-progress-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer it is given, which is why the path is first copied
    // into a writable string and read back from it.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    dir_ = pattern;
  }
  ~TempStoreFile() {
    std::error_code ec;
    // The overload with an error code reports a failed removal through ec, so the destructor does
    // not throw because of it.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path() const { return (dir_ / "prefs.sqlite").string(); }

 private:
  std::filesystem::path dir_;
};

// Keeps the log lines that begin with "=== ", in log order, so a test can compare which of reset,
// continue and save happened and in what sequence.
std::vector<std::string> saveLines(const kaiwa::Log& log) {
  std::vector<std::string> out;
  for (const auto& line : log.lines())
    if (line.rfind("=== ", 0) == 0) out.push_back(line);
  return out;
}

// Five single keys and two for each of the 8 stages make 21 names. The brackets and the index are
// part of the key text, as in "data_clear[3]".
std::vector<std::string> allKeys() {
  std::vector<std::string> keys{"check", "data_volume", "data_is_review", "data_hint_look_count",
                                "data_send_cpe"};
  for (int i = 0; i < 8; ++i) {
    keys.push_back("data_clear[" + std::to_string(i) + "]");
    keys.push_back("data_hint_count[" + std::to_string(i) + "]");
  }
  return keys;
}

TEST(SavedProgress, AFirstRunResetsAndSavesTheDefaultsInOneCommit) {
  GameWorld g;
  EXPECT_EQ(saveLines(g.log()),
            (std::vector<std::string>{"=== RESET DATA ===", "=== SAVE DATA ==="}));
  // The load's "check" and the save's 21 values reach the store together.
  EXPECT_EQ(g.store().pendingWrites(), 0u);
  EXPECT_EQ(g.store().lastSaveWriteCount(), 22u);
  EXPECT_EQ(g.store().getInt("check"), 1);
  EXPECT_EQ(g.store().getFloat("data_volume"), 1.0f);
  for (const std::string& key : allKeys()) {
    EXPECT_TRUE(g.store().hasKey(key)) << key;
    if (key != "check" && key != "data_volume") {
      EXPECT_EQ(g.store().getInt(key), 0) << key;
    }
  }
  // Index 8 is one past the last stage, so a save loop that runs one step too far would show up
  // here.
  EXPECT_FALSE(g.store().hasKey("data_clear[8]"));
  EXPECT_FALSE(g.store().hasKey("data_hint_count[8]"));
  EXPECT_EQ(g.main().data_volume, 1.0f);
}

TEST(SavedProgress, ALaterRunContinuesWithEveryValueAsLastSaved) {
  TempStoreFile file;
  {
    // The inner block ends the first world before the second opens the same file, so the second
    // can know the values only from what was stored.
    GameWorld first({.store_path = file.path()});
    MainProcessCode& m = first.main();
    // A muted volume differs from the first-run default of 1.0, so falling back to defaults would
    // be noticed. The i % 2 and i % 3 patterns differ from each other, so swapped arrays would be
    // too.
    m.data_volume = 0.0f;
    m.data_is_review = 1;
    m.data_hint_look_count = 7;
    m.data_send_cpe = 1;
    for (int i = 0; i < 8; ++i) {
      m.data_clear[static_cast<size_t>(i)] = i % 2;
      m.data_hint_count[static_cast<size_t>(i)] = i % 3;
    }
    m.saveData();
    EXPECT_EQ(first.store().lastSaveWriteCount(), 21u) << "each save writes every value once";
  }
  GameWorld second({.store_path = file.path()});
  EXPECT_EQ(saveLines(second.log()),
            (std::vector<std::string>{"=== CONTINUE DATA ===", "=== SAVE DATA ==="}));
  EXPECT_EQ(second.store().lastSaveWriteCount(), 21u);
  const MainProcessCode& m = second.main();
  EXPECT_EQ(m.data_volume, 0.0f);
  EXPECT_EQ(m.data_is_review, 1);
  EXPECT_EQ(m.data_hint_look_count, 7);
  EXPECT_EQ(m.data_send_cpe, 1);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(m.data_clear[i], static_cast<int>(i % 2)) << i;
    EXPECT_EQ(m.data_hint_count[i], static_cast<int>(i % 3)) << i;
  }
}

TEST(SavedProgress, AStoreWithOnlyTheMarkerStartsMutedWithEverythingZero) {
  // The scene is held back so that the marker is in the store before the start-up load looks for
  // it.
  GameWorld g({.load_scene = false});
  g.store().setInt("check", 1);
  ASSERT_TRUE(g.store().save());
  ASSERT_TRUE(g.world().loadScene("Scenes/Main"));
  EXPECT_EQ(saveLines(g.log()),
            (std::vector<std::string>{"=== CONTINUE DATA ===", "=== SAVE DATA ==="}));
  const MainProcessCode& m = g.main();
  // The marker alone selects the continue path, where a volume that was never stored reads as 0,
  // not as the 1.0 of a first run.
  EXPECT_EQ(m.data_volume, 0.0f);
  EXPECT_EQ(m.data_is_review + m.data_hint_look_count + m.data_send_cpe, 0);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(m.data_clear[i] + m.data_hint_count[i], 0);
  EXPECT_TRUE(g.store().hasKey("data_volume")) << "the start-up save writes the volume it read";
}

TEST(SavedProgress, AShownHintAdvancesOnlyItsStageCounterThroughZeroOneTwoAndSaves) {
  GameWorld g;
  g.main().selected_stage = 7;
  // From a stored 0, four hints give 1, 2, 0, 1 for stage 7, while the overall look count does not
  // wrap and reaches 4. Reading the store rather than the member shows that the new value was
  // saved.
  for (int expected : {1, 2, 0, 1}) {
    g.main().showHint();
    g.main().hideHint();
    EXPECT_EQ(g.store().getInt("data_hint_count[7]"), expected);
  }
  EXPECT_EQ(g.store().getInt("data_hint_look_count"), 4);
  EXPECT_EQ(g.store().getInt("data_hint_count[6]"), 0);
}

TEST(SubParams, IndicesOutsideZeroToSevenWriteNothingAndReadZero) {
  GameWorld g;
  MainProcessCode& m = g.main();
  // The slots get 100 to 107 first, so a stray write of 55 through a bad index would show when
  // they are read again below.
  for (int i = 0; i < 8; ++i) m.setSubParams(i, 100 + i);
  for (int bad : {-1, 8, 9, 1000, INT_MIN, INT_MAX}) {
    m.setSubParams(bad, 55);
    EXPECT_EQ(m.getSubParams(bad), 0) << bad;
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.getSubParams(i), 100 + i);
  EXPECT_EQ(g.store().pendingWrites(), 0u) << "the spare parameters are never stored";
  m.resetSubParams();
  EXPECT_EQ(m.getSubParams(3), 0);
}

}  // namespace
}  // namespace kaiwa::game
