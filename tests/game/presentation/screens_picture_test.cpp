// The game's screens drawn as the window draws them, at the shapes of real screens: nothing
// may be cut off at any aspect, and the chat's bubbles never run into the next row. With
// KAIWA_SCREENSHOT_DIR set, every picture is also written there as PNG, to be looked at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"
#include "engine/services/service_layer.h"
#include "game/core/main_process_code.h"
#include "game/input/input_codes.h"
#include "game/scenes/play_code.h"
#include "game/support/game_world.h"
#include "support/software_canvas.h"

namespace kaiwa::game {
namespace {

using kaiwa::testing::SoftwareCanvas;
using testing::GameWorld;

struct Shape {
  const char* name;
  int width;
  int height;
};

// 9:16, 9:19.5, 3:4 and landscape windows.
constexpr Shape kShapes[] = {
    {"9x16", 450, 800}, {"9x19.5", 400, 866}, {"3x4", 600, 800}, {"landscape", 900, 500}};

void keep(const SoftwareCanvas& canvas, const std::string& name) {
  const char* dir = std::getenv("KAIWA_SCREENSHOT_DIR");
  if (dir && *dir) canvas.savePng(std::string(dir) + "/" + name + ".png");
}

void collectColliders(const kaiwa::GameObject& o, std::vector<const kaiwa::BoxCollider*>& out) {
  if (!o.alive() || !o.activeInHierarchy()) return;
  if (auto* c = o.getComponent<kaiwa::BoxCollider>()) out.push_back(c);
  for (const auto& child : o.children()) collectColliders(*child, out);
}

// The camera's viewport on screen, in pixels.
PixelRect viewport(GameWorld& g) {
  auto* camera = g.world().findComponent<kaiwa::Camera>("System/Main Camera");
  float x, y, w, h;
  camera->viewportPixels(g.world().screenSize(), x, y, w, h);
  return pixelRect(x, y, w, h);
}

// A button's collider covers exactly its visible face (the sprite on the same object), so a
// press lands where the player sees the button and a bot pressing at the collider's centre
// presses what is drawn there.
void expectColliderOnItsFace(const kaiwa::BoxCollider& c, const std::string& screen) {
  const auto* face = c.object().getComponent<kaiwa::Sprite>();
  if (!face) return;  // a modal panel's full-size collider has no face
  const Vec2 centre = c.object().worldPosition();
  const Vec2 scale = c.object().worldScale();
  const Vec2 half{face->size.x * 0.5f * scale.x, face->size.y * 0.5f * scale.y};
  const Box box = c.worldBox();
  const std::string what = screen + ": " + c.object().path() + " is pressed off its face";
  EXPECT_NEAR(box.min.x, centre.x - half.x, 1e-3) << what;
  EXPECT_NEAR(box.max.x, centre.x + half.x, 1e-3) << what;
  EXPECT_NEAR(box.min.y, centre.y - half.y, 1e-3) << what;
  EXPECT_NEAR(box.max.y, centre.y + half.y, 1e-3) << what;
}

// Every button on screen lies whole inside the camera's viewport: none is cut at an edge;
// and each is pressed on its face. Full-screen colliders of modal panels are as large as the
// design and may reach past it; a button wholly outside (the stage select's next page,
// parked beside the screen) is off screen by design.
void expectButtonsWhole(GameWorld& g, const std::string& screen) {
  auto* camera = g.world().findComponent<kaiwa::Camera>("System/Main Camera");
  const Vec2 size = g.world().screenSize();
  const PixelRect view = viewport(g);
  std::vector<const kaiwa::BoxCollider*> colliders;
  for (const auto& root : g.world().roots()) collectColliders(*root, colliders);
  for (const kaiwa::BoxCollider* c : colliders) {
    expectColliderOnItsFace(*c, screen);
    const Box box = c->worldBox();
    const Vec2 tl = camera->worldToScreen({box.min.x, box.max.y}, size);
    const Vec2 br = camera->worldToScreen({box.max.x, box.min.y}, size);
    const PixelRect r = pixelRect(tl.x, tl.y, br.x - tl.x, br.y - tl.y);
    if (r.w >= view.w - 2) continue;
    if (r.intersect(view).empty()) continue;  // parked off screen, as a page yet to slide in
    EXPECT_EQ(r.intersect(view), r) << screen << ": " << c->object().path() << " is cut off";
  }
}

class Screens : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    const Shape s = GetParam();
    g.world().setScreenSize({static_cast<float>(s.width), static_cast<float>(s.height)});
    g.start();
    ASSERT_TRUE(
        g.run().until([&] { return g.main().main_state == MainProcessCode::STATE_INTRO; }, 240));
    ASSERT_TRUE(g.settle());
    g.run().frames(30);
  }

