// Start-up, suspend and quit of the central controller on the real main scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/object.h"
#include "game/core/main_process_code.h"
#include "game/data/data_code_component.h"
#include "game/register_components.h"
#include "game/support/game_world.h"

namespace kaiwa::game {
namespace {

using M = MainProcessCode;
using testing::GameWorld;

// Each path is looked up in the scene that GameWorld has built, before a single frame runs. The
// test covers three things: the object exists, it carries at least one component, and building the
// scene logged no complaint.
TEST(MainSceneContent, HoldsEveryControllerChannelCameraAndBridge) {
  GameWorld g;
  for (const char* path :
       {"System/MainProcessCode", "System/ConnectionCode", "System/ResourceCode",
        "System/IntroCode",       "System/StageCode",      "System/PlayCode",
        "System/EndingCode",      "System/GameoverCode",   "System/AudioBGM",
        "System/AudioSE0",        "System/AudioSE1",       "System/AudioSE2",
        "System/AudioSE3",        "System/Main Camera",    "System/DataCode",
        "System/SoundCode",       "System/InputCode",      "System/RemoteSettingsCode",
        "AdMobBannerCode",        "AdMobSmartBannerCode",  "AdMobInterstitialCode",
        "AdBrixRmiOSCode",        "AndroidImageShare",     "SimpleAndroidNotificationsCode"}) {
    kaiwa::GameObject* o = g.world().find(path);
    ASSERT_NE(o, nullptr) << path;
    // An object can be present by name and still do nothing, so a bare node without components
    // fails here too.
    EXPECT_FALSE(o->components().empty()) << path;
  }
  // These three prefixes mark trouble met while templates, content and the controller were set up.
  // The offending line itself is printed on failure, which is usually enough to find the broken
  // entry.
  for (const auto& line : g.log().lines()) {
    EXPECT_EQ(line.find("template:"), std::string::npos) << line;
    EXPECT_EQ(line.find("content:"), std::string::npos) << line;
    EXPECT_EQ(line.find("MainProcessCode:"), std::string::npos) << line;
  }
  EXPECT_TRUE(g.main().startupProblems().empty());
}

TEST(MainSceneContent, OfTheSeventeenOverlaysOnlyTheFadePanelIsActiveAfterCreation) {
  GameWorld g;
  M& m = g.main();
  // The array holds the addresses of the controller's own handles, not copies of them. That lets
  // the loop single out the fade panel by comparing addresses with &m.objectFadeBase.
  const kaiwa::Handle<kaiwa::GameObject>* overlays[] = {
      &m.objectFadeBase,         &m.objectTrapCenterBase,  &m.objectNetworkBase,
      &m.objectConfigBase,       &m.objectReviewCheckBase, &m.objectHintCheckBase,
      &m.objectPlayWaitBase,     &m.objectHintWait0Base,   &m.objectHintWait1Base,
      &m.objectHintWait2Base,    &m.objectHintWait3Base,   &m.objectHintBase,
      &m.objectAnswerSelectBase, &m.objectAnswerCheckBase, &m.objectSuccessBase,
      &m.objectMissBase,         &m.objectNextBase};
  for (const auto* o : overlays) {
    // An unset handle must end the test here, because the next line dereferences it.
    ASSERT_TRUE(*o);
    EXPECT_EQ((*o)->activeSelf(), o == &m.objectFadeBase) << (*o)->name();
  }
  // One sample for each of three layers: the fade panel, the centre popup and an ordinary panel
  // each have their own.
  EXPECT_EQ(m.objectFadeBase->layer(), kaiwa::Layer::Fade);
  EXPECT_EQ(m.objectTrapCenterBase->layer(), kaiwa::Layer::Popup);
  EXPECT_EQ(m.objectConfigBase->layer(), kaiwa::Layer::Overlay);
}

// The paths start at the panel's root object. Most of these panels are inactive at this point, so
// the lookup has to find inactive objects as well.
TEST(MainSceneContent, EveryChildTheCodeReachesIsInItsTemplate) {
  GameWorld g;
  std::vector<std::string> paths{"prefabFadeBase/anim",
                                 "prefabTrapCenterBase/anim/base/INPUT_BUTTON_AD_CLOSE",
                                 "prefabNetworkBase/anim/base/INPUT_BUTTON_NETWORK_CLOSE",
                                 "prefabReviewCheckBase/anim/base/INPUT_BUTTON_OK",
                                 "prefabReviewCheckBase/anim/base/INPUT_BUTTON_CLOSE",
                                 "prefabHintCheckBase/anim/base/INPUT_BUTTON_OK",
                                 "prefabHintCheckBase/anim/base/INPUT_BUTTON_CLOSE",
                                 "prefabHintWait1Base/anim/base/INPUT_BUTTON_OK",
                                 "prefabHintWait3Base/anim/base/INPUT_BUTTON_OK",
                                 "prefabHintBase/anim/base/INPUT_BUTTON_CLOSE",
                                 "prefabAnswerSelectBase/anim/base/INPUT_BUTTON_CLOSE",
                                 "prefabAnswerCheckBase/anim/base/answer_text",
                                 "prefabAnswerCheckBase/anim/base/INPUT_BUTTON_OK",
                                 "prefabAnswerCheckBase/anim/base/INPUT_BUTTON_BACK",
                                 "prefabSuccessBase/anim/base/INPUT_BUTTON_OK",
                                 "prefabMissBase/anim/base/INPUT_BUTTON_OK",
                                 "prefabNextBase/anim/base/text_success",
                                 "prefabNextBase/anim/base/text_miss",
                                 "prefabNextBase/anim/base/text_miss_gameover",
                                 "prefabNextBase/anim/base/INPUT_BUTTON_CLOSE"};
  // Adds six paths, for example prefabConfigBase/anim/base/INPUT_BUTTON_SOUND_ON.
  for (const char* button : {"SOUND_ON", "SOUND_OFF", "REVIEW", "SHARE", "STAGE", "CLOSE"})
    paths.push_back(std::string("prefabConfigBase/anim/base/INPUT_BUTTON_") + button);
  // Three panels with the same three parts give nine paths, for example
  // prefabHintWait0Base/anim/base/Canvas/Image.
  for (const char* panel : {"prefabPlayWaitBase", "prefabHintWait0Base", "prefabHintWait2Base"})
    for (const char* part : {"text", "INPUT_BUTTON_OK", "Canvas/Image"})
      paths.push_back(std::string(panel) + "/anim/base/" + part);
  // Each of the four answer cells needs both a text and a button, numbered 0 to 3 alike. The close
  // button of this panel sits outside "cells" and is in the list above.
  for (int i = 0; i < 4; ++i) {
    paths.push_back("prefabAnswerSelectBase/anim/base/cells/text" + std::to_string(i));
    paths.push_back("prefabAnswerSelectBase/anim/base/cells/INPUT_BUTTON_CELL_" +
                    std::to_string(i));
  }
  // The three marks have the same child name, so only the mark number in the middle of the path
  // tells them apart: mark0, mark1, mark2.
  for (int i = 0; i < 3; ++i)
    paths.push_back("prefabNextBase/anim/base/miss_set/mark" + std::to_string(i) + "/miss_face_on");
  // EXPECT, not ASSERT, so that one run names every missing child at once.
  for (const std::string& path : paths) EXPECT_NE(g.world().find(path), nullptr) << path;
}

// Unlike the overlays, the screens are not looked up in the finished scene: each is instantiated
// from its template here, and its parts are searched below the clone. The paths therefore leave
// out the prefab's own name.
TEST(MainSceneContent, TheSixScreensHoldWhatTheCodeReaches) {
  GameWorld g;
  struct Screen {
    const char* prefab;
    std::vector<std::string> parts;
  };
  // The stage entries sample the page borders. Numbering runs on across the pages: number 3 is on
  // page0, while 4 and 7 are on page1, so a page that restarted at 0 would fail.
  std::vector<Screen> screens{
      {"Prefabs/prefabResourceBase", {"popupError/INPUT_BUTTON_CLOSE", "anim/base/cpe"}},
      {"Prefabs/prefabIntroBase",
       {"anim/base/INPUT_BUTTON_START", "anim/base/INPUT_BUTTON_REVIEW",
        "anim/base/INPUT_BUTTON_SHARE", "anim/base/INPUT_BUTTON_PP",
        "anim/base/INPUT_BUTTON_SOUND_ON", "anim/base/INPUT_BUTTON_SOUND_OFF",
        "anim/base/INPUT_BUTTON_OSUSUME0", "anim/base/INPUT_BUTTON_OSUSUME4"}},
      {"Prefabs/prefabStageBase",
       {"anim/base/anim_page", "anim/base/anim_page/page0/text0",
        "anim/base/anim_page/page0/clear_ribon3", "anim/base/anim_page/page1/text4",
        "anim/base/anim_page/page1/clear_ribon7", "anim/base/anim_page/page1/INPUT_BUTTON_CELL_7",
        "anim/base/INPUT_BUTTON_LEFT", "anim/base/INPUT_BUTTON_RIGHT",
        "anim/base/INPUT_BUTTON_BACK"}},
      {"Prefabs/prefabPlayBase",
       {"anim/base/inCanvas/Canvas/Scroll View/Viewport/Content", "anim/base/INPUT_BUTTON_NEXT",
        "anim/base/INPUT_BUTTON_ANSWER", "anim/base/INPUT_BUTTON_CONFIG"}},
      {"Prefabs/prefabEndingBase",
       {"anim/base/page0/INPUT_BUTTON_NEXT", "anim/base/page1/INPUT_BUTTON_NEXT"}},
      {"Prefabs/prefabGameoverBase",
       {"anim/base/page0/INPUT_BUTTON_NEXT", "anim/base/page1/INPUT_BUTTON_NEXT"}},
  };
  // These four are small building blocks rather than screens, so it is enough that the template
  // store knows them.
  for (const char* part :
       {"prefabLeftUIRawImage", "prefabRightUIRawImage", "prefabLeftUIText", "prefabRightUIText"})
    EXPECT_NE(g.world().templates().get(std::string("Prefabs/") + part), nullptr) << part;
  for (const Screen& s : screens) {
    kaiwa::GameObject* clone = g.world().instantiate(s.prefab);
    // Without a clone the layer check and the part lookups would dereference null, so the test
    // stops at the first screen that cannot be built.
    ASSERT_NE(clone, nullptr) << s.prefab;
    EXPECT_EQ(clone->layer(), kaiwa::Layer::Screen);
    for (const std::string& part : s.parts)
      EXPECT_NE(clone->find(part), nullptr) << s.prefab << " " << part;
  }
}

TEST(StartHook, SendsTheBridgesTheirInitMessagesAndShowsTheBanner) {
  GameWorld g;
  // Drops what was logged during creation, so that the lines collected below come from the first
  // frame alone.
  g.log().clear();
  g.run().frame();
  std::vector<std::string> bridge_lines;
  // rfind with position 0 can only match at the very start, so this is a prefix test. A line with
  // ### further in is not taken.
  for (const auto& line : g.log().lines())
    if (line.rfind("###", 0) == 0) bridge_lines.push_back(line);
  // Comparing whole vectors pins the order and the number of messages: a repeated, extra or
  // swapped one fails as much as a lost one.
  EXPECT_EQ(bridge_lines,
            (std::vector<std::string>{"### banner init", "### banner show", "### rectangle init 0",
                                      "### rectangle init 1", "### interstitial init",
                                      "### adbrix rm init!"}));
  EXPECT_FALSE(g.main().interstitial_closed) << "the interstitial bridge answered its init";
}

TEST(StartHook, LeavesTheBannerHiddenWhenTheBannerIsIgnored) {
  GameWorld g;
  // The flag has to be set after the scene exists and before the first frame, since that frame is
  // the one that shows the banner. Only the showing is skipped; the init message still goes out.
  g.data().IGNORE_BANNER = 1;
  g.run().frame();
  EXPECT_FALSE(g.log().contains("### banner show"));
  EXPECT_TRUE(g.log().contains("### banner init"));
}

// Gives each test a fresh world whose three reminder texts differ, so the recorded calls show
// which text went with which delay.
class Suspend : public ::testing::Test {
 protected:
  Suspend() {
    DataCode& d = g.data();
    d.LOCAL_PUSH_SHORT = "one day";
    d.LOCAL_PUSH_MIDIUM = "two days";
    d.LOCAL_PUSH_LONG = "five days";
  }
  // No frame runs between the two calls, so whatever a test sees afterwards was done by the pause
  // and resume hooks themselves.
  void suspendAndResume() {
    g.world().setPaused(true);
    g.world().setPaused(false);
  }
  GameWorld g;
};

// There is no g.start() here, so pause, resume and quit all arrive before any tick. The frame
// afterwards shows that none of them is made up for later.
TEST_F(Suspend, BeforeTheFirstLateTickLogsNothingAndSchedulesNothing) {
  suspendAndResume();
  g.world().quit();
  g.run().frame();
  EXPECT_FALSE(g.log().contains("=== SUSPEND ==="));
  EXPECT_FALSE(g.log().contains("=== RESUME ==="));
  EXPECT_FALSE(g.log().contains("=== QUIT ==="));
  EXPECT_TRUE(g.services().notifications.calls.empty());
}

// Closing the window is how a desktop player leaves: the quit schedules what a suspend would.
TEST_F(Suspend, AQuitAfterTheFirstLateTickSchedulesTheThreeRemindersOnce) {
  g.start();
  g.world().quit();
  // Two frames instead of one, so that a second batch of reminders would show up in the exact
  // comparison below.
  g.run().frames(2);
  EXPECT_TRUE(g.log().contains("=== QUIT ==="));
  // The delays are in seconds: 86400 is 24 * 60 * 60, one day, and the others are two and five
  // times that. cancelAll has to come first, or it would wipe out the reminders just scheduled.
  const std::vector<std::string> expected{"cancelAll", "schedule 86400  | one day | bell",
                                          "schedule 172800  | two days | bell",
                                          "schedule 432000  | five days | bell"};
  EXPECT_EQ(g.services().notifications.calls, expected);
}

TEST_F(Suspend, AfterTheFirstLateTickCancelsAndSchedulesTheThreeRemindersEachTime) {
  g.start();
  const std::vector<std::string> expected{"cancelAll", "schedule 86400  | one day | bell",
                                          "schedule 172800  | two days | bell",
                                          "schedule 432000  | five days | bell"};
  // The calls are checked while the game is still paused, which shows that the suspend schedules
  // them and not the resume.
  g.world().setPaused(true);
  EXPECT_TRUE(g.log().contains("=== SUSPEND ==="));
  EXPECT_EQ(g.services().notifications.calls, expected);
  g.world().setPaused(false);
  EXPECT_TRUE(g.log().contains("=== RESUME ==="));
  EXPECT_EQ(g.services().notifications.calls, expected)
      << "a resume keeps what the suspend scheduled";
  // Empties the record of calls. Without this the second suspend would be compared with eight
  // entries instead of four.
  g.services().notifications.clear();
  suspendAndResume();
  EXPECT_EQ(g.services().notifications.calls, expected);
}

TEST(DestroyAll, DestroysEveryScenesContentButLeavesTheDownloaderAlone) {
  GameWorld g;
  g.start();
  // Makes sure the loading screen is there to begin with; otherwise the check after destroyAll
  // would pass without proving anything.
  ASSERT_NE(g.world().find("prefabResourceBase"), nullptr);
  g.main().destroyAll();
  EXPECT_EQ(g.world().find("prefabResourceBase"), nullptr);
  EXPECT_TRUE(g.main().connectionCode);
  EXPECT_NE(g.world().find("prefabConfigBase"), nullptr) << "overlays live for the whole run";
  // There is nothing to compare after this frame. It is here because ticking with the scene's
  // content gone must not crash.
  g.run().frame();
}

}  // namespace
}  // namespace kaiwa::game

