/*
 * Plays at random from a seed and checks the game's state as it goes. act() carries one finger
 * through press, moves and release, keeping it in held_ and at_ between calls, and check() reads
 * the log and the overlays and files what it finds in report_. summary() turns that report into
 * text.
 */
#include "bots/monkey.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/render/drawables.h"
#include "game/core/main_process_code.h"

namespace kaiwa::bots {

using game::MainProcessCode;

namespace {

// Limits the stored findings only: past 200 the list stops growing while finding_count goes on, so
// a fault repeated each frame cannot fill memory.
constexpr size_t kKeptFindings = 200;

// A dead or inactive object ends the walk for its whole branch.
void collectButtons(kaiwa::GameObject* o, std::vector<kaiwa::GameObject*>& out) {
  if (!o->alive() || !o->activeInHierarchy()) return;
  if (auto* box = o->getComponent<kaiwa::BoxCollider>(); box && box->enabled) out.push_back(o);
  for (const auto& child : o->children()) collectButtons(child.get(), out);
}

}  // namespace

// The multiplier is odd, so distinct seeds stay distinct after the product wraps at 64 bits; seed
// 0 gives 7.
Monkey::Monkey(kaiwa::World& world, uint64_t seed)
    : world_(world), view_(world), screen_(world), random_(seed * 0xD1B54A32D192ED03ull + 7) {}

Vec2 Monkey::anyPoint() {
  Vec2 size = world_.screenSize();
  std::uniform_real_distribution<float> x(0.0f, size.x), y(0.0f, size.y);
  return {x(random_), y(random_)};
}

// One draw in four goes anywhere at once; the others do so too when there is no camera or no
// reachable button.
Vec2 Monkey::somewhereToPress() {
  if (std::uniform_int_distribution<int>(0, 3)(random_) == 0) return anyPoint();
  std::vector<kaiwa::GameObject*> colliders;
  for (const auto& root : world_.roots()) collectButtons(root.get(), colliders);
  kaiwa::Camera* cam = screen_.camera();
  if (!cam) return anyPoint();
  // Buttons a press could reach: on screen, and on top at their centre. Covered ones are
  // still hit now and then by the presses anywhere.
  std::vector<kaiwa::GameObject*> buttons;
  for (kaiwa::GameObject* o : colliders) {
    kaiwa::Box b = o->getComponent<kaiwa::BoxCollider>()->worldBox();
    Vec2 centre = cam->worldToScreen({(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f},
                                     world_.screenSize());
    if (screen_.onScreen(centre) && screen_.topmostAt(centre) == o) buttons.push_back(o);
  }
  if (buttons.empty()) return anyPoint();
  kaiwa::GameObject* o =
      buttons[std::uniform_int_distribution<size_t>(0, buttons.size() - 1)(random_)];
  kaiwa::Box b = o->getComponent<kaiwa::BoxCollider>()->worldBox();
  // Keeps the aim off the edges: a side from 0 to 10 is pressed between 1 and 9. Only the centre
  // was tested, so another collider may still cover the chosen point.
  std::uniform_real_distribution<float> u(0.1f, 0.9f);
  Vec2 p{b.min.x + (b.max.x - b.min.x) * u(random_), b.min.y + (b.max.y - b.min.y) * u(random_)};
  return cam->worldToScreen(p, world_.screenSize());
}

void Monkey::act() {
  std::uniform_int_distribution<int> percent(0, 99);
  // One roll decides the whole call. With the finger up, 0-29 presses and the rest idles; with it
  // down, 0-34 releases, 35-54 moves and 55-99 holds still.
  const int roll = percent(random_);
  if (!held_) {
    if (roll < 30) {
      at_ = somewhereToPress();
      screen_.press(at_);
      held_ = true;
      ++report_.presses;
    }
    // Returning here keeps a press and its release in separate calls.
    return;
  }
  if (roll < 35) {
    // Mostly where it pressed (a tap), sometimes after a drag elsewhere.
    if (percent(random_) < 20) at_ = anyPoint();
    screen_.release(at_);
    held_ = false;
  } else if (roll < 55) {
    std::normal_distribution<float> step(0.0f, 25.0f);
    // The usual drag is a small random step from the last point; it is not clamped, so it can
    // wander off the screen.
    at_ = percent(random_) < 15 ? anyPoint() : Vec2{at_.x + step(random_), at_.y + step(random_)};
    screen_.move(at_);
  }
}

void Monkey::letGo() {
  if (!held_) return;
  screen_.release(at_);
  held_ = false;
}

void Monkey::finding(std::string what) {
  ++report_.finding_count;
  if (report_.findings.size() < kKeptFindings)
    report_.findings.push_back({world_.clock().frame, std::move(what)});
}

void Monkey::check() {
  ++report_.frames;
  kaiwa::Log& log = world_.log();
  for (const std::string& line : log.lines())
    if (line.find("failed") != std::string::npos || line.rfind("error:", 0) == 0)
      finding("log: " + line);
  // Cleared so that the next check does not count the same lines again.
  log.clear();

  MainProcessCode* m = view_.main();
  if (!m) {
    finding("no System/MainProcessCode");
    return;
  }
  if (!isGameState(m->main_state))
    finding("main_state " + std::to_string(m->main_state) + " is no game state");
  report_.scenes.insert(sceneName(m->main_state));
  int open = 0;
  for (const OverlayRow* row : overlaySlots()) {
    const bool flag = isOpen(*m, *row);
    kaiwa::GameObject* panel = panelOf(*m, *row);
    const bool active = panel && panel->activeSelf();
    if (flag) {
      ++open;
      report_.overlays.insert(std::string(row->flag_name));
    }
    // An overlay without a panel instance skips this comparison, yet its flag still counts towards
    // `open`.
    if (panel && flag != active)
      finding(std::string(row->flag_name) +
              (flag ? " is set but its panel is hidden" : " is clear but its panel is shown"));
  }
  // `open` counts table rows only, so the centre popup beside one overlay is no finding, though
  // openPanels() would name both.
  if (open > 1) finding(view_.openPanels() + ": more than one overlay open");
  if (open > 0 && m->main_state != MainProcessCode::STATE_PLAY)
    finding(view_.openPanels() + " open in the " + sceneName(m->main_state) + " scene");
  kaiwa::GameObject* centre = m->objectTrapCenterBase.get();
  if (centre && centre->activeSelf()) {
    report_.overlays.insert("trap_center");
    if (!m->trap_center_flag) finding("the centre popup is shown but trap_center_flag is clear");
  }
}

std::string Monkey::summary() const {
  std::string out = "monkey frames=" + std::to_string(report_.frames) +
                    " presses=" + std::to_string(report_.presses) +
                    " findings=" + std::to_string(report_.finding_count) + " scenes=";
  bool first = true;
  // The set iterates in sorted order, so "title" and "play" print as "play,title" whichever came
  // first.
  for (const std::string& s : report_.scenes) out += (first ? "" : ",") + s, first = false;
  out += " overlays=";
  first = true;
  for (const std::string& s : report_.overlays) out += (first ? "" : ",") + s, first = false;
  out += '\n';
  for (const MonkeyFinding& f : report_.findings)
    out += "  frame " + std::to_string(f.frame) + ": " + f.what + '\n';
  return out;
}

}  // namespace kaiwa::bots