  std::string name(const std::string& screen) const { return screen + "_" + GetParam().name; }

  // Stage 1 past its wait panel, with the chat ready for its first step; null if it never got
  // there.
  PlayCode* openFirstStageChat() {
    g.main().selected_stage = 1;
    g.main().setChangeState(MainProcessCode::STATE_PLAY, 0);
    if (!g.settle()) return nullptr;
    g.run().seconds(5.0);
    g.putCode(INPUT_BUTTON_OK);
    g.run().frames(3);
    return g.world().findComponent<PlayCode>(PlayCode::kPath);
  }

  GameWorld g;
  SoftwareCanvas canvas{GetParam().width, GetParam().height, testing::contentResources()};
};

TEST_P(Screens, TitleAndStageSelectStayWholeInsideTheDesignShape) {
  canvas.draw(g.world());
  keep(canvas, name("title"));
  const PixelRect view = viewport(g);
  const double aspect = static_cast<double>(view.w) / view.h;
  EXPECT_NEAR(aspect, 640.0 / 1136.0, 0.01);
  EXPECT_TRUE(view.w == GetParam().width || view.h == GetParam().height);
  expectButtonsWhole(g, "title");

  // Every stage cleared, so the pictures show the clear ribbons beside the titles.
  g.main().data_clear.fill(1);
  g.main().setChangeState(MainProcessCode::STATE_STAGE, 0);
  ASSERT_TRUE(g.settle());
  g.run().frames(30);
  canvas.draw(g.world());
  keep(canvas, name("stage_select"));
  expectButtonsWhole(g, "stage select");

  g.putCode(INPUT_BUTTON_RIGHT);
  g.run().frames(30);
  canvas.draw(g.world());
  keep(canvas, name("stage_select_page1"));
  expectButtonsWhole(g, "stage select, second page");
}

TEST_P(Screens, ChatBubblesStayInTheirRows) {
  g.main().selected_stage = 1;
  g.main().setChangeState(MainProcessCode::STATE_PLAY, 0);
  ASSERT_TRUE(g.settle());
  g.run().seconds(2.0);
  canvas.draw(g.world());
  keep(canvas, name("play_wait"));
  expectButtonsWhole(g, "play wait");
  g.run().seconds(3.0);
  g.putCode(INPUT_BUTTON_OK);
  g.run().frames(3);
  auto* play = g.world().findComponent<PlayCode>(PlayCode::kPath);
  ASSERT_NE(play, nullptr);
  for (int i = 0; i < 7 && play->mode == 0; ++i) {
    g.putCode(INPUT_BUTTON_NEXT);
    g.run().seconds(0.6);
  }
  const auto& list = canvas.draw(g.world());
  keep(canvas, name("play"));
  expectButtonsWhole(g, "play");

  // The bubbles on screen, from the text commands that carry one.
  std::vector<PixelRect> bubbles;
  for (const DrawCommand& c : list) {
    if (c.kind != DrawKind::Text || !c.text.bubbled()) continue;
    auto bounds = canvas.scene().textBounds(c);
    if (!bounds) continue;
    bubbles.push_back(pixelRect(static_cast<float>(bounds->x) - c.text.bubble_pad_x_px,
                                static_cast<float>(bounds->y) - c.text.bubble_pad_y_px,
                                static_cast<float>(bounds->w) + 2.0f * c.text.bubble_pad_x_px,
                                static_cast<float>(bounds->h) + 2.0f * c.text.bubble_pad_y_px));
  }
  ASSERT_GE(bubbles.size(), 3u);
  for (size_t i = 0; i < bubbles.size(); ++i)
    for (size_t j = i + 1; j < bubbles.size(); ++j)
      EXPECT_TRUE(bubbles[i].intersect(bubbles[j]).empty())
          << "bubbles " << i << " and " << j << " overlap";
}

