// A log call below the level beside a call of an empty function with the
// same arguments: below the level nothing of the message may be built.
#include <benchmark/benchmark.h>

#include <string_view>

#include "core/Log.h"

namespace {

using kestrel::Log;

__attribute__((noinline)) void Empty(std::string_view format, int a, std::string_view b) {
  benchmark::DoNotOptimize(format);
  benchmark::DoNotOptimize(a);
  benchmark::DoNotOptimize(b);
}

void LogBelowLevel_Baseline(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) Empty("frame {0} of {1}", ++i, "battle");
}
BENCHMARK(LogBelowLevel_Baseline);

void LogBelowLevel(benchmark::State& state) {
  Log::SetLevel(0);
  int i = 0;
  for (auto _ : state) Log::ErrorFormat("frame {0} of {1}", ++i, "battle");
  Log::SetLevel(4);
}
BENCHMARK(LogBelowLevel);

// Info calls compile away in a release build; the argument is still made and
// kept each iteration, so the loop measures the call site, not an empty loop.
void LogBelowLevel_Info(benchmark::State& state) {
  Log::SetLevel(3);
  int i = 0;
  for (auto _ : state) {
    ++i;
    benchmark::DoNotOptimize(i);
    Log::InfoFormat("frame {0} of {1}", i, "battle");
    benchmark::ClobberMemory();
  }
  Log::SetLevel(4);
}
BENCHMARK(LogBelowLevel_Info);

}  // namespace
