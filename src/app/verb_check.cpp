#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <iostream>

#include "app/verbs.h"
#include "engine/core/settings.h"
#include "engine/log/log.h"
#include "engine/net/curl_fetcher.h"
#include "engine/sdl/font.h"
#include "engine/sdl/font_finder.h"
#include "engine/sdl/sdl_platform.h"
#include "game/data/data_checker.h"
#include "game/data/scene_faces.h"
#include "game/presentation/data_lines.h"
#include "game/presentation/message_fit.h"
#include "game/presentation/text_places.h"

namespace kaiwa::app {

namespace {

// The game's font, opened as the window opens it, for measuring only: SDL_ttf needs no video.
class CheckFont {
 public:
  CheckFont(const std::string& family, Log& log) {
    const std::optional<sdl::FontMatch> match = sdl::findJapaneseFont(family, log);
    if (!match || TTF_Init() != 0) return;
    initialised_ = true;
    face_ = sdl::Font::open(match->file, 24, match->index, log);
  }
  ~CheckFont() {
    face_.reset();
    if (initialised_) TTF_Quit();
  }
  CheckFont(const CheckFont&) = delete;
  CheckFont& operator=(const CheckFont&) = delete;

  bool ok() const { return face_.has_value(); }
  FontAtSize atSize() {
    return [this](int px) -> std::optional<SizedFont> {
      if (!face_ || !face_->setSize(px)) return std::nullopt;
      return face_->sized();
    };
  }

 private:
  bool initialised_ = false;
  std::optional<sdl::Font> face_;
};

}  // namespace

int runCheck(const CommonOptions& common, const CheckOptions& options) {
  // The file is read no further than the game would fetch it: the same setting caps both.
  Settings settings;
  if (const Result<> read = settings.loadFile(common.content_dir + "/settings.json"); !read) {
    std::cerr << "kaiwa check: " << read.reason() << "\n";
    return kExitFailure;
  }
  for (const auto& o : common.overrides) {
    if (const Result<> set = settings.applyOverride(o); !set) {
      std::cerr << "kaiwa check: --set: " << set.reason() << "\n";
      return 2;
    }
  }
  // As the game's host reads it: a value that is not a positive count keeps the default.
  const auto fallback = static_cast<long long>(FetchSettings{}.max_body_bytes);
  long long cap = settings.getInt("fetch_max_body_bytes", fallback);
  if (cap <= 0) cap = fallback;
  const std::string scene = common.content_dir + "/Resources/Scenes/Main.json";
  auto faces = game::readFaceList(scene);
  if (!faces) {
    std::cerr << "kaiwa check: no face list (textureFace) in " << scene << "\n";
    return 2;
  }

  // Texts are laid out as the window the game opens shows them, with its font.
  const sdl::SdlOptions window;
  const Vec2 size{static_cast<float>(std::clamp<long long>(
                      settings.getInt("window_width", window.width), 64, 8192)),
                  static_cast<float>(std::clamp<long long>(
                      settings.getInt("window_height", window.height), 64, 8192))};
  Log log;
  log.setEcho(false);
  CheckFont font(settings.getString("font_family", window.font_family), log);
  game::TextPlacesResult places = game::TextPlaces::read(common.content_dir + "/Resources", size);

  if (options.lines) {
    if (!places.places) {
      std::cerr << "kaiwa check: " << places.error << "\n";
      return 2;
    }
    if (!font.ok()) {
      std::cerr << "kaiwa check: no Japanese font to lay the texts out with\n";
      return 2;
    }
    std::string content;
    if (std::string e = game::readCheckedFile(options.file, static_cast<size_t>(cap), content);
        !e.empty()) {
      std::cerr << "kaiwa check: cannot read " << options.file << ": " << e << "\n";
      return 2;
    }
    return game::printDataLines(content, *places.places, font.atSize(), std::cout) ? 0 : 1;
  }

  // A message must fit its bubble at the smallest size it may shrink to, as the window lays
  // it out. Without the font the widths are estimated from the message templates instead.
  game::MessageFitCheck fit;
  if (places.places && font.ok()) {
    fit = [&, at_size = font.atSize()](bool on_right,
                                       std::string_view mes) -> std::optional<std::string> {
      const auto place = on_right ? game::TextPlace::RightMessage : game::TextPlace::LeftMessage;
      const TextLayout layout = places.places->layout(place, mes, at_size);
      if (layout.fits) return std::nullopt;
      const TextStyle& style = places.places->style(place);
      return "too long for its bubble: " + std::to_string(layout.lines.size()) +
             " lines even at the smallest size " + std::to_string(layout.font_px) + " px are " +
             std::to_string(layout.height) + " px tall, the bubble holds " +
             std::to_string(static_cast<int>(style.max_h_px)) + " px (in a " +
             std::to_string(static_cast<int>(size.x)) + " x " +
             std::to_string(static_cast<int>(size.y)) + " window)";
    };
  } else {
    std::cerr << "kaiwa check: " << (places.places ? "no Japanese font" : places.error)
              << "; message sizes are estimated\n";
    const std::string prefabs = common.content_dir + "/Resources/Prefabs/";
    fit = [left = game::readMessageBox(prefabs + "prefabLeftUIText.json"),
           right = game::readMessageBox(prefabs + "prefabRightUIText.json")](
              bool on_right, std::string_view mes) -> std::optional<std::string> {
      const auto& box = on_right ? right : left;
      return box ? game::messageTooLong(*box, mes) : std::nullopt;
    };
  }
  return game::runCheck(options.file, *faces, options.json, static_cast<size_t>(cap), std::cout,
                        fit);
}

}  // namespace kaiwa::app
