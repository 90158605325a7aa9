// The whole load of a data file (pre-pass, JSON parse, storing every value into DataCode)
// against one bare simdjson DOM parse of the same bytes, measured side by side in the same
// iterations so that the reported ratio compares like with like. Goal: ratio <= 1.5.
//
// Cases: the shipped file (skipped when it is not there), a generated file of realistic size
// (about 60 rows in use per stage) and a generated file with all 256 rows of every stage in use,
// both laid out one member per line; and the realistic one written without any layout, where
// the parse has less text to scan and the load's own share weighs more.
//
// BM_FirstLoadInAFreshProcess: the CPU of one load in a fresh process, as at the game's start,
// against one bare parse there (fresh memory makes both several times dearer than in the loop),
// and of the two steps before it: receiving the body and keeping its copy on disk.
//
// BM_LoadPeakMemory: the peak memory a load adds, in bodies, for 64 MiB bodies a hostile or
// broken server could send (control characters or line breaks inside a text, backslashes,
// nothing but tiny numbers) and for a 64 MiB file of the real shape with long texts. Goal: the
// body itself plus the load stays within 3 bodies and a fixed amount, so the load may add 2.

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "engine/log/log.h"
#include "engine/net/fetch_cache.h"
#include "game/data/data_file.h"
#include "game/data/data_tables.h"
#include "game/data/data_text.h"

namespace kaiwa::game {
namespace {

// Short Japanese phrases (UTF-8) that generated messages are strung together from.
const char* const kPhrases[] = {
    "\u304a\u306f\u3088\u3046\u3054\u3056\u3044\u307e\u3059\u3002",
    "\u4eca\u65e5\u306f\u3069\u3053\u306b\u884c\u304f\u306e\uff1f",
    "\u99c5\u524d\u306e\u55ab\u8336\u5e97\u3067\u5f85\u3063\u3066\u308b\u306d\u3002",
    "\u3048\u3063\u3001\u672c\u5f53\u306b\uff1f",
    "\u305d\u308c\u306f\u77e5\u3089\u306a\u304b\u3063\u305f\u3002",
    "\u660e\u65e5\u306e\u5348\u5f8c\u4e09\u6642\u306b\u4f1a\u304a\u3046\u3002",
    "\u3061\u3087\u3063\u3068\u8003\u3048\u3055\u305b\u3066\u3002",
    "\u50d5\u3082\u540c\u3058\u3053\u3068\u3092\u601d\u3063\u3066\u305f\u3088\u3002",
};
constexpr int kPhraseCount = sizeof(kPhrases) / sizeof(kPhrases[0]);

// Laid out as a common JSON writer with pretty printing would: one member per line, four
// spaces a level, slashes in links escaped.
std::string generatedFile(int used_rows, int phrase_repeat = 1) {
  std::string out = "{\n";
  auto member = [&](int depth, const std::string& key, const std::string& value, bool last) {
    out.append(static_cast<size_t>(depth) * 4, ' ');
    out += "\"" + key + "\": \"" + value + "\"" + (last ? "\n" : ",\n");
  };
  unsigned seed = 1;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  };
  for (int s = 0; s < 8; ++s) {
    out += "    \"Story" + std::to_string(s) + "\": {\n";
    for (int r = 0; r < 256; ++r) {
      out += "        \"element" + std::to_string(r) + "\": {\n";
      const bool used = r < used_rows;
      std::string mes, sel;
      if (used) {
        const int phrases = (1 + next() % 3) * phrase_repeat;
        for (int p = 0; p < phrases; ++p) mes += kPhrases[next() % kPhraseCount];
        if (r >= 2 && r % 8 == 4)
          sel = std::string(kPhrases[next() % kPhraseCount]) + "," +
                kPhrases[next() % kPhraseCount] + "," + kPhrases[next() % kPhraseCount];
      }
      member(3, "INDEX", std::to_string(r), false);
      member(3, "SIDE", used ? std::to_string(r % 2) : "0", false);
      member(3, "FACE", used ? std::to_string(next() % 8) : "0", false);
      member(3, "MES", mes, false);
      member(3, "SEL", sel, true);
      out += r == 255 ? "        }\n" : "        },\n";
    }
    out += "    },\n";
  }
  for (int t = 0; t < 8; ++t)
    member(1, "Title" + std::to_string(t), kPhrases[t % kPhraseCount], false);
  const char* links[] = {"ios_store_url", "android_store_url", "ios_review_url",
                         "android_review_url"};
  for (const char* key : links) member(1, key, "https:\\/\\/apps.example.net\\/kaiwa\\/id1", false);
  member(1, "local_push_short", kPhrases[0], false);
  member(1, "local_push_midium", kPhrases[1], false);
  member(1, "local_push_long", kPhrases[2], false);
  member(1, "social_message", std::string(kPhrases[3]) + " <url>", false);
  const char* numbers[][2] = {
      {"android_trap_center_count", "5"},    {"android_trap_center_count_rand", "1"},
      {"android_trap_reflesh_count", "2"},   {"android_tarp_time", "0.5"},
      {"android_interstitial_count", "10"},  {"android_review_to_hint", "1"},
      {"android_review_to_hint_count", "1"}, {"android_osusume", "1"},
      {"android_ignore_banner", "0"},        {"android_interstitial_count_from_tapjoy", "9999"},
      {"android_rectangle_from_adgen", "0"}};
  for (size_t i = 0; i < std::size(numbers); ++i)
    member(1, numbers[i][0], numbers[i][1], i + 1 == std::size(numbers));
  out += "}\n";
  return out;
}

std::optional<std::string> shippedFile() {
  const std::string path =
      std::string(KAIWA_SOURCE_DIR) + "/content/server/Velmar/php/dataJson.txt";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string body;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) body.append(buffer, n);
  std::fclose(f);
  return body;
}

