// The notice of a second game on the same saved progress: shown in the window at start and
// again when a save is refused; never shown for a store of its own.

#include "engine/services/store_busy_notice.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/object.h"
#include "engine/render/drawables.h"
#include "engine/store/preference_store.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

class StoreBusyNoticeTest : public ::testing::Test {
 protected:
  StoreBusyNoticeTest() {
    log.setEcho(false);
    dir = std::filesystem::path(::testing::TempDir()) /
          ("store_busy_notice_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    path = (dir / "prefs.sqlite").string();
  }
  ~StoreBusyNoticeTest() override { std::filesystem::remove_all(dir); }

  // A world on `store`, with the camera the service layer places its notices by.
  std::unique_ptr<testing::TestWorld> worldOn(PreferenceStore& store) {
    testing::TestWorldOptions options;
    options.store = &store;
    auto tw = std::make_unique<testing::TestWorld>(options);
    tw->world().createRoot("System").createChild("Main Camera").addComponent<Camera>();
    return tw;
  }

  Log log;
  std::filesystem::path dir;
  std::string path;
};

TEST_F(StoreBusyNoticeTest, ASecondGameOnTheSameProgressSaysInTheWindowThatItDoesNotSave) {
  PreferenceStore first(log);
  ASSERT_EQ(first.open(path), PreferenceStore::OpenResult::Created);
  PreferenceStore second(log);
  ASSERT_EQ(second.open(path), PreferenceStore::OpenResult::Busy);
  ASSERT_TRUE(second.lockedByAnother());

  auto tw = worldOn(second);
  StoreBusyNotice notice;
  notice.attach(tw->world());
  tw->run().frame();
  ASSERT_NE(notice.notice(), nullptr);
  auto* label = notice.notice()->find("pill/text")->getComponent<TextLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, StoreBusyNotice::kText);
  tw->run().seconds(StoreBusyNotice::kFirstSeconds + 0.5);
  EXPECT_EQ(notice.notice(), nullptr);

  second.setInt("data_clear[0]", 1);
  EXPECT_FALSE(second.save());
  tw->run().frame();
  EXPECT_NE(notice.notice(), nullptr) << "a refused save shows it again";
  tw->run().seconds(StoreBusyNotice::kRefusedSaveSeconds + 0.5);
  EXPECT_EQ(notice.notice(), nullptr);

  // The first game saved on meanwhile, and its progress is what the file holds.
  first.setInt("data_clear[0]", 0);
  EXPECT_TRUE(first.save());
}

TEST_F(StoreBusyNoticeTest, AStoreOfItsOwnOrOneThatFailedForAnotherReasonShowsNothing) {
  PreferenceStore own(log);
  ASSERT_EQ(own.open(path), PreferenceStore::OpenResult::Created);
  PreferenceStore broken(log);
  ASSERT_EQ(broken.open(""), PreferenceStore::OpenResult::Failed);
  for (PreferenceStore* store : {&own, &broken}) {
    auto tw = worldOn(*store);
    StoreBusyNotice notice;
    notice.attach(tw->world());
    EXPECT_EQ(static_cast<bool>(store->save()), store == &own);
    tw->run().frames(3);
    EXPECT_EQ(notice.notice(), nullptr);
  }
}

}  // namespace
}  // namespace kaiwa
