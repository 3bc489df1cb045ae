// One frame of the screen effects with four filters and two overlays (the
// collection, the capture decision, the filter chain through the buffers and
// the overlays), beside the same list copies and blits recorded directly; and
// the highlight camera's visibility check over 32 entries, beside the same
// entries copied and tested directly. "allocs" per frame is reported once warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/effects/ScreenEffectCompositor.h"
#include "config/ConfigTables.h"
#include "config/tables/interface_tables.gen.h"
#include "engine/Clock.h"
#include "engine/CommandBuffer.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "render/CameraRenderTarget.h"
#include "render/SceneCaptureRig.h"
#include "render/culling/HighlightCameras.h"
#include "render/culling/VisibilityProbe.h"
#include "session/ScreenEffectSlots.h"
#include "support/CountingAllocator.h"

namespace {

using namespace kestrel;
using engine::Ref;

// Times a frame of screen effects and a highlight check, each against the same steps written out
// by hand. Effects builds a main camera with a Provider for its colour texture, a child camera
// with the compositor, and six configured effects in the global slots. Highlights registers itself
// as the source of 32 entries. Each benchmark runs its work before reading the allocation count,
// so Report covers the warm loop. Provider makes a texture only when it has none or the size
// changes.
class Provider : public engine::Behaviour, public render::IRenderTargetProvider {
 public:
  void Allocate(int width, int height) override {
    if (!texture || texture->width() != width || texture->height() != height) texture = engine::RenderTexture::Create(width, height);
  }
  Ref<engine::RenderTexture> GetColorTexture() const override { return texture; }
  void Release() override { texture = nullptr; }
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
  Ref<engine::RenderTexture> texture;
};

struct Effects {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  Ref<battle::ScreenEffectCamera> camera;
  Ref<battle::ScreenEffectCompositor> compositor;

  Effects() {
    std::vector<config::ConfigRow65> rows;
    // Rows 0 to 3 go into bank 1 and rows 4 and 5 into bank 0, which gives the four filters and
    // two overlays. Only row 0 has a scale of one half; half of 1920 by 1080 is the 960 by 540 of
    // the baseline's buffers.
    for (int i = 0; i < 6; ++i) {
      config::ConfigRow65& row = rows.emplace_back();
      row.SetId(i + 1);
      row.SetBank(i < 4 ? 1 : 0);
      row.SetSlot(i);
      row.SetRenderScale(i == 0 ? 0.5f : 1.0f);
      row.SetShaderPass(i);
    }
    auto table = std::make_shared<config::ConfigTable65>();
    table->SetRows(rows);
    config::ConfigTables::SetConfigTable65(table);
    render::SceneCaptureRig::SetCaptureLevel(3);
    engine::Screen::SetResolution(1920, 1080);
    battle::BattleManager::Begin().gameObject()->AddComponent<render::CameraRenderTarget>();
    Ref<engine::GameObject> main = engine::GameObject::Create("BattleCamera");
    main->AddComponent<engine::Camera>();
    main->AddComponent<Provider>();
    camera = main->AddComponent<battle::ScreenEffectCamera>();
    Ref<engine::GameObject> child = engine::GameObject::Create("EffectCamera");
    child->transform()->SetParent(main->transform());
    child->AddComponent<engine::Camera>()->SetDepth(1);
    compositor = child->AddComponent<battle::ScreenEffectCompositor>();
    player.Tick();
    session::ScreenEffectSlots& slots = session::ScreenEffectSlots::GetInstance();
    for (int id = 1; id <= 6; ++id) slots.Add(id);
  }
  // The manager, slots and table are global and would otherwise carry over into the next
  // benchmark. This runs while player and clock still exist, as members are destroyed after the
  // body.
  ~Effects() {
    battle::BattleManager::End();
    session::ScreenEffectSlots::GetInstance().Clear();
    config::ConfigTables::SetConfigTable65(nullptr);
  }
};

void Report(benchmark::State& state, long before) {
  // The right side is evaluated first, so the entry created for the name is not counted.
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(testing::AllocationCount() - before) /
                                                static_cast<double>(state.iterations()));
}