enum class Case { Shipped, Realistic, AllRows, RealisticCompact, Shipped1MB, Shipped10MB };

// The shipped file grown to about `size` bytes by long members the game does not read, as a
// maker's file with notes and spare texts beside the stages might be.
std::optional<std::string> shippedGrownTo(size_t size) {
  std::optional<std::string> text = shippedFile();
  if (!text || text->size() >= size) return text;
  const size_t open = text->find('{');
  if (open == std::string::npos) return std::nullopt;
  std::string members;
  const std::string line = "\u3042\u3044, {[1, 2]}: \u3048\u304a\\n";
  for (int n = 0; text->size() + members.size() < size; ++n) {
    std::string value;
    while (value.size() < 64 * 1024) value += line;
    members += "\n  \"unused_note_" + std::to_string(n) + "\": \"" + value + "\",";
  }
  text->insert(open + 1, members);
  return text;
}

// The same document without the blanks and line breaks between members.
std::string compact(const std::string& text) {
  std::string out(text.size(), ' ');
  size_t length = 0;
  if (simdjson::minify(text.data(), text.size(), out.data(), length) != simdjson::SUCCESS)
    return text;
  out.resize(length);
  return out;
}

std::optional<std::string> body(Case c) {
  switch (c) {
    case Case::Shipped:
      return shippedFile();
    case Case::Realistic:
      return generatedFile(60);
    case Case::AllRows:
      return generatedFile(256);
    case Case::RealisticCompact:
      return compact(generatedFile(60));
    case Case::Shipped1MB:
      return shippedGrownTo(size_t{1} << 20);
    case Case::Shipped10MB:
      return shippedGrownTo(size_t{10} << 20);
  }
  return std::nullopt;
}

using Clock = std::chrono::steady_clock;