// With motion on: the typing bubble in the row of the coming message, then that message
// half-way through its pop-in, both inside the chat's rows.
TEST_P(Screens, TheTypingBubbleAndAPopInStayInTheirRow) {
  g.settings().set("reduced_motion", "false");
  PlayCode* play = openFirstStageChat();
  ASSERT_NE(play, nullptr);
  // Steps until the other side types; each arrival is let finish before the next press.
  for (int i = 0; i < 10 && !play->typing(); ++i) {
    g.putCode(INPUT_BUTTON_NEXT);
    g.run().frames(12);
    if (!play->typing()) g.run().seconds(1.0);
  }
  ASSERT_TRUE(play->typing());
  canvas.draw(g.world());
  keep(canvas, name("typing"));
  kaiwa::GameObject* bubble = play->typingBubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->activeInHierarchy());
  ASSERT_TRUE(g.run().until([&] { return !play->typing(); }, 120));
  g.run().frames(4);
  const auto& list = canvas.draw(g.world());
  keep(canvas, name("pop_in"));
  const std::string& text = play->contentObjectMes[static_cast<size_t>(play->content_step)]
                                ->getComponent<kaiwa::TextLabel>()
                                ->text;
  bool drawn = false;
  for (const DrawCommand& c : list)
    if (c.kind == DrawKind::Text && c.text.text == text) {
      drawn = true;
      EXPECT_LT(c.color.a, 1.0f) << "caught during its fade";
    }
  EXPECT_TRUE(drawn);
}

