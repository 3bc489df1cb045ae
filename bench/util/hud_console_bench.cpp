// The log console's store and the layout broadcast, each beside the plain
// work it stands on: 10,000 entries through the capture and a filter
// rebuild beside appending as many records to a vector; one layout change
// reaching 200 elements beside setting their values directly.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/LogConsole.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/RectTransform.h"
#include "util/HudLayoutElement.h"

namespace kestrel::util {
namespace {

// Sets two pieces of shared state, the static log console and the layout store singleton, against
// bare loops over vectors and elements. The console benchmark refills the store in each iteration,
// while the layout pair builds its elements once and times only the delivery of values. Both
// benchmarks that touch shared state reset it at their end, so nothing carries over into the next
// one.
constexpr int kEntries = 10000;
constexpr int kElements = 200;

void ConsoleEntriesAndFilterRebuild(benchmark::State& state) {
  for (auto _ : state) {
    // Without this reset the entries of earlier iterations would still be in the store; its cost
    // is part of the measured time.
    LogConsole::ResetForTests();
    // The type cycles through 0 to 3, which gives 2,500 entries of each.
    for (int i = 0; i < kEntries; ++i) LogConsole::OnLogMessage("message", "trace", i % 4);
    // The filter changes after the entries are in, so the rebuild has all of them to go through.
    LogConsole::SetFilter(LogConsole::kInfoFilter, false);
    benchmark::DoNotOptimize(LogConsole::VisibleCount());
  }
  LogConsole::ResetForTests();
}
BENCHMARK(ConsoleEntriesAndFilterRebuild);

void ConsoleEntriesAndFilterRebuild_Baseline(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<LogConsoleEntry> entries;
    std::vector<int> visible;
    for (int i = 0; i < kEntries; ++i) entries.push_back({"00:00:00", "Info", "message", "trace"});
    for (int i = 0; i < kEntries; ++i) {
      // Dropping one type of four leaves 7,500 visible indices.
      if (i % 4 != 3) visible.push_back(i);
    }
    benchmark::DoNotOptimize(visible.size());
  }
}
BENCHMARK(ConsoleEntriesAndFilterRebuild_Baseline);

// The player is declared first, so it exists before the widgets are created and is destroyed after
// the references to them. Keys run from 0 to kElements - 1, the same keys that LayoutBroadcast
// fills in its data.
struct Elements {
  engine::Player player;
  std::vector<engine::Ref<HudLayoutElement>> elements;
  Elements() {
    for (int i = 0; i < kElements; ++i) {
      auto go = engine::GameObject::Create("Widget");
      engine::RectTransform::Of(go);
      auto element = go->AddComponent<HudLayoutElement>();
      element->key = i;
      elements.push_back(element);
    }
    player.Tick();
  }
};

void LayoutBroadcast(benchmark::State& state) {
  Elements world;
  auto data = std::make_shared<HudLayoutData>();
  for (int i = 0; i < kElements; ++i) data->Set(i, {0.5f, 1.5f, {1, 2}});
  for (auto _ : state) HudLayoutStore::GetInstance().SetData(data);
  // The singleton outlives this function, so it is reset while the elements of world still exist.
  HudLayoutStore::GetInstance().Reset();
}
BENCHMARK(LayoutBroadcast);

void LayoutBroadcast_Baseline(benchmark::State& state) {
  Elements world;
  const HudLayoutValue value{0.5f, 1.5f, {1, 2}};
  for (auto _ : state) {
    for (const auto& element : world.elements) {
      element->SetValue(value);
      element->Apply();
    }
  }
}
BENCHMARK(LayoutBroadcast_Baseline);

}  // namespace
}  // namespace kestrel::util
