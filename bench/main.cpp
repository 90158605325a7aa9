// The benchmark program. `kaiwa_bench window-demo [...]` runs the demo in a real window for
// the whole-program measurements of bench/measure_window.py (start-up, idle CPU, memory);
// anything else runs the Google Benchmark suites. This file owns main(): other benchmark
// files define benchmarks only.

#include <benchmark/benchmark.h>

#include <cstring>

namespace kaiwa::bench {
int runWindowDemo(int argc, char** argv);
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "window-demo") == 0)
    return kaiwa::bench::runWindowDemo(argc - 2, argv + 2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