void BM_WholeLoadVsBareParse(benchmark::State& state, Case c) {
  const std::optional<std::string> text = body(c);
  if (!text) {
    state.SkipWithError("no shipped data file in content/server/Velmar/php/");
    return;
  }
  // The bare parse reads the bytes as they are; a file with raw line breaks in its strings is
  // no JSON to simdjson until pre-passed, so then the bare parse gets the pre-passed bytes.
  simdjson::padded_string bytes(*text);
  simdjson::dom::parser bare;
  if (bare.parse(bytes).error()) {
    const PrePassedText pre(*text);
    bytes = simdjson::padded_string(pre.view());
    state.SetLabel("bare parse of the pre-passed bytes");
  }
  {
    DataCode check;
    const LoadResult result = loadDataFile(*text, check);
    if (!result.ok) {
      state.SkipWithError(("the file does not load: " + result.error).c_str());
      return;
    }
  }
  DataFileLoader loader;
  double parse_seconds = 0;
  double load_seconds = 0;
  for (auto _ : state) {
    auto data = std::make_unique<DataCode>();  // a fresh store, as at start; not timed
    const auto t0 = Clock::now();
    simdjson::dom::element root;
    benchmark::DoNotOptimize(bare.parse(bytes).get(root));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(loader.load(*text, *data));
    const auto t2 = Clock::now();
    const double parse = std::chrono::duration<double>(t1 - t0).count();
    const double load = std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(load);
    parse_seconds += parse;
    load_seconds += load;
    benchmark::ClobberMemory();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(text->size());
  state.counters["bare_parse_us"] = 1e6 * parse_seconds / iterations;
  state.counters["load_us"] = 1e6 * load_seconds / iterations;
  state.counters["ratio"] = load_seconds / parse_seconds;
  state.SetBytesProcessed(static_cast<int64_t>(text->size()) * state.iterations());
}

BENCHMARK_CAPTURE(BM_WholeLoadVsBareParse, shipped, Case::Shipped)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeLoadVsBareParse, generated_60_rows, Case::Realistic)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeLoadVsBareParse, generated_256_rows, Case::AllRows)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeLoadVsBareParse, generated_60_rows_compact, Case::RealisticCompact)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeLoadVsBareParse, shipped_grown_to_1MB, Case::Shipped1MB)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WholeLoadVsBareParse, shipped_grown_to_10MB, Case::Shipped10MB)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The CPU a first load costs a fresh process, as the game's one load at start does: every
// buffer of the load is fresh memory there, which a loop reusing its buffers never sees. A child
// process does one step once; the CPU of a child that does nothing is taken off. Beside the
// load: one bare parse with a fresh parser, and the steps the game takes before any parse,
// which a download's time does not hold: receiving the body into memory (in the pieces and
// the reserved string the fetcher uses) and keeping its checked copy on disk (FetchCache).
enum class FreshStep { Nothing, Receive, Keep, Load, BareParse };

