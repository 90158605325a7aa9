/*
 * Keeps stretched copies of textures by path, width and height for one renderer, and owns every
 * copy it hands out. get() finds or adds an entry and calls make() once the size is asked for
 * again in the same or the next frame; until then it returns null and the caller has to draw
 * another way. The frame counter decides both when a size is stretched and which entries may be
 * dropped.
 */
#include "engine/sdl/stretch_cache.h"

namespace kaiwa::sdl {

StretchCache::~StretchCache() {
  clear();
}

void StretchCache::clear() {
  for (auto& [key, entry] : entries_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  entries_.clear();
}

size_t StretchCache::kept() const {
  size_t n = 0;
  for (const auto& [key, entry] : entries_) n += entry.texture != nullptr;
  return n;
}

SDL_Texture* StretchCache::get(const std::string& path, SDL_Texture* picture, int w, int h) {
  if (!picture || w <= 0 || h <= 0) return nullptr;
  auto it = entries_.find(std::tuple<const std::string&, int, int>(path, w, h));
  if (it == entries_.end()) {
    if (entries_.size() >= kMaxEntries) {
      // Sizes not asked for this frame or the last go first: a pulse's passing sizes.
      for (auto old = entries_.begin(); old != entries_.end();) {
        // At frame 10 an entry last asked for in frame 9 or 10 stays and one from frame 8 goes, so
        // a texture handed out earlier in this frame is not destroyed here.
        if (old->second.last_asked + 1 >= frame_) {
          ++old;
          continue;
        }
        if (old->second.texture) SDL_DestroyTexture(old->second.texture);
        old = entries_.erase(old);
      }
      if (entries_.size() >= kMaxEntries) return nullptr;
    }
    entries_.emplace(std::make_tuple(path, w, h), Entry{nullptr, frame_, false});
    return nullptr;
  }
  Entry& e = it->second;
  const bool running = e.last_asked + 1 >= frame_;
  e.last_asked = frame_;
  // A first ask in frame 10 is followed up in frame 11, since 10 + 1 >= 11; a next ask in frame 12
  // starts the wait again. A failed stretch is not retried while its entry lives.
  if (!e.texture && !e.failed && running) {
    e.texture = make(picture, w, h);
    e.failed = !e.texture;
  }
  return e.texture;
}

SDL_Texture* StretchCache::make(SDL_Texture* picture, int w, int h) {
  Uint32 format = 0;
  if (SDL_QueryTexture(picture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!copy) return nullptr;
  // A copy without blending or modulation of a picture into one of its own format is SDL's
  // linear stretch straight into the target: the stretch a blended copy makes first.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(picture, &blend);
  SDL_GetTextureColorMod(picture, &r, &g, &b);
  SDL_GetTextureAlphaMod(picture, &a);
  bool made = SDL_SetRenderTarget(renderer_, copy) == 0;
  if (made) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Unblended and untinted, the copy takes the picture's own colour and alpha; otherwise
    // blending would act here and again when the copy is drawn.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(picture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture, 255);
    made = SDL_RenderCopy(renderer_, picture, nullptr, nullptr) == 0;
    SDL_SetTextureBlendMode(picture, blend);
    SDL_SetTextureColorMod(picture, r, g, b);
    SDL_SetTextureAlphaMod(picture, a);
  }
  SDL_SetRenderTarget(renderer_, target);
  if (!made) {
    SDL_DestroyTexture(copy);
    return nullptr;
  }
  SDL_SetTextureBlendMode(copy, blend);
  SDL_SetTextureScaleMode(copy, SDL_ScaleModeLinear);
  return copy;
}

}  // namespace kaiwa::sdl