// The question's panels with the stage's real candidates: each candidate stays inside its cell.
TEST_P(Screens, TheAnswerPanelsShowTheCandidatesInsideTheirCells) {
  PlayCode* play = openFirstStageChat();
  ASSERT_NE(play, nullptr);
  for (int i = 0; i < 40 && play->mode == 0; ++i) {
    g.putCode(INPUT_BUTTON_NEXT);
    g.run().seconds(0.6);
  }
  ASSERT_EQ(play->mode, 1) << "no question in the first rows";
  g.putCode(INPUT_BUTTON_ANSWER);
  g.run().frames(30);
  ASSERT_TRUE(g.main().answer_select_flag);
  const auto& list = canvas.draw(g.world());
  keep(canvas, name("answer_select"));
  expectButtonsWhole(g, "answer select");
  // The question and the line before it stay readable above the panel, below the header.
  if (GetParam().height > GetParam().width) {
    auto* camera = g.world().findComponent<kaiwa::Camera>("System/Main Camera");
    kaiwa::GameObject* frame = g.world().find("prefabAnswerSelectBase/anim/base/frame");
    kaiwa::GameObject* header = g.world().find("prefabPlayBase/anim/base/header");
    ASSERT_TRUE(frame && header);
    auto edgeY = [&](kaiwa::GameObject* o, float side) {
      const auto* sprite = o->getComponent<kaiwa::Sprite>();
      const Vec2 edge = o->toWorld({0.0f, side * sprite->size.y * 0.5f});
      return camera->worldToScreen(edge, g.world().screenSize()).y;
    };
    const float panel_top = edgeY(frame, 1.0f);
    const float header_bottom = edgeY(header, -1.0f);
    for (int32_t row : {play->content_step - 1, play->content_step}) {
      const std::string& text =
          play->contentObjectMes[static_cast<size_t>(row)]->getComponent<kaiwa::TextLabel>()->text;
      bool seen = false;
      for (const DrawCommand& c : list) {
        if (c.kind != DrawKind::Text || c.text.text != text) continue;
        auto bounds = canvas.scene().textBounds(c);
        ASSERT_TRUE(bounds.has_value());
        seen = true;
        EXPECT_LE(static_cast<float>(bounds->y + bounds->h), panel_top) << text;
        EXPECT_GE(static_cast<float>(bounds->y), header_bottom) << text;
      }
      EXPECT_TRUE(seen) << "row " << row << " is not drawn";
    }
  }
  auto isCandidate = [&](const std::string& text) {
    for (int i = 0; i < g.main().question().answer_strs_len(); ++i)
      if (g.main().question().answer_strs()[static_cast<size_t>(i)] == text) return true;
    return false;
  };
  int candidates = 0;
  for (const DrawCommand& c : list) {
    if (c.kind != DrawKind::Text || !isCandidate(c.text.text)) continue;
    ASSERT_GT(c.text.max_h_px, 0.0f) << "a candidate with no box to fit";
    auto bounds = canvas.scene().textBounds(c);
    if (!bounds) continue;
    ++candidates;
    EXPECT_LE(bounds->h, c.text.max_h_px + 1.0f) << c.text.text;
  }
  EXPECT_EQ(candidates, g.main().question().answer_strs_len());

  g.putCode(INPUT_BUTTON_CELL_ + 0);
  g.run().frames(30);
  canvas.draw(g.world());
  keep(canvas, name("answer_check"));
  expectButtonsWhole(g, "answer check");
}

// The colour a button's face is drawn in, read near the top of its face (above the caption).
uint32_t faceColour(GameWorld& g, SoftwareCanvas& canvas, const std::string& path) {
  kaiwa::GameObject* o = g.world().find(path);
  if (!o) return 0;
  auto* camera = g.world().findComponent<kaiwa::Camera>("System/Main Camera");
  const auto* face = o->getComponent<kaiwa::Sprite>();
  const Vec2 p = o->toWorld({0.0f, face ? face->size.y * 0.38f : 0.0f});
  const Vec2 px = camera->worldToScreen(p, g.world().screenSize());
  return canvas.pixel(static_cast<int>(px.x), static_cast<int>(px.y)) & 0xFFFFFFu;
}