void ScreenEffects_Baseline(benchmark::State& state) {
  Effects e;
  std::vector<session::ScreenEffect> filters, overlays;
  // Room for eight covers the four filters and, in the other list, the two overlays, so the copies
  // need not grow either list.
  filters.reserve(8);
  overlays.reserve(8);
  const Ref<engine::RenderTexture> a = engine::RenderTexture::Create(960, 540), b = engine::RenderTexture::Create(960, 540);
  auto frame = [&] {
    const auto& slots = session::ScreenEffectSlots::GetInstance();
    slots.CopyFilters(filters);
    slots.CopyOverlays(overlays);
    // Even steps read a and write b, odd steps the reverse, and the last one writes a. With four
    // filters that is a to b, b to a, a to b, b to a, so no step reads the texture it writes. This
    // needs an even number of filters, as an odd count would end on a step from a to a.
    for (size_t i = 0; i < filters.size(); ++i) {
      filters[i].material->SetTexture(battle::ScreenEffectCompositor::SourceTextureId(), Ref<engine::Object>((i & 1 ? b : a).get()));
      engine::Graphics::Blit(nullptr, i + 1 < filters.size() ? (i & 1 ? a : b) : a, filters[i].material, static_cast<int>(i));
    }
    for (const auto& o : overlays) engine::Graphics::Blit(nullptr, a, o.material, 0);
    engine::Graphics::Blit(a, nullptr);
    // Drops the frame's recorded blits, which would otherwise pile up over the iterations.
    engine::Graphics::ClearRecords();
  };
  frame();
  const long before = testing::AllocationCount();
  for (auto _ : state) frame();
  Report(state, before);
}
BENCHMARK(ScreenEffects_Baseline);

void ScreenEffects_Frame(benchmark::State& state) {
  Effects e;
  // The steps are called by hand in a fixed order: the effects are collected before the capture is
  // decided, and the compositor runs last.
  auto frame = [&] {
    e.camera->CollectAndShow();
    e.camera->Decide();
    e.compositor->PreRender();
    e.compositor->Compose();
    engine::Graphics::ClearRecords();
  };
  frame();
  frame();
  const long before = testing::AllocationCount();
  for (auto _ : state) frame();
  Report(state, before);
}
BENCHMARK(ScreenEffects_Frame);

struct Highlights : render::IHighlightSource {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  std::vector<render::HighlightEntry> own;
  Ref<render::HighlightCamera> camera;

  Highlights() {
    // Highlights are checked only at graphics levels up to 3.
    render::VisibilityProbe::Level = render::HighlightCamera::kMaxLevel;
    for (int i = 0; i < 32; ++i) {
      render::HighlightEntry entry;
      entry.renderer = engine::GameObject::Create("Target")->AddComponent<engine::MeshRenderer>();
      // Only entry 31 is not culled, so a search from the front has to pass the other 31 before it
      // finds a visible one.
      entry.renderer->SetCulled(i != 31);
      entry.layer = i;
      own.push_back(entry);
    }
    camera = engine::GameObject::Create("Highlight")->AddComponent<render::HighlightCamera>();
    // Hands over this object's address, so a Highlights must stay where it was built.
    camera->AddTarget(this);
  }
  void AppendHighlights(std::vector<render::HighlightEntry>& entries) override {
    entries.insert(entries.end(), own.begin(), own.end());
  }
};

void Highlight_Baseline(benchmark::State& state) {
  Highlights h;
  std::vector<render::HighlightEntry> entries;
  entries.reserve(64);
  auto check = [&] {
    entries.clear();
    h.AppendHighlights(entries);
    bool any = false;
    for (const auto& entry : entries) any = any || entry.IsVisible(-1);
    // Keeps the capacity for the next check but lets go of the copied renderer references.
    entries.clear();
    benchmark::DoNotOptimize(any);
  };
  check();
  const long before = testing::AllocationCount();
  for (auto _ : state) check();
  Report(state, before);
}
BENCHMARK(Highlight_Baseline);

void Highlight_Check(benchmark::State& state) {
  Highlights h;
  h.camera->CheckVisible();
  const long before = testing::AllocationCount();
  for (auto _ : state) {
    h.camera->CheckVisible();
    benchmark::DoNotOptimize(h.camera->AnyVisible());
  }
  Report(state, before);
}
BENCHMARK(Highlight_Check);

}  // namespace