double childCpuSeconds(const std::string& body, FreshStep step, const std::string& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    switch (step) {
      case FreshStep::Nothing:
        _exit(0);
      case FreshStep::Receive: {
        constexpr size_t kPiece = size_t{512} << 10;
        std::string received;
        received.reserve(body.size());
        for (size_t at = 0; at < body.size(); at += kPiece)
          received.append(body, at, std::min(kPiece, body.size() - at));
        benchmark::DoNotOptimize(received.data());
        _exit(received.size() == body.size() ? 0 : 1);
      }
      case FreshStep::Keep: {
        Log log;
        FetchCache(log, folder).store("http://127.0.0.1/dataJson.txt", body, "\"1\"", "");
        _exit(0);
      }
      case FreshStep::Load: {
        auto data = std::make_unique<DataCode>();
        _exit(loadDataFile(body, *data).ok ? 0 : 1);
      }
      case FreshStep::BareParse: {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        _exit(parser.parse(body).get(root) ? 1 : 0);
      }
    }
    _exit(1);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_FirstLoadInAFreshProcess(benchmark::State& state, Case c) {
  const std::optional<std::string> text = body(c);
  if (!text) {
    state.SkipWithError("no shipped data file in content/server/Velmar/php/");
    return;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kaiwa-fresh-load-" + std::to_string(getpid()));
  const FreshStep steps[] = {FreshStep::Receive, FreshStep::Keep, FreshStep::Load,
                             FreshStep::BareParse};
  double cpu[std::size(steps)] = {};
  for (auto _ : state) {
    const double nothing = childCpuSeconds(std::string(), FreshStep::Nothing, folder);
    for (size_t k = 0; k < std::size(steps); ++k)
      cpu[k] += childCpuSeconds(*text, steps[k], folder) - nothing;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);  // the next copy is a first one again
  }
  const auto iterations = static_cast<double>(state.iterations());
  const char* const names[] = {"receive_cpu_ms", "keep_cpu_ms", "load_cpu_ms", "bare_parse_cpu_ms"};
  for (size_t k = 0; k < std::size(steps); ++k)
    state.counters[names[k]] = 1e3 * cpu[k] / iterations;
}

BENCHMARK_CAPTURE(BM_FirstLoadInAFreshProcess, shipped, Case::Shipped)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstLoadInAFreshProcess, shipped_grown_to_10MB, Case::Shipped10MB)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

constexpr size_t kHostileSize = size_t{64} << 20;

// A text member holding `size` bytes made by `byte`, in an object, as a hostile server might.
std::string oneLongText(size_t size, char (*byte)(size_t)) {
  std::string body = "{\"Title0\":\"";
  body.reserve(size);
  while (body.size() < size - 2) body += byte(body.size());
  return body + "\"}";
}

enum class MemoryCase { ControlCharacters, LineBreaks, Backslashes, TinyNumbers, LongTexts };

std::string memoryBody(MemoryCase c) {
  switch (c) {
    case MemoryCase::ControlCharacters:
      return oneLongText(kHostileSize, [](size_t i) { return static_cast<char>(1 + i % 31); });
    case MemoryCase::LineBreaks:
      return oneLongText(kHostileSize, [](size_t) { return '\n'; });
    case MemoryCase::Backslashes:
      return std::string(kHostileSize, '\\');
    case MemoryCase::TinyNumbers: {
      std::string body = "{\"a\":[";
      body.reserve(kHostileSize);
      while (body.size() < kHostileSize - 3) body += "0,";
      return body + "0]}";
    }
    case MemoryCase::LongTexts: {
      // About 64 MiB: every row of every stage in use, each message some 30 kB.
      return generatedFile(256, 500);
    }
  }
  return {};
}

// The peak resident memory of a child process that loads `body` once, in bytes. The child
// starts as a copy of this process, body included.
double childPeakBytes(const std::string& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    auto data = std::make_unique<DataCode>();
    const LoadResult result = loadDataFile(body, *data);
    _exit(result.ok ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_LoadPeakMemory(benchmark::State& state, MemoryCase c) {
  const std::string body = memoryBody(c);
  double added = 0;
  double base = 0;
  for (auto _ : state) {
    // The same process loading nothing: what it holds before the load, the body included.
    base = childPeakBytes(std::string());
    added = childPeakBytes(body) - base;
  }
  state.counters["body_MiB"] = static_cast<double>(body.size()) / (1 << 20);
  state.counters["before_MiB"] = base / (1 << 20);
  state.counters["added_MiB"] = added / (1 << 20);
  state.counters["added_bodies"] = added / static_cast<double>(body.size());
}

BENCHMARK_CAPTURE(BM_LoadPeakMemory, control_characters, MemoryCase::ControlCharacters)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPeakMemory, line_breaks, MemoryCase::LineBreaks)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPeakMemory, backslashes, MemoryCase::Backslashes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPeakMemory, tiny_numbers, MemoryCase::TinyNumbers)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadPeakMemory, long_texts, MemoryCase::LongTexts)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kaiwa::game
