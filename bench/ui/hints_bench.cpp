// Fifty hints a second at 60 frames a second: a group handler replacing the
// hint of one group and a scroll handler keeping three lines, each frame
// stepped, beside the same presenters, texts and line layout driven directly.
// "allocs" per iteration (one frame) is reported once warm.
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

// The same work done directly: a presenter object per hint taken from the
// same prefabs, placed under its slot, its texts written and painted and its
// transform shown by scale, the three scroll lines laid out and named as they
// move down, and every hint timed through the same states; no requests, pools,
// entity objects or handler snapshots.
struct PlainHint {
  engine::Ref<engine::GameObject> view;
  engine::Ref<engine::Transform> parent;
  engine::Ref<engine::Text> texts[2];
  int id = 0;
  float start = 0;
  int state = 0;
};

PlainHint MakePlain(const std::string& prefab, const engine::Ref<engine::Transform>& parent, const char* a,
                    const char* b) {
  PlainHint p;
  auto source = session::AssetProvider::GetInstance().Load<engine::GameObject>(
      std::string(ui::HintPresenterPool::kPrefabFolder) + prefab);
  p.view = engine::Object::Instantiate(source);
  p.parent = parent;
  p.texts[0] = p.view->transform()->Find(a)->gameObject()->GetComponent<engine::Text>();
  if (b) p.texts[1] = p.view->transform()->Find(b)->gameObject()->GetComponent<engine::Text>();
  return p;
}

void Write(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (text && text->text() != value) text->SetText(value);
}

void HintFrames_Baseline(benchmark::State& state) {
  Hints& h = GetHints();
  auto slot = Under(nullptr, "Slot");
  auto column = Under(nullptr, "Column");
  PlainHint shown = MakePlain("hint_small", slot->transform(), "Text", nullptr);
  std::array<PlainHint, 3> lines;
  for (PlainHint& l : lines) l = MakePlain("hint_scroll_two_texts", column->transform(), "Text1", "Text2");
  const std::string names[3] = {"item0", "item1", "item2"};
  const engine::Color first{1, 0, 0, 1}, second{0, 1, 0, 1};
  float now = 0;
  int frame = 0, next = 0;
  auto show = [&now](PlainHint& p, int id) {
    p.id = id;
    p.start = now;
    p.state = 0;
    engine::Ref<engine::Transform> t = p.view->transform();
    t->SetParent(p.parent, false);
    t->SetLocalScale({1, 1, 1});
    t->SetLocalRotation(engine::Quaternion::identity());
    t->SetLocalPosition({0, 0, 0});
  };
  auto step = [&now](PlainHint& p, float duration) {
    const float elapsed = now - p.start;
    if (p.state == 0) p.state = 2;
    else if (p.state == 2 && elapsed >= 1.0f / 6) p.state = 3;
    else if (p.state == 3 && elapsed >= duration - 1.0f / 6) p.state = 4;
    else if (p.state == 4 && elapsed > duration) p.state = 5;
    else if (p.state == 5) {
      p.state = 6;
      p.view->transform()->SetLocalScale({0, 0, 0});
    }
  };
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    now += 1.0f / 60;
    if (frame % 6 != 5) {
      const ui::NormalTextEntityData& text = h.text[frame & 1];
      show(shown, text.Id);
      Write(shown.texts[0], text.Text);
      PlainHint& l = lines[static_cast<size_t>(next++ % 3)];
      show(l, h.line.Id);
      Write(l.texts[0], h.line.Text1);
      Write(l.texts[1], h.line.Text2);
      l.texts[0]->SetColor(first);
      l.texts[1]->SetColor(second);
      // The newest line at the top, the older ones below it.
      for (int i = 0; i < 3; ++i) {
        PlainHint& item = lines[static_cast<size_t>((next - 1 - i + 3) % 3)];
        item.view->transform()->SetLocalPosition({0, -30.0f * static_cast<float>(i), 0});
        if (item.view->name() != names[i]) item.view->SetName(names[i]);
      }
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