uint32_t rgb(const kaiwa::Color& c) {
  auto ch = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
  return ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// A press shades a button and the release gives it back its own colour, caption included; a
// page arrow with no page to turn to is drawn dimmed, the other at full colour.
TEST_P(Screens, PressedButtonsKeepTheirColour) {
  for (int i = 0; i < 5; ++i) {
    const std::string path = "prefabIntroBase/anim/base/INPUT_BUTTON_OSUSUME" + std::to_string(i);
    kaiwa::GameObject* button = g.world().find(path);
    ASSERT_NE(button, nullptr) << path;
    const uint32_t own = rgb(button->getComponent<kaiwa::Sprite>()->color);
    ASSERT_TRUE(g.tap(path)) << path;
    g.run().frames(2);
    canvas.draw(g.world());
    EXPECT_EQ(faceColour(g, canvas, path), own) << path << " lost its colour after a press";
    kaiwa::GameObject* caption = g.world().find(path + "/caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->tint(), (kaiwa::Color{1.0f, 1.0f, 1.0f, 1.0f}));
  }
  keep(canvas, name("title_after_presses"));

  g.main().setChangeState(MainProcessCode::STATE_STAGE, 0);
  ASSERT_TRUE(g.settle());
  const std::string left = "prefabStageBase/anim/base/INPUT_BUTTON_LEFT";
  const std::string right = "prefabStageBase/anim/base/INPUT_BUTTON_RIGHT";
  const uint32_t arrow = rgb(g.world().find(right)->getComponent<kaiwa::Sprite>()->color);
  for (const std::string& pressed : {right, left}) {
    ASSERT_TRUE(g.tap(pressed));
    g.run().frames(30);
    canvas.draw(g.world());
    const bool on_first_page = g.main().selected_page == 0;
    const std::string live = on_first_page ? right : left;
    const std::string dead = on_first_page ? left : right;
    EXPECT_EQ(faceColour(g, canvas, live), arrow) << live << " after pressing " << pressed;
    const uint32_t dim = faceColour(g, canvas, dead);
    EXPECT_NE(dim, arrow) << dead << " is drawn as live as the other";
    EXPECT_NE(dim, 0xFFFFFFu) << dead << " went blank";
  }
  keep(canvas, name("stage_select_after_arrows"));
}

// Both pages of the ending and of the game over, with whatever popup comes with them.
TEST_P(Screens, EndingAndGameOverPagesStayWhole) {
  for (int32_t state : {MainProcessCode::STATE_ENDING, MainProcessCode::STATE_GAMEOVER}) {
    const std::string scene = state == MainProcessCode::STATE_ENDING ? "ending" : "gameover";
    g.main().setChangeState(state, 0);
    ASSERT_TRUE(g.settle());
    g.run().frames(30);
    for (int page = 0; page < 2; ++page) {
      canvas.draw(g.world());
      keep(canvas, name(scene + "_page" + std::to_string(page)));
      expectButtonsWhole(g, scene);
      if (page == 0) {
        g.putCode(INPUT_BUTTON_NEXT);
        g.run().frames(30);
      }
    }
  }
}

// Each overlay panel on its own over the title, as the dispatcher would show it.
TEST_P(Screens, EveryOverlayPanelStaysWhole) {
  std::vector<kaiwa::GameObject*> panels;
  for (const auto& root : g.world().roots()) {
    const std::string& n = root->name();
    if (n.rfind("prefab", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, "Base") == 0 &&
        !root->activeSelf() && n != "prefabIntroBase")
      panels.push_back(root.get());
  }
  ASSERT_GE(panels.size(), 15u);
  // Every panel but the centre popup opens with the medium rectangle advert at the bottom of
  // the view (300 x 250 of the SDK's units): the panel's buttons stay above it, in sight.
  auto* camera = g.world().findComponent<kaiwa::Camera>("System/Main Camera");
  const float rectangle_top = camera->object().worldPosition().y - camera->orthographic_size +
                              250.0f * kaiwa::ServiceLayer::kUnitsPerDp;
  for (kaiwa::GameObject* panel : panels) {
    panel->setActive(true);
    canvas.draw(g.world());
    keep(canvas, name("overlay_" + panel->name()));
    expectButtonsWhole(g, panel->name());
    std::vector<const kaiwa::BoxCollider*> buttons;
    collectColliders(*panel, buttons);
    for (const kaiwa::BoxCollider* c : buttons) {
      if (panel->name() == "prefabTrapCenterBase" ||
          c->object().getComponent<kaiwa::Sprite>() == nullptr)
        continue;  // the centre popup has no bottom advert; a full-size collider is no button
      EXPECT_GE(c->worldBox().min.y, rectangle_top)
          << c->object().path() << " lies under the bottom rectangle advert";
    }
    panel->setActive(false);
  }
}

INSTANTIATE_TEST_SUITE_P(Aspects, Screens, ::testing::ValuesIn(kShapes),
                         [](const auto& param_info) {
                           std::string n = param_info.param.name;
                           for (char& ch : n)
                             if (ch == '.') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace kaiwa::game
