#pragma once
// The house adverts' artwork: for each kind of advert, the pictures made by tools/
// and the captions laid over them, read from a content file ("Adverts/adverts.json"):
//
//   {"banner": [{"picture": "Adverts/banner_0.png",
//                "labels": [{"text": "…", "at": [0.6, 0.5], "size": 0.3, "color": "#ffffff"}]}],
//    "rectangle": [...], "interstitial": [...], "placement": [...]}
//
// `at` is the label's centre as fractions of the advert's width from the left and height from
// the top; `size` is the font size as a fraction of the advert's height. A missing or broken
// file leaves plain cards with one caption, after one log line.

#include <string>
#include <vector>

#include "engine/core/types.h"

namespace kaiwa {

class GameObject;
class Log;

struct AdvertArt {
  struct Label {
    std::string text;
    Vec2 at{0.5f, 0.5f};
    float size = 0.2f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float wrap = 0.0f;  // fraction of the advert's width; 0: one line
  };
  std::string picture;  // resource path; empty: a plain card
  Color background{0.18f, 0.45f, 0.62f, 1.0f};
  std::vector<Label> labels;
};

class AdvertCatalogue {
 public:
  enum class Kind { Banner, Rectangle, Interstitial, Placement };

  // Reads the file; on failure every kind gets one plain card.
  void load(const std::string& path, Log& log);
  // The `index`-th artwork of a kind, wrapping around; never fails.
  const AdvertArt& art(Kind kind, size_t index) const;
  size_t count(Kind kind) const;

  // Draws `art` as children of `parent`, filling a box of `size` world units centred on it.
  static void draw(GameObject& parent, const AdvertArt& art, Vec2 size);

 private:
  std::vector<AdvertArt> kinds_[4];
};

}  // namespace kaiwa
