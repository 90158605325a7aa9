// The share bridge's routine (picture read from the streaming assets, copied under the name the
// bridge holds when the copy is made, refused names, a missing picture, a failed write) and the
// notification bridge's reminders.

#include "game/bridges/share_bridges.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/core/file_io.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/services/reminder_schedule.h"
#include "game/data/data_tables.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own, named after the test, with the game's picture folder and
// cache pointed into it. root is declared before g because members are built in that order and the
// service callback handed to g reads root.
class ShareBridge : public ::testing::Test {
 protected:
  ShareBridge()
      : root(fs::path(::testing::TempDir()) /
             ("share_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
        g({.edit_services = [this](kaiwa::Services& s) {
          s.streaming_assets_path = (root / "assets").string();
          s.temporary_cache_path = (root / "cache").string();
        }}) {
    // A run that was cut short may have left files here. Only assets is created, not cache, so the
    // tests that make no cache folder also cover a copy into a folder the fixture did not provide.
    fs::remove_all(root);
    fs::create_directories(root / "assets");
    write(root / "assets" / "share_image.png", "picture bytes");
    write(root / "assets" / "other.png", "other bytes");
    g.start();
  }
  ~ShareBridge() override { fs::remove_all(root); }
  static void write(const fs::path& p, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the next line runs.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Text and picture name go in first because the bridge keeps them as state, and the share
  // message itself carries neither.
  void share(const std::string& text, const std::string& image) {
    g.world().send("AndroidImageShare", "setText", text);
    g.world().send("AndroidImageShare", "setImage", image);
    g.world().send("AndroidImageShare", "share");
  }
  const std::vector<std::string>& shares() { return g.services().share.calls; }

  fs::path root;
  testing::GameWorld g;
};

TEST_F(ShareBridge, CopiesThePictureIntoTheCacheAndSharesTheCopyWithTheText) {
  fs::create_directories(root / "cache");
  // Old and new contents are both 13 bytes long, so only the bytes themselves can tell them apart.
  write(root / "cache" / "share_image.png", "an older copy");  // replaced
  share("hello", "share_image.png");
  EXPECT_TRUE(shares().empty()) << "the share finishes on a later frame";
  g.run().frame();
  const std::string copy = (root / "cache" / "share_image.png").string();
  EXPECT_EQ(shares(), (std::vector<std::string>{"share hello | " + copy}));
  EXPECT_EQ(kaiwa::readFile(copy).value_or(""), "picture bytes");
}

TEST_F(ShareBridge, TheCopyTakesTheNameTheBridgeHoldsWhenItIsWritten) {
  share("hello", "share_image.png");
  // Sent between the start of the share and the frame that finishes it. The assets folder holds no
  // renamed.png, so the expected bytes can only come from the name held at the start.
  g.world().send("AndroidImageShare", "setImage", "renamed.png");
  g.run().frame();
  EXPECT_EQ(kaiwa::readFile((root / "cache" / "renamed.png").string()).value_or(""),
            "picture bytes")
      << "read from the old name, written under the new one";
  EXPECT_FALSE(fs::exists(root / "cache" / "share_image.png"));
}

TEST_F(ShareBridge, RefusedNamesAndMissingPicturesShareTheTextAlone) {
  // Path separators of both kinds, the two dot names, an empty name, a control character, and one
  // well-formed name with no file behind it. All end the same way: one log line, and a share with
  // nothing after the bar.
  const char* names[] = {"../secret.png", "a/b.png",      "a\\b.png", "..", ".", "",
                         "missing.png",   "bad\nname.png"};
  for (const char* name : names) {
    g.services().share.clear();
    g.log().clear();
    share("text only", name);
    g.run().frame();
    EXPECT_EQ(shares(), (std::vector<std::string>{"share text only | "})) << name;
    EXPECT_EQ(g.log().count("share: "), 1u) << name;
  }
  // Joined to the cache folder, "../secret.png" would land one level up, which is this path.
  EXPECT_FALSE(fs::exists(root / "secret.png"));
}

// Whatever sits in the copy's place that is no regular file stays, and the share ends there;
// a named pipe with no reader must not hold the game until one comes.
TEST_F(ShareBridge, ACopyThatCannotBeWrittenEndsTheShareWithOneLine) {
  const fs::path target = root / "cache" / "share_image.png";
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
    const char* why;
  };
  // The last column is the system's own error text. Opening a folder for writing fails at once,
  // and so does a non-blocking open of a pipe that nobody reads, while a blocking open would wait
  // there.
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "(Is a directory)"},
      {"a named pipe",
       [](const fs::path& p) {
         fs::create_directories(p.parent_path());
         // A failed ASSERT leaves only this lambda, and the test goes on to the share.
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
       },
       "(No such device or address)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row's folder must go first, or mkfifo would fail because the path already
    // exists.
    fs::remove_all(target);
    c.make(target);
    g.services().share.clear();
    g.log().clear();
    share("hello", "share_image.png");
    g.run().frame();
    EXPECT_TRUE(shares().empty());
    EXPECT_EQ(g.log().count("share: cannot write the picture to " + target.string() + " " + c.why),
              1u);
    EXPECT_FALSE(fs::is_regular_file(target));
  }
}

// An empty result means the name is accepted; otherwise the text says what is wrong. The Japanese
// name checks that bytes above 0x7F are not mistaken for control characters such as the \x01 in
// the last bad name.
TEST(PictureNames, OnlyPlainFileNamesPass) {
  EXPECT_EQ(pictureNameProblem("share_image.png"), "");
  EXPECT_EQ(pictureNameProblem("シェア.png"), "");
  for (const char* bad : {"", ".", "..", "../x", "x/y", "/abs", "x\\y", "x\x01"})
    EXPECT_NE(pictureNameProblem(bad), "") << bad;
}

// The delays are whole days in seconds: 86400 is one day and 432000 is five. The middle reminder
// has an empty text, so no call for it may appear between the other two.
TEST(NotificationBridge, SchedulesTheThreeRemindersAndSkipsEmptyOnes) {
  testing::GameWorld g;
  g.start();
  kaiwa::World& w = g.world();
  w.send("SimpleAndroidNotificationsCode", "CancelAll");
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_short", std::string("one day"));
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_midium", std::string());
  w.send("SimpleAndroidNotificationsCode", "ScheduleNormal_long", std::string("five days"));
  EXPECT_EQ(g.services().notifications.calls,
            (std::vector<std::string>{"cancelAll", "schedule 86400  | one day | bell",
                                      "schedule 432000  | five days | bell"}));
}

}  // namespace
}  // namespace kaiwa::game

