/*
 * Answers autoplay with the not-available message and the usage exit code.
 */
#include "app/verbs.h"

namespace kaiwa::app {

int runAutoplay(const CommonOptions&, const AutoplayOptions&) { return notYet("autoplay"); }

}  // namespace kaiwa::app
