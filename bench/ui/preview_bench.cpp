// A character preview's Update and LateUpdate under a single-touch drag (the
// rotator turning the model root, the view type transition running), beside
// the same transform and camera writes made directly. "allocs" per frame is
// reported once warm.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/ui/EventSystem.h"
#include "support/CountingAllocator.h"
#include "ui/PointerEventRelay.h"
#include "ui/preview/PreviewViews.h"

namespace {

using namespace kestrel;

// Returns the new child so that calls can be nested: Under("Main", Under("Cameras", root)) builds
// root, Cameras, Main from the inside out.
engine::Ref<engine::GameObject> Under(const char* name, const engine::Ref<engine::GameObject>& parent) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go;
}

struct Preview {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  ui::CharacterPreview preview;
  engine::Ref<engine::GameObject> area;
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Transform> modelRoot;
  float x = 0;

  // The order matters. The object tree is complete before InitScene, which is given no references
  // to it, and preview.modelRoot is read for the rotator only after that call. The touch and the
  // begin-drag event come last, once the rotator is attached, so each later frame just has to move
  // the pointer.
  Preview() {
    engine::Ref<engine::GameObject> root = engine::GameObject::Create(ui::PreviewViewBase::kRootName);
    camera = Under("Main", Under("Cameras", root))->AddComponent<engine::Camera>();
    engine::Ref<engine::GameObject> model = Under("ModelRoot", root);
    modelRoot = model->transform();
    Under("Settings", model)->AddComponent<ui::PreviewViewSettings>();
    area = engine::GameObject::Create("DragArea");
    preview.InitScene();
    preview.rotator.Attach(area, preview.modelRoot);
    preview.rotator.SetDragParams(false, 2, 0, 3);
    preview.ApplyViewType(1);
    engine::Input::SetTouches({engine::Touch{}});
    engine::PointerEventData e;
    ui::PointerEventRelay::Get(area)->OnBeginDrag(e);
  }
  void Frame() {
    // x climbs by 3 up to 3,000 and then restarts at 0. Multiples of 120 therefore come 40 frames
    // apart, and the view type alternates between them: 2 at x = 120, 1 at x = 240.
    x += 3;
    if (x > 3000) x = 0;
    engine::Input::SetMousePosition({x, 0, 0});
    // A new view type every 40 frames keeps a transition running.
    if (static_cast<int>(x) % 120 == 0) preview.SetViewType(static_cast<int>(x) % 240 == 0 ? 1 : 2, false);
    preview.Update();
    preview.LateUpdate();
  }
  // Writes the camera, the model's rect and its rotation without the preview's logic. The field of
  // view moves between 20 and 29 with x, so the writes carry changing values instead of one
  // constant.
  void DirectFrame() {
    x += 3;
    if (x > 3000) x = 0;
    camera->SetFieldOfView(20 + (static_cast<int>(x) % 10));
    preview.modelRootRect->SetAnchoredPosition({0, -x * 0.0001f});
    modelRoot->Rotate(engine::Vector3::down(), 1.5f, engine::Transform::Space::World);
  }
};

// Both benchmarks work on this one preview, so x and the scene carry over from one to the other.
Preview& Get() {
  static auto* p = new Preview();
  return *p;
}

// Expects a count taken right before the timed loop; warm-up allocations would otherwise be
// averaged in.
void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void CharacterPreview(benchmark::State& state) {
  Preview& p = Get();
  // From a fresh start these 120 frames pass x = 120, 240 and 360, so three view type changes have
  // happened before allocations are counted.
  for (int i = 0; i < 120; ++i) p.Frame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) p.Frame();
  ReportAllocs(state, before);
}

void CharacterPreview_Baseline(benchmark::State& state) {
  Preview& p = Get();
  for (int i = 0; i < 120; ++i) p.DirectFrame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) p.DirectFrame();
  ReportAllocs(state, before);
}

BENCHMARK(CharacterPreview);
BENCHMARK(CharacterPreview_Baseline);

}  // namespace
