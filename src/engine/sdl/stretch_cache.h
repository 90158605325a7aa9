#pragma once
// Pictures drawn at another size than their own, kept at that size, for SDL's software
// renderer. It stretches a blended picture anew on every copy (into a fresh surface of the
// drawn size, then blended from there), so a scene of faces and a banner paid for every
// stretch on every frame. A copy made here is stretched once the same way (SDL's own linear
// stretch of the whole picture to the drawn size) and then drawn 1:1, which blends the same
// pixels. It is only the same where SDL stretches the whole picture too: a copy cut by the
// clip inside the output is stretched by SDL from the cut part, and is left to SDL.
//
// A size is kept once it is asked for on two frames running, so a picture that grows or
// shrinks every frame (a pulse) makes nothing here; at most kMaxEntries are kept.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace kaiwa::sdl {

class StretchCache {
 public:
  static constexpr size_t kMaxEntries = 64;

  explicit StretchCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~StretchCache();
  StretchCache(const StretchCache&) = delete;
  StretchCache& operator=(const StretchCache&) = delete;

  // `picture` (the texture of `path`) stretched to w x h, or null: not kept (yet), or it
  // could not be made. The copy has the picture's format, blending and scale mode.
  SDL_Texture* get(const std::string& path, SDL_Texture* picture, int w, int h);
  void endFrame() { ++frame_; }
  void clear();
  size_t size() const { return entries_.size(); }
  // How many stretched copies are held.
  size_t kept() const;

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;  // null: asked for once so far, or failed
    uint64_t last_asked = 0;
    bool failed = false;
  };
  SDL_Texture* make(SDL_Texture* picture, int w, int h);

  SDL_Renderer* renderer_;
  std::map<std::tuple<std::string, int, int>, Entry, std::less<>> entries_;
  uint64_t frame_ = 1;
};

}  // namespace kaiwa::sdl
