// A broadcast through the messenger beside a direct std::function call doing
// the same work.
#include <benchmark/benchmark.h>

#include <functional>

#include "core/EventMessenger.h"

namespace {

using kestrel::Callback;
using kestrel::EventMessenger;

struct Sink {
  long total = 0;
  void OnValue(int v) { total += v; }
};

void Broadcast_Baseline(benchmark::State& state) {
  Sink sink;
  std::function<void(int)> direct = [&sink](int v) { sink.OnValue(v); };
  int v = 0;
  for (auto _ : state) {
    direct(++v);
    benchmark::DoNotOptimize(sink.total);
  }
}
BENCHMARK(Broadcast_Baseline);

void Broadcast(benchmark::State& state) {
  EventMessenger::Cleanup();
  Sink sink;
  // Other ids in the table, as in a running client.
  for (int id = 1; id < 200; ++id) EventMessenger::AddListener(id, Callback<int>::Bind<&Sink::OnValue>(sink));
  const int id = 40000;
  EventMessenger::AddListener(id, Callback<int>::Bind<&Sink::OnValue>(sink));
  int v = 0;
  for (auto _ : state) {
    EventMessenger::Broadcast<int>(id, ++v);
    benchmark::DoNotOptimize(sink.total);
  }
  EventMessenger::Cleanup();
}
BENCHMARK(Broadcast);

}  // namespace
