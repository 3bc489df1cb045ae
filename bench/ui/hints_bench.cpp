// Fifty hints a second at 60 frames a second: a group handler replacing the
// hint of one group and a scroll handler keeping three lines, each frame
// stepped, beside the same steps on plain preallocated records. "allocs" per
// iteration (one frame) is reported once warm.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "config/ConfigTables.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "support/CountingAllocator.h"
#include "ui/panels/hints/HintHandlers.h"

namespace {

using namespace kestrel;

engine::Ref<engine::GameObject> Under(const engine::Ref<engine::GameObject>& parent, const std::string& name) {
  auto go = engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

struct Hints {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  std::unique_ptr<engine::Player> player = std::make_unique<engine::Player>(clock);
  std::shared_ptr<testing::AssetTableSource> source = std::make_shared<testing::AssetTableSource>();
  std::shared_ptr<ui::GroupHintHandler> group;
  std::shared_ptr<ui::ScrollHintHandler> scroll;
  ui::NormalTextEntityData text[2];
  ui::ScrollTTTextItemEntityData line;
  int frame = 0;

  Hints() {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    for (const char* name : {"hint_small", "hint_scroll_two_texts"}) {
      auto prefab = Under(nullptr, name);
      for (const char* child : {"Text", "Text1", "Text2"}) Under(prefab, child)->AddComponent<engine::Text>();
      source->assets[std::string(ui::HintPresenterPool::kPrefabFolder) + name] = engine::Ref<engine::Object>(prefab.get());
    }
    session::AssetProvider::GetInstance().SetSource(source);
    auto canvas = Under(nullptr, "Canvas");
    Under(Under(canvas, ui::GroupHintHandler::kSlots), "5");
    group = std::make_shared<ui::GroupHintHandler>(canvas->transform());
    auto feed = Under(nullptr, "Feed");
    auto slot = Under(Under(feed, "Column"), "12");
    Under(slot, ui::HintStack::kTemplate);
    scroll = std::make_shared<ui::ScrollHintHandler>(feed->transform());
    ui::HintCenter::RegisterHandler(group, 0, false);
    ui::HintCenter::SetDefaultHandler(scroll);
    group->SetEnabled(true);
    scroll->SetEnabled(true);
    for (int i = 0; i < 2; ++i) {
      text[i].Id = i == 0 ? 501 : 503;
      text[i].Group = 5;
      text[i].Priority = 2;
      text[i].Duration = 2;
      text[i].Text = "a hint text long enough to leave the small-string buffer";
    }
    line.Id = 510;
    line.Group = 12;
    line.Duration = 3;
    line.Text1 = "the first player's rather long name";
    line.Text2 = "the second player's rather long name";
    line.Text1Color = ui::HintColour{1, 0, 0, 1};
    line.Text2Color = ui::HintColour{0, 1, 0, 1};
  }

  // One frame: five of every six frames carry a new hint for each handler.
  void Frame() {
    clock->AdvanceSeconds(1.0 / 60);
    if (frame % 6 != 5) {
      group->Show(text[frame & 1], false);
      scroll->Show(line);
    }
    group->Update(1.0f / 60);
    scroll->Update(1.0f / 60);
    ++frame;
  }
};

Hints& GetHints() {
  static auto* h = new Hints();
  return *h;
}

void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void HintFrames(benchmark::State& state) {
  Hints& h = GetHints();
  for (int i = 0; i < 120; ++i) h.Frame();  // warm: pools and stacks filled
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) h.Frame();
  ReportAllocs(state, before);
}
BENCHMARK(HintFrames);

// The same work on plain records: a slot per group and three lines, each
// timed through the same states.
struct PlainHint {
  int id = 0;
  float start = 0;
  int state = 0;
  std::string text;
};

void HintFrames_Baseline(benchmark::State& state) {
  PlainHint shown;
  std::array<PlainHint, 3> lines;
  shown.text.reserve(64);
  for (PlainHint& l : lines) l.text.reserve(64);
  const std::string text = "a hint text long enough to leave the small-string buffer";
  float now = 0;
  int frame = 0, next = 0;
  auto step = [&now](PlainHint& p, float duration) {
    const float elapsed = now - p.start;
    if (p.state == 0) p.state = 2;
    else if (p.state == 2 && elapsed >= 1.0f / 6) p.state = 3;
    else if (p.state == 3 && elapsed >= duration - 1.0f / 6) p.state = 4;
    else if (p.state == 4 && elapsed > duration) p.state = 5;
    else if (p.state == 5) p.state = 6;
  };
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    now += 1.0f / 60;
    if (frame % 6 != 5) {
      shown = PlainHint{frame & 1 ? 503 : 501, now, 0, {}};
      shown.text.assign(text);
      PlainHint& l = lines[next++ % 3];
      l.id = 510;
      l.start = now;
      l.state = 0;
      l.text.assign(text);
    }
    step(shown, 2);
    for (PlainHint& l : lines) step(l, 3);
    benchmark::DoNotOptimize(shown);
    benchmark::DoNotOptimize(lines);
    ++frame;
  }
  ReportAllocs(state, before);
}
BENCHMARK(HintFrames_Baseline);

}  // namespace
