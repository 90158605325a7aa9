#pragma once
// What the six scene controllers share. MainProcessCode reaches each one through this
// interface: `init` when a change to its state completes, `process` once per free late tick
// while its state runs, `destroy` from `destroyAll`. Each controller owns the clone of its
// screen from its `init` to the next scene's `init`. A scene that asks questions (the play
// scene) hands its question record out through `question` and hears the outcome through
// `answered`, so the answer overlays need no scene type.

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/core/question.h"

namespace kaiwa {
class GameObject;
}

namespace kaiwa::game {

class MainProcessCode;
class SoundCode;

class SceneController : public kaiwa::Component {
 public:
  void onStart() override;

  virtual void init() = 0;
  virtual void destroy() = 0;
  virtual void process() = 0;
  // The question record this scene owns, or null for a scene that asks none.
  virtual Question* question() { return nullptr; }
  // The answer overlays have closed with `outcome` of this scene's question.
  virtual void answered(Question::Outcome /*outcome*/) {}
  // The reply panel opens (true) or closes (false) over this scene.
  virtual void replyPanelShown(bool /*shown*/) {}

  kaiwa::Handle<MainProcessCode> mainProcessCode;

 protected:
  // The steps every `init` takes first: `destroyAll`, the scene state (`main_state` this
  // controller's state, `sub_state` 0, `wait_timer` 0), and the clone of its template, kept in
  // `clone`. State and template come from the controller's row of the scene table.
  void enterScene(kaiwa::Handle<kaiwa::GameObject>& clone);
  // Destroys the clone, if any, and forgets it.
  void destroyClone(kaiwa::Handle<kaiwa::GameObject>& clone);
  // Music 0, looped, unless it is already the piece that plays.
  void applyMusicRule();
  void click();
  // The central controller, looked up on first use when the start hook has not run yet.
  MainProcessCode* main();
  SoundCode* sound();
};

}  // namespace kaiwa::game
