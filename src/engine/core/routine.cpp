/*
 * Notes on the outermost routine's record who suspended, when and until what, so the world can
 * resume it.
 */
#include "engine/core/routine.h"

#include "engine/core/world.h"

namespace kaiwa {

namespace {
void suspendOn(Routine::Handle h, std::function<bool()> until) {
  RoutineRoot* root = h.promise().root;
  // The one that suspended may be an awaited child, not the outermost routine.
  root->leaf = h;
  root->until = std::move(until);
  root->suspended_frame = root->world->clock().frame;
  root->order = root->world->nextRoutineOrder();
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const {
  suspendOn(h, {});
}

void WaitUntil::await_suspend(Routine::Handle h) {
  suspendOn(h, std::move(condition));
}

}  // namespace kaiwa
