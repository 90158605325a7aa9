/*
 * Compares MainProcessCode's state with a stored snapshot once per frame and writes the
 * differences to a stream. attachStateTrace hangs the component on "System"; its constructor takes
 * the first snapshot, and each late tick reports against the snapshot before replacing it. The
 * comparison has to come before that replacement, or no change would ever show.
 */
#include "game/core/state_trace.h"

#include <array>
#include <ostream>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/core/main_process_code.h"

namespace kaiwa::game {

namespace {

// Its late tick is registered after MainProcessCode's, so it sees each frame's final state.
class StateTrace : public kaiwa::Component {
 public:
  StateTrace(MainProcessCode& main, std::ostream& out)
      : main_(main.handle<MainProcessCode>()), out_(out) {
    // The values at attach time are the baseline, so the first late tick writes only what has
    // changed since then, not the starting state.
    remember(main);
  }
  unsigned frameHooks() const override { return kLateTick; }

  void lateTick() override {
    MainProcessCode* m = main_.get();
    if (!m) return;
    const long long frame = world().clock().frame;
    // Cleared each tick and set by whichever line is written, so a frame without changes costs no
    // flush.
    wrote_ = false;
    if (m->main_state != main_state_ || m->sub_state != sub_state_) {
      wrote_ = true;
      out_ << "trace frame=" << frame << " main_state=" << m->main_state
           << " sub_state=" << m->sub_state << '\n';
    }
    const auto& served = MainProcessCode::overlaysByPriority();
    for (size_t i = 0; i < served.size(); ++i)
      report(frame, served[i]->flag_name, flags_[i], m->overlay(served[i]->id).open);
    report(frame, "trap_center_flag", trap_center_, m->trap_center_flag);
    remember(*m);
    // Whoever follows the run reads it as it happens, not when the buffer fills.
    if (wrote_) out_.flush();
  }

 private:
  void report(long long frame, std::string_view name, bool before, bool now) {
    if (before == now) return;
    wrote_ = true;
    out_ << "trace frame=" << frame << (now ? " open=" : " close=") << name << '\n';
  }
  void remember(const MainProcessCode& m) {
    main_state_ = m.main_state;
    sub_state_ = m.sub_state;
    const auto& served = MainProcessCode::overlaysByPriority();
    for (size_t i = 0; i < served.size(); ++i) flags_[i] = m.overlay(served[i]->id).open;
    trap_center_ = m.trap_center_flag;
  }

  kaiwa::Handle<MainProcessCode> main_;
  std::ostream& out_;
  int32_t main_state_ = 0;
  int32_t sub_state_ = 0;
  // Indexed by position in overlaysByPriority(), not by overlay id; lateTick and remember must
  // walk that list in the same order.
  std::array<bool, MainProcessCode::kServedOverlayCount> flags_{};
  bool trap_center_ = false;
  bool wrote_ = false;
};

}  // namespace

bool attachStateTrace(kaiwa::World& world, std::ostream& out) {
  auto* main = world.findComponent<MainProcessCode>(MainProcessCode::kPath);
  kaiwa::GameObject* system = world.find("System");
  if (!main || !system) {
    world.log().write("trace: no " + std::string(MainProcessCode::kPath) + "; nothing to follow");
    return false;
  }
  system->attach(std::make_unique<StateTrace>(*main, out));
  return true;
}

}  // namespace kaiwa::game