namespace kaiwa::game {
namespace {

// The suspend hook's reminders, kept by the desktop's schedule, outlive the game.
TEST(StoredReminders, TheLatestSuspendsRemindersAreThereAfterARestart) {
  const auto dir = fs::path(::testing::TempDir()) / "stored_reminders";
  fs::remove_all(dir);
  const std::string path = kaiwa::ReminderSchedule::pathBeside((dir / "prefs.sqlite").string());
  kaiwa::Log log;
  log.setEcho(false);
  {
    // The inner block stands for one run of the game. At its end the game goes first, then the
    // notifications it points to, then the schedule, so the file is released before it is opened
    // again.
    kaiwa::ReminderSchedule schedule(log);
    ASSERT_TRUE(schedule.open(path));
    // A fixed clock makes the due times exact: 1,000,000 plus 86,400 gives 1,086,400 for the first
    // reminder.
    kaiwa::StoredNotifications notifications(schedule, [] { return std::time_t{1'000'000}; });
    testing::GameWorld g(
        {.edit_services = [&](kaiwa::Services& s) { s.notifications = &notifications; }});
    g.start();
    g.data().LOCAL_PUSH_SHORT = "一日後";
    g.data().LOCAL_PUSH_MIDIUM = "二日後";
    g.data().LOCAL_PUSH_LONG = "五日後";
    // Two suspends schedule six reminders in total, and three remain only if the second suspend
    // cancels the first one's.
    for (int i = 0; i < 2; ++i) {
      g.world().setPaused(true);
      g.world().setPaused(false);
    }
  }
  kaiwa::ReminderSchedule reopened(log);
  ASSERT_TRUE(reopened.open(path));
  // The checks below rely on the list coming back with the earliest due time first.
  auto all = reopened.list();
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 3u) << "each suspend cancels the reminders before it";
  EXPECT_EQ((*all)[0].message, "一日後");
  EXPECT_EQ((*all)[0].due, 1'000'000 + 86400);
  EXPECT_EQ((*all)[1].due, 1'000'000 + 172800);
  EXPECT_EQ((*all)[2].message, "五日後");
  EXPECT_EQ((*all)[2].due, 1'000'000 + 432000);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kaiwa::game