namespace kaiwa::game {
namespace {

// The world holds nothing but the controller, so each System lookup and each overlay creation
// fails. The controller has to report them, stop the world on its first frame and still survive
// calls from outside.
TEST(BrokenScene, AControllerWithoutItsSceneNamesEachMissingPartAndStopsAtStart) {
  kaiwa::testing::TestWorld tw;
  registerGameComponents(tw.registry());
  auto& m = tw.world()
                .createRoot("System")
                .createChild("MainProcessCode")
                .addComponent<MainProcessCode>();
  // A sample from each kind of problem, not the full list: System objects from the beginning and
  // end, and the first and last overlay.
  for (const char* missing :
       {"no System/ConnectionCode", "no System/ResourceCode", "no System/GameoverCode",
        "no System/SoundCode", "no System/InputCode", "no System/DataCode",
        "no overlay from prefabFadeBase ''", "no overlay from prefabNextBase ''"})
    EXPECT_TRUE(tw.log().contains(std::string("MainProcessCode: broken main scene: ") + missing))
        << missing;
  EXPECT_FALSE(tw.log().contains("=== NO STORE")) << "a broken scene leaves the progress alone";
  tw.run().frame();
  EXPECT_FALSE(tw.world().running());
  EXPECT_EQ(m.main_state, MainProcessCode::STATE_NULL) << "no scene ever started";
  // Whatever still calls in finds nothing to crash on.
  m.showConfig();
  m.showPlayWait();
  m.showAnswerSelect();
  m.showNext();
  m.setChangeState(MainProcessCode::STATE_INTRO, 0);
  tw.world().setPaused(true);
}

// A main scene whose settings panel lost its close button (the player could open the panel and
// never leave it) and whose ending screen is gone: the game refuses to start and names both.
TEST(BrokenScene, AMissingScreenOrOverlayChildStopsTheStart) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "kaiwa_scene_without_a_close_button";
  // Clears what an aborted earlier run may have left, since a failed ASSERT below returns before
  // the removal at the end.
  fs::remove_all(root);
  fs::create_directories(root);
  for (const char* dir : {"Scenes", "Prefabs"})
    fs::copy(testing::contentResources() + "/" + dir, root / dir, fs::copy_options::recursive);
  const fs::path config = root / "Prefabs" / "prefabConfigBase.json";
  // An unreadable file becomes an empty text, which the ASSERT on the button name then catches.
  std::string text = kaiwa::readFile(config.string()).value_or("");
  // The quotes belong to the search text, so only a complete JSON string matches and not a longer
  // name that contains it.
  const std::string close = "\"INPUT_BUTTON_CLOSE\"";
  ASSERT_NE(text.find(close), std::string::npos);
  text.replace(text.find(close), close.size(), "\"INPUT_BUTTON_GONE\"");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the scene is loaded from the copy.
  std::ofstream(config, std::ios::binary) << text;
  fs::remove(root / "Prefabs" / "prefabEndingBase.json");

