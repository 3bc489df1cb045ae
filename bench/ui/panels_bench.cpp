// The panel widgets' unchanged-value paths beside a plain comparison: a
// portrait given its current id, an atlas image given its current name and a
// shown element shown again by scale. Each reports "allocs" per iteration,
// which must stay 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"
#include "support/CountingAllocator.h"
#include "ui/UIHelper.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/panels/widgets/DisplayWidgets.h"

namespace {

using namespace kestrel;

struct Widgets {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<engine::Player> player = std::make_unique<engine::Player>(clock);
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Widget");
  engine::Ref<ui::ConfigIcon> icon;
  engine::Ref<ui::AtlasImage> atlas;
  std::string name = "icon_rifle";

  Widgets() {
    go->AddComponent<engine::Image>();
    icon = go->AddComponent<ui::ConfigIcon>();
    atlas = go->AddComponent<ui::AtlasImage>();
    icon->SetIconId(7);  // no table here: the id is kept (and logged once)
    atlas->SetSpriteName(name);
  }
};

Widgets& GetWidgets() {
  static auto* w = new Widgets();
  return *w;
}

void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void UnchangedSetters(benchmark::State& state) {
  Widgets& w = GetWidgets();
  engine::Ref<engine::Transform> t = w.go->transform();
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    w.icon->SetIconId(7);
    w.atlas->SetSpriteName(w.name);
    ui::UIHelper::SetShownByScale(t, true);
  }
  ReportAllocs(state, before);
}
BENCHMARK(UnchangedSetters);

void UnchangedSetters_Baseline(benchmark::State& state) {
  int id = 7;
  std::string current = "icon_rifle", asked = "icon_rifle";
  float scale = 1;
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(current);
    benchmark::DoNotOptimize(scale);
    bool same = id == 7 && current == asked && scale > 0.001f;
    benchmark::DoNotOptimize(same);
  }
  ReportAllocs(state, before);
}
BENCHMARK(UnchangedSetters_Baseline);

}  // namespace
