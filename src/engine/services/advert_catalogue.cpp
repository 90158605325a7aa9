/*
 * Loads artwork descriptions for four kinds of advert from JSON and draws a chosen one as a box
 * with labels on it. Loading ends by giving each kind without entries a plain card, so lookups can
 * wrap an index round a list that is not empty. Drawing keeps no state and scales the stored
 * fractions to the size it is given.
 */
#include "engine/services/advert_catalogue.h"

#include <cstdlib>

#include "engine/core/json.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/services/service_layer.h"

namespace kaiwa {

namespace {

// In the order of AdvertCatalogue::Kind: load stores by position here, and art and count look up
// by the enum's value.
constexpr const char* kKindNames[4] = {"banner", "rectangle", "interstitial", "placement"};

bool parseColor(const std::string& text, Color& out) {
  if (text.size() != 7 || text[0] != '#') return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str() + 1, &end, 16);
  // strtoul stops at the first character that is not a hex digit, so "#12345g" fails here. On
  // failure out is untouched, which lets callers keep a default colour.
  if (end != text.c_str() + 7) return false;
  out = {static_cast<float>((v >> 16) & 0xFF) / 255.0f,
         static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f, 1.0f};
  return true;
}

Vec2 pair(const Json& j, Vec2 fallback) {
  if (!j.isArray() || j.size() != 2 || !j[0].isNumber() || !j[1].isNumber()) return fallback;
  return {static_cast<float>(j[0].asNumber()), static_cast<float>(j[1].asNumber())};
}

AdvertArt plainCard() {
  AdvertArt art;
  art.labels.push_back({"広告", {0.5f, 0.5f}, 0.3f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f});
  return art;
}

}  // namespace

void AdvertCatalogue::load(const std::string& path, Log& log) {
  // A reload replaces the old artwork, so references returned earlier by art are no longer valid.
  for (auto& k : kinds_) k.clear();
  JsonResult file = parseJsonFile(path);
  if (!file.ok() || !file.value.isObject()) {
    log.write("house adverts: no artwork from " + path + " (" +
              (file.ok() ? std::string("not an object") : file.error) + "); plain cards stand");
  } else {
    for (size_t k = 0; k < 4; ++k) {
      for (const Json& entry : file.value[kKindNames[k]].items()) {
        AdvertArt art;
        art.picture = entry["picture"].asString();
        parseColor(entry["background"].asString(), art.background);
        for (const Json& l : entry["labels"].items()) {
          AdvertArt::Label label;
          label.text = l["text"].asString();
          label.at = pair(l["at"], label.at);
          label.size = static_cast<float>(l["size"].asNumber(label.size));
          label.wrap = static_cast<float>(l["wrap"].asNumber(0.0));
          parseColor(l["color"].asString(), label.color);
          // A caption without text is dropped, but its advert stays.
          if (!label.text.empty()) art.labels.push_back(std::move(label));
        }
        kinds_[k].push_back(std::move(art));
      }
    }
  }
  for (auto& k : kinds_)
    if (k.empty()) k.push_back(plainCard());
}

const AdvertArt& AdvertCatalogue::art(Kind kind, size_t index) const {
  const auto& list = kinds_[static_cast<size_t>(kind)];
  // Before load has run the lists are empty, and the remainder below would divide by zero. The
  // card is static because a reference to it is returned.
  if (list.empty()) {
    static const AdvertArt plain = plainCard();
    return plain;
  }
  // With 3 artworks, index 7 gives number 1.
  return list[index % list.size()];
}

size_t AdvertCatalogue::count(Kind kind) const {
  return kinds_[static_cast<size_t>(kind)].size();
}

void AdvertCatalogue::draw(GameObject& parent, const AdvertArt& art, Vec2 size) {
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};
  if (art.picture.empty()) tint = art.background;
  addBox(parent, "picture", {}, size, tint, 0.0f, art.picture);
  int n = 0;
  for (const AdvertArt::Label& l : art.labels) {
    // Turns fractions from the top left into offsets from the centre with y upwards: (0.6, 0.25)
    // on a 300 x 100 advert becomes (30, 25).
    const Vec2 at{(l.at.x - 0.5f) * size.x, (0.5f - l.at.y) * size.y};
    addLabel(parent, "label" + std::to_string(n++), at, l.text, l.size * size.y, l.color,
             l.wrap * size.x);
  }
}

}  // namespace kaiwa
