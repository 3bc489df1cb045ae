// The panel widgets' unchanged-value paths beside a plain comparison: a
// portrait given its current id, an atlas image given its current name and a
// shown element shown again by scale; and 30 world markers placed beside the
// bare projection of the same points. Each reports "allocs" per iteration,
// which must stay 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/ui/Graphic.h"
#include "support/CountingAllocator.h"
#include "ui/HudMath.h"
#include "ui/UIHelper.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/panels/widgets/DisplayWidgets.h"

namespace {

using namespace kestrel;

// One object carrying an image, a portrait and an atlas image, all set to their values during
// setup. That is what makes the calls in the timed loop repeats of a current value.
struct Widgets {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<engine::Player> player = std::make_unique<engine::Player>(clock);
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Widget");
  engine::Ref<ui::ConfigIcon> icon;
  engine::Ref<ui::AtlasImage> atlas;
  // Kept as a std::string so that the loop passes an existing string and not a literal that would
  // first have to be converted.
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

// Averages the allocations made since before over the iterations. A single allocation in a long
// run shows as a small fraction, so anything above 0 means the path did allocate.
void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void UnchangedSetters(benchmark::State& state) {
  Widgets& w = GetWidgets();
  // Fetched ahead of the count, so getting the transform is neither timed nor counted.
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
    // Passing the inputs through DoNotOptimize makes the compiler treat them as unknown. Without
    // it the comparison below has constant operands and could be worked out at compile time.
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(current);
    benchmark::DoNotOptimize(scale);
    bool same = id == 7 && current == asked && scale > 0.001f;
    benchmark::DoNotOptimize(same);
  }
  ReportAllocs(state, before);
}
BENCHMARK(UnchangedSetters_Baseline);

// Thirty markers around the camera: in front, beside and behind it.
struct Markers {
  static constexpr int kCount = 30;
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Transform> parent;
  std::vector<engine::Ref<engine::Transform>> markers, arrows;
  std::vector<engine::Vector3> points;

  Markers() {
    engine::Screen::SetResolution(1920, 1080);
    camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    parent = engine::GameObject::Create("Markers")->transform();
    // Half of 1920 by 1080, so the markers' parent sits at the middle of the screen.
    parent->SetPosition({960, 540, 0});
    for (int i = 0; i < kCount; ++i) {
      auto m = engine::GameObject::Create("Marker")->transform();
      m->SetParent(parent, false);
      auto a = engine::GameObject::Create("Arrow")->transform();
      a->SetParent(m, false);
      markers.push_back(m);
      arrows.push_back(a);
      // Steps of 0.21 radians take 30 points almost once round, up to 6.09 of 6.28, while the
      // radius grows from 3 to 32. Point 15 has an angle of 3.15 and lands near {-0.15, -2, -18},
      // behind the camera.
      const float angle = static_cast<float>(i) * 0.21f;
      points.emplace_back(std::sin(angle) * (3 + i), static_cast<float>(i % 5) - 2, std::cos(angle) * (3 + i));
    }
  }
};

Markers& GetMarkers() {
  static auto* m = new Markers();
  return *m;
}

void PlaceWorldMarkers(benchmark::State& state) {
  Markers& m = GetMarkers();
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < Markers::kCount; ++i) {
      // Both results are reset for each marker and then marked as used, so a value from the
      // previous marker can't carry over.
      bool off = false;
      float distance = 0;
      ui::UIHelper::PlaceWorldMarker(m.camera, m.points[i], m.markers[i], {800, 400}, m.arrows[i], &off, &distance);
      benchmark::DoNotOptimize(off);
      benchmark::DoNotOptimize(distance);
    }
  }
  ReportAllocs(state, before);
}
BENCHMARK(PlaceWorldMarkers);

// Projects the same points through the same camera but moves nothing. What PlaceWorldMarkers takes
// beyond this is the price of placing the marker and its arrow.
void PlaceWorldMarkers_Baseline(benchmark::State& state) {
  Markers& m = GetMarkers();
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < Markers::kCount; ++i) {
      engine::Vector3 s = ui::HudMath::WorldToScreen(m.camera, m.points[i]);
      benchmark::DoNotOptimize(s);
    }
  }
  ReportAllocs(state, before);
}
BENCHMARK(PlaceWorldMarkers_Baseline);

}  // namespace
