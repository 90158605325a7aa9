// The desktop share sheet: the text to the clipboard and a short notice, or one log line.

#include "engine/services/clipboard_share.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/drawables.h"
#include "support/test_world.h"

namespace kaiwa {
namespace {

// Runs the share service inside a test world, with a callback in place of the system clipboard
// that records what it is given. Each test attaches the service before sharing, then judges the
// outcome by the recorded text, the notice object and the world's log.
class ClipboardShareTest : public ::testing::Test {
 protected:
  ClipboardShareTest() {
    tw.world().createRoot("System").createChild("Main Camera").addComponent<Camera>();
  }
  testing::TestWorld tw;
  std::vector<std::string> clipboard;
};

TEST_F(ClipboardShareTest, CopiesTheTextAndShowsTheNoticeForAShortWhile) {
  ClipboardShare share(tw.log(), [&](const std::string& t) {
    clipboard.push_back(t);
    return true;
  });
  share.attach(tw.world());
  share.share("見てね https://store.example/", "/cache/share_image.png");
  EXPECT_EQ(clipboard, (std::vector<std::string>{"見てね https://store.example/"}));
  ASSERT_NE(share.notice(), nullptr);
  auto* label = share.notice()->find("pill/text")->getComponent<TextLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, ClipboardShare::kNotice);
  // The clipboard callback receives only text, so the image's path is looked for in the log.
  EXPECT_TRUE(tw.log().contains("/cache/share_image.png"));
  // Half a second of margin on each side: the notice must stand at kNoticeSeconds - 0.5 and be
  // gone at kNoticeSeconds + 0.5.
  tw.run().seconds(ClipboardShare::kNoticeSeconds - 0.5);
  EXPECT_NE(share.notice(), nullptr);
  tw.run().seconds(1.0);
  EXPECT_EQ(share.notice(), nullptr);
}

TEST_F(ClipboardShareTest, WithoutAClipboardOrWhenItFailsSaysSoAndShowsNothing) {
  // An empty function means no clipboard at all, distinct from one that returns false below.
  ClipboardShare none(tw.log(), {});
  none.attach(tw.world());
  none.share("x", "");
  EXPECT_EQ(tw.log().count("no clipboard"), 1u);
  EXPECT_EQ(none.notice(), nullptr);

  ClipboardShare failing(tw.log(), [](const std::string&) { return false; });
  failing.attach(tw.world());
  failing.share("x", "");
  EXPECT_EQ(tw.log().count("did not take"), 1u);
  EXPECT_EQ(failing.notice(), nullptr);
}

}  // namespace
}  // namespace kaiwa
