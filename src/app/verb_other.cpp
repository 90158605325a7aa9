#include "app/verbs.h"

namespace kaiwa::app {

int runServe(const ServeOptions&) { return notYet("serve"); }
int runCheck(const CommonOptions&, const CheckOptions&) { return notYet("check"); }
int runAutoplay(const CommonOptions&, const AutoplayOptions&) { return notYet("autoplay"); }

}  // namespace kaiwa::app
