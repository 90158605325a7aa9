// What laying out one long message costs, per character: a bubble's text of 10 MiB of
// Japanese (real sentences of the shipped stages, over and over, in one paragraph) broken
// into lines of a bubble's width, as the window draws it (at most the lines it renders) and
// in full (as `check --lines` prints it). Widths come from a fixed-pitch stand-in for the
// font, so the figure is the line breaker's and not SDL_ttf's.
//
// BM_LayoutLongMessage: time and the peak memory it adds in a child process, in bytes per
// character. Goal: linear in the length, a few bytes per character beyond the text itself.
//
//   build/release/kaiwa_bench --benchmark_filter=Layout

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "engine/text/line_break.h"
#include "engine/text/text_layout.h"
#include "engine/text/utf8.h"

namespace kaiwa {
namespace {

std::string longMessage(size_t bytes) {
  const std::string sentences =
      "人気のワイヤレスのだと、1万5000円くらいかな。でもこの前、お気に入りのマグカップを割っ"
      "ちゃったんだって。会社から駅前までは、歩いて10分くらい。さっきから、押し入れの中でカサ"
      "カサ音がするのよ。";
  std::string out;
  out.reserve(bytes + sentences.size());
  while (out.size() < bytes) out += sentences;
  return out;
}

SizedFont fixedPitch(int px) {
  return {[px](std::string_view run) {
            float w = 0;
            for (size_t i = 0; i < run.size(); i += decodeUtf8At(run, i).length)
              w += static_cast<float>(px);
            return w;
          },
          px * 3 / 2, px * 3 / 2};
}

enum class Lines { Drawn, All };

size_t layOut(const std::string& text, Lines lines) {
  const FontAtSize font = [](int px) { return std::optional<SizedFont>(fixedPitch(px)); };
  const LayoutBox bubble{318.0f, 50.0f, 17, 14, 1.0f};
  return lines == Lines::Drawn ? layoutText(text, bubble, font, 1024).lines.size()
                               : breakLines(text, bubble.wrap_px, fixedPitch(17).measure).size();
}

// Peak resident memory of a child process (a copy of this one, text included) that lays
// `text` out once, or none when `text` is empty.
double childPeakBytes(const std::string& text, Lines lines) {
  // The child starts with what this process holds resident: heap freed by the timed runs is
  // handed back first, or the child would lay out in it without growing.
  malloc_trim(0);
  const pid_t pid = fork();
  if (pid == 0) {
    const size_t n = text.empty() ? 0 : layOut(text, lines);
    _exit(n > 0 || text.empty() ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_LayoutLongMessage(benchmark::State& state, Lines lines) {
  const std::string text = longMessage(static_cast<size_t>(state.range(0)) << 20);
  const double characters = static_cast<double>(decodeUtf8(text).size());
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(layOut(text, lines));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double added = childPeakBytes(text, lines) - childPeakBytes(std::string(), lines);
  state.counters["MiB"] = static_cast<double>(state.range(0));
  state.counters["ns_per_char"] = seconds * 1e9 / characters;
  state.counters["added_bytes_per_char"] = added / characters;
}

BENCHMARK_CAPTURE(BM_LayoutLongMessage, drawn, Lines::Drawn)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_LayoutLongMessage, all_lines, Lines::All)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace kaiwa
