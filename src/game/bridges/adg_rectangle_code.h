#pragma once
// The alternative rectangle-advert provider. Every operation is empty: with the alternative
// provider selected no rectangle advert is shown, while the pacing counters run as usual.

namespace kaiwa::game {

class ADGRectangleCode {
 public:
  void show(int /*slot*/) {}
  void hide(int /*slot*/) {}
  void destroy(int /*slot*/) {}
  void init(int /*slot*/) {}
  void onQuit() {}

  bool init_flag = false;
};

}  // namespace kaiwa::game