  kaiwa::testing::TestWorldOptions options;
  // Points the world at the damaged copy, so the real content stays untouched for the other tests.
  options.resource_root = root.string();
  kaiwa::testing::TestWorld tw(options);
  registerGameComponents(tw.registry());
  ASSERT_TRUE(tw.world().loadScene("Scenes/Main"));
  auto* m = tw.world().findComponent<MainProcessCode>(MainProcessCode::kPath);
  ASSERT_NE(m, nullptr);
  // The exact list shows that nothing else in the copy is reported, and that missing screens come
  // before missing overlay children.
  EXPECT_EQ(m->startupProblems(),
            (std::vector<std::string>{
                "no screen template 'Prefabs/prefabEndingBase' for System/EndingCode",
                "prefabConfigBase 'Prefabs/prefabConfigBase' has no child "
                "'anim/base/INPUT_BUTTON_CLOSE'"}));
  EXPECT_TRUE(tw.log().contains("MainProcessCode: broken main scene: prefabConfigBase"));
  tw.run().frame();
  EXPECT_FALSE(tw.world().running());
  EXPECT_EQ(m->main_state, MainProcessCode::STATE_NULL);
  fs::remove_all(root);
}

}  // namespace
}  // namespace kaiwa::game

namespace kaiwa::game {
namespace {

// The list has ten faces, 0 to 9, with two digits in the file name: 9 gives face_09. Checked are
// both ends, the first number on either side of them, and one far outside.
TEST(FaceTexture, AFaceNumberOutsideTheListShowsNoPicture) {
  testing::GameWorld g;
  g.start();
  EXPECT_EQ(g.main().faceTexture(0), "Faces/face_00.png");
  EXPECT_EQ(g.main().faceTexture(9), "Faces/face_09.png");
  EXPECT_EQ(g.main().faceTexture(10), "");
  EXPECT_EQ(g.main().faceTexture(-1), "");
  // 1 << 30 is 1073741824, which still fits an int, so it is the range check that has to turn it
  // down.
  EXPECT_EQ(g.main().faceTexture(1 << 30), "");
}

}  // namespace
}  // namespace kaiwa::game
