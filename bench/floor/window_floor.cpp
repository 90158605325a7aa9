// The floor for the window's figures: the least a program can do to show what the game's
// first screen shows. It opens the same 450 x 800 window with the same hints, matches the
// same Japanese font through fontconfig (a collection: its face index is passed on), draws
// one Japanese line and presents it. Nothing of the game's code is linked in.
//
//   kaiwa_window_floor [--software] [--fps N] [--frames N]
//
// By default it waits for events and redraws only when the window asks (an idle program at
// its cheapest); --fps N redraws N times a second whatever happens (a program that animates).
// A click swaps the line for another, so a scripted run of clicks costs it what a scene change
// would cost at the least. --frames N ends after N presented frames. Writes
// "sdl: first frame presented" to stderr, as the game does, and ends on SIGTERM.

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct FontFile {
  std::string path;
  int index = 0;
};

bool matchFont(const char* family, FontFile& out) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return false;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int index = 0;
  const bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) out.path = reinterpret_cast<const char*>(file);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
  FcPatternDestroy(match);
  return ok;
}

SDL_Texture* renderLine(SDL_Renderer* renderer, TTF_Font* font, const char* text, int& w, int& h) {
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{40, 40, 48, 255});
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  w = s->w;
  h = s->h;
  SDL_FreeSurface(s);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  bool software = false;
  int fps = 0;
  long long max_frames = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--software") {
      software = true;
    } else if (a == "--fps" && i + 1 < argc) {
      fps = std::atoi(argv[++i]);
    } else if (a == "--frames" && i + 1 < argc) {
      max_frames = std::atoll(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: kaiwa_window_floor [--software] [--fps N] [--frames N]\n");
      return 2;
    }
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (software) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Kaiwa", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1,
                                  software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED)
             : nullptr;
  FontFile file;
  TTF_Font* font = nullptr;
  if (renderer && matchFont("Noto Sans CJK JP", file))
    font = TTF_OpenFontIndex(file.path.c_str(), 40, file.index);
  if (!font) {
    std::fprintf(stderr, "floor: no window, renderer or font: %s\n", SDL_GetError());
    return 1;
  }

  const char* lines[] = {"チャットで解く、会話の謎", "ステージ選択"};
  int shown = 0;
  int w = 0, h = 0;
  SDL_Texture* text = renderLine(renderer, font, lines[shown], w, h);
  long long frames = 0;
  bool redraw = true;
  bool running = true;
  const auto slot = std::chrono::nanoseconds(fps > 0 ? 1000000000LL / fps : 0);
  auto next = std::chrono::steady_clock::now();
  while (running) {
    SDL_Event e;
    bool got = fps > 0 ? SDL_PollEvent(&e) != 0 : SDL_WaitEvent(&e) != 0;
    while (got) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_WINDOWEVENT) redraw = true;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        shown = 1 - shown;
        SDL_DestroyTexture(text);
        text = renderLine(renderer, font, lines[shown], w, h);
        redraw = true;
      }
      got = SDL_PollEvent(&e) != 0;
    }
    if (!running) break;
    if (redraw || fps > 0) {
      SDL_SetRenderDrawColor(renderer, 245, 242, 236, 255);
      SDL_RenderClear(renderer);
      SDL_Rect at{(450 - w) / 2, 200, w, h};
      SDL_RenderCopy(renderer, text, nullptr, &at);
      SDL_RenderPresent(renderer);
      if (++frames == 1) std::fprintf(stderr, "sdl: first frame presented\n");
      redraw = false;
      if (max_frames >= 0 && frames >= max_frames) break;
    }
    if (fps > 0) {
      next += slot;
      std::this_thread::sleep_until(next);
    }
  }
  SDL_DestroyTexture(text);
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
