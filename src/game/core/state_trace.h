#pragma once
// Follows a running game from outside: after MainProcessCode's late tick of every frame it
// writes one line per change,
//
//   trace frame=F main_state=M sub_state=S   (either state changed)
//   trace frame=F open=NAME / close=NAME     (an overlay flag, or trap_center_flag, changed)
//
// the states first, then the flags in the dispatcher's priority order.

#include <iosfwd>

namespace kaiwa {
class World;
}

namespace kaiwa::game {

// Attaches the trace to "System" of a loaded main scene; false (and one log line) when the
// scene has no "System/MainProcessCode". Call after loading the scene and before the first
// frame; `out` must outlive the world's frames.
bool attachStateTrace(kaiwa::World& world, std::ostream& out);

}  // namespace kaiwa::game
