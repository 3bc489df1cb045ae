// The interface framework's per-frame and lookup paths beside plain loops:
// the view manager's early and late passes over 100 views of which 10 are
// visible, text lookups, a language switch's 1,000 queued refreshes, and a
// click and a drag through a pointer listener with four handlers and a relay,
// the touch pad's per-frame update with four pointers, the outline
// normal baker's grouping by position beside a hash-grid grouping, and the
// recycling scroll list's frame in a steady fling beside moving a plain rect.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "support/ViewStage.h"
#include "ui/LanguageManager.h"
#include "ui/LocalizedText.h"
#include "ui/PointerEventListener.h"
#include "ui/framework/RecyclingScrollList.h"
#include "ui/framework/TouchPad.h"
#include "ui/misc/OutlineNormalBaker.h"
#include "ui/ViewManager.h"

namespace {

using namespace kestrel;

// Raised by the view callbacks in both view benchmarks and passed to DoNotOptimize after their
// loops, so the increments count as used work and can't be dropped.
int g_updates = 0;

// The view manager is asked for views by type, so the number exists to make 100 distinct types out
// of one body. BenchView<3> and BenchView<4> share nothing but their code.
template <int N>
class BenchView final : public ui::BaseView {
 public:
  void OnUpdate() override { ++g_updates; }
  void OnLateUpdate() override { ++g_updates; }
};

// The clock is declared ahead of the player because members are initialised in declaration order
// and the player's constructor takes the clock. Swapping the two would hand the player an unset
// pointer.
struct World {
  World() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {}
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
};

// Holds 100 opened views, ten of them still visible. The world and the stage are members, so both
// exist before the constructor body opens the first view.
struct Views {
  World world;
  std::unique_ptr<testing::ViewStage> stage = std::make_unique<testing::ViewStage>(std::initializer_list<int>{1});
  std::vector<ui::BaseView*> visible;

  // The sequence carries 0 to 99 as template arguments, which a run-time loop could not supply to
  // BenchView<N>.
  Views() { Open(std::make_integer_sequence<int, 100>()); }
  template <int... N>
  void Open(std::integer_sequence<int, N...>) {
    // Each fold below runs left to right over all N before the next begins: 100 registrations,
    // then 100 opens, then the hiding. A view is thus registered before it is opened, and open
    // before it is hidden or looked up.
    ui::ViewManager& vm = ui::ViewManager::GetInstance();
    (vm.RegisterView<BenchView<N>>("View" + std::to_string(N)), ...);
    (vm.Open<BenchView<N>>(1, std::any()), ...);
    (HideUnlessTenth<N>(vm), ...);
    // Done during setup so that the rebuild isn't charged to the first timed iteration.
    vm.EarlyUpdate();  // the first rebuild
  }
  // Keeps N = 0, 10, 20 up to 90 and hides the other ninety. The ten kept are also recorded as
  // plain pointers, which lets the baseline reach exactly the same views without the manager.
  template <int N>
  void HideUnlessTenth(ui::ViewManager& vm) {
    if (N % 10 == 0) {
      visible.push_back(vm.GetView<BenchView<N>>());
    } else {
      vm.Hide<BenchView<N>>();
    }
  }
};

// Built on the first call and shared by both view benchmarks. It is not deleted, so the pointers
// in visible stay good for the whole process and no view is torn down at exit.
Views& GetViews() {
  static auto* v = new Views();
  return *v;
}

void ViewPasses(benchmark::State& state) {
  // Called for its effect: the first call opens the views that the manager then walks. The
  // reference itself isn't needed, hence the cast to void at the end.
  Views& v = GetViews();
  ui::ViewManager& vm = ui::ViewManager::GetInstance();
  for (auto _ : state) {
    vm.EarlyUpdate();
    vm.LateUpdate();
  }
  benchmark::DoNotOptimize(g_updates);
  (void)v;
}
BENCHMARK(ViewPasses);

void ViewPasses_Baseline(benchmark::State& state) {
  // Makes the same twenty virtual calls as one pair of manager passes, ten OnUpdate and then ten
  // OnLateUpdate, so the gap between the two results is the manager's own cost.
  Views& v = GetViews();
  for (auto _ : state) {
    for (ui::BaseView* view : v.visible) view->OnUpdate();
    for (ui::BaseView* view : v.visible) view->OnLateUpdate();
  }
  benchmark::DoNotOptimize(g_updates);
}
BENCHMARK(ViewPasses_Baseline);

// Builds a language file in memory. Entry 1 is the language's name, and texts is an exclusive
// upper bound for the ids: LanguageFile("English", 4) gives {"texts": {"1": "English", "2": "text
// 2", "3": "text 3"}}.
std::string LanguageFile(const char* name, int texts) {
  std::string out = std::string(R"({"texts": {"1": ")") + name + "\"";
  for (int i = 2; i < texts; ++i) out += ", \"" + std::to_string(i) + "\": \"text " + std::to_string(i) + "\"";
  return out + "}}";
}

// Prepares the shared language manager once and returns it. Any benchmark that needs texts must
// come through here, directly or through Labels, before it uses the manager.
ui::LanguageManager& Languages() {
  // The initialiser of a local static runs on the first call alone, so later callers don't reset
  // the manager or parse the files again.
  static bool loaded = [] {
    ui::LanguageManager& lm = ui::LanguageManager::GetInstance();
    lm.Reset();
    // Two files are announced, and two are parsed below, each followed by a selection. English
    // holds ids 2 to 1999 and German 2 to 999, so ids from 1000 up have an entry in the English
    // file alone.
    lm.SetExpectedFileCount(2);
    lm.ParseLanguageFile(LanguageFile("English", 2000));
    lm.SelectInitialLanguage(1);
    lm.ParseLanguageFile(LanguageFile("German", 1000));
    lm.SelectInitialLanguage(2);
    return true;
  }();
  (void)loaded;
  return ui::LanguageManager::GetInstance();
}

void GetText(benchmark::State& state) {
  ui::LanguageManager& lm = Languages();
  int id = 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lm.GetText(id));
    // Walks the ids 2 to 1999 and starts over at 2, so lookups are spread over the table instead
    // of repeating one entry. The baseline steps through the same ids.
    id = id >= 1999 ? 2 : id + 1;
  }
}
BENCHMARK(GetText);

void GetText_Baseline(benchmark::State& state) {
  std::map<int, std::string> texts;
  // The same 1,998 ids that the lookup loop asks for. Since id stays inside 2 to 1999, find
  // succeeds each time and its result is read without a check.
  for (int i = 2; i < 2000; ++i) texts[i] = "text " + std::to_string(i);
  int id = 2;
  for (auto _ : state) {
    auto it = texts.find(id);
    // The explicit std::string makes a copy of the text, so the baseline's time covers the copy as
    // well as the search.
    benchmark::DoNotOptimize(std::string(it->second));
    id = id >= 1999 ? 2 : id + 1;
  }
}
BENCHMARK(GetText_Baseline);

// A thousand text objects for the two refresh benchmarks. The world member is ready before the
// constructor body starts creating objects.
struct Labels {
  World world;
  std::vector<engine::Ref<ui::LocalizedText>> texts;
  Labels() {
    // The languages are loaded first, so the texts already have a table when their ids are set.
    Languages();
    for (int i = 0; i < 1000; ++i) {
      auto go = engine::GameObject::Create("Label" + std::to_string(i));
      go->AddComponent<engine::Text>();
      texts.push_back(go->AddComponent<ui::LocalizedText>());
      // Ids run from 2 to 1001. The last two labels, with 1000 and 1001, use ids that the German
      // file doesn't contain.
      texts.back()->SetTextId(2 + i);
    }
    // Drops whatever was queued while the labels were made, so the first timed switch starts from
    // an empty queue.
    ui::TextRefreshQueue::GetInstance().Clear();
  }
};

Labels& GetLabels() {
  static auto* l = new Labels();
  return *l;
}

// A switch queues every text; the queue's runs (100 a run) refresh them all.
void QueuedRefreshes(benchmark::State& state) {
  Labels& l = GetLabels();
  ui::LanguageManager& lm = ui::LanguageManager::GetInstance();
  ui::TextRefreshQueue& queue = ui::TextRefreshQueue::GetInstance();
  // Flipped at the top of each iteration, so a run begins with German and then alternates. Asking
  // for the same language twice in a row would not exercise a switch.
  bool german = false;
  for (auto _ : state) {
    german = !german;
    // The loop below drains the queue before the iteration ends, so the whole cost of a switch is
    // timed and nothing is left over for the next one.
    lm.SetLanguage(german ? "German" : "English");
    while (queue.Count() > 0) queue.Run();
  }
  benchmark::DoNotOptimize(l.texts.size());
}
BENCHMARK(QueuedRefreshes)->Unit(benchmark::kMicrosecond);

// The same texts re-shown directly after the same switches.
void QueuedRefreshes_Baseline(benchmark::State& state) {
  Labels& l = GetLabels();
  ui::LanguageManager& lm = ui::LanguageManager::GetInstance();
  bool german = false;
  for (auto _ : state) {
    german = !german;
    lm.SetLanguage(german ? "German" : "English");
    // The switch has queued the texts here too. Clearing the queue keeps that work from piling up
    // between iterations, and the direct Refresh calls take its place.
    ui::TextRefreshQueue::GetInstance().Clear();
    for (auto& t : l.texts) t->Refresh();
  }
}
BENCHMARK(QueuedRefreshes_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// One iteration of either listener benchmark adds ten: five handlers for the click and five for
// the drag.
int g_events = 0;

// A button whose listener has four handlers of each kind and a panel as its second argument, with
// one more handler of each kind on the panel. The world is declared below the constructor but is
// still initialised before its body runs, so objects can be created there.
struct Touchable {
  Touchable() {
    auto go = engine::GameObject::Create("Button");
    auto panel = engine::GameObject::Create("Panel");
    listener = ui::PointerEventListener::Get(go, panel);
    auto relay = ui::PointerEventListener::Get(panel);
    relay->AddClickHandler([](engine::PointerEventData&) { ++g_events; });
    relay->AddDragHandler([](engine::PointerEventData&) { ++g_events; });
    for (int i = 0; i < 4; ++i) {
      listener->AddClickHandler([](engine::PointerEventData&) { ++g_events; });
      listener->AddDragHandler([](engine::PointerEventData&) { ++g_events; });
    }
  }
  World world;
  engine::Ref<ui::PointerEventListener> listener;
};

void ListenerClickAndDrag(benchmark::State& state) {
  // A local rather than a shared static: setup and teardown happen on each run of the benchmark,
  // both outside the timed loop.
  Touchable t;
  engine::PointerEventData e;
  for (auto _ : state) {
    t.listener->OnPointerClick(e);
    t.listener->OnDrag(e);
  }
  benchmark::DoNotOptimize(g_events);
}
BENCHMARK(ListenerClickAndDrag);

// The same ten handlers called plainly: the button's four of each kind from a
// list, then the panel's one, found as a component of the panel the way the
// relay finds its target.
struct PlainPanelHandlers final : engine::Behaviour {
  // Two std::functions of the same type, which is what lets the baseline choose between them with
  // a pointer to member.
  std::function<void(engine::PointerEventData&)> click, drag;
};

void ListenerClickAndDrag_Baseline(benchmark::State& state) {
  World world;
  auto panel = engine::GameObject::Create("Panel");
  auto relay = panel->AddComponent<PlainPanelHandlers>();
  relay->click = [](engine::PointerEventData&) { ++g_events; };
  relay->drag = [](engine::PointerEventData&) { ++g_events; };
  std::vector<std::function<void(engine::PointerEventData&)>> click, drag;
  for (int i = 0; i < 4; ++i) {
    click.emplace_back([](engine::PointerEventData&) { ++g_events; });
    drag.emplace_back([](engine::PointerEventData&) { ++g_events; });
  }
  engine::PointerEventData e;
  // Looks the component up afresh on each call, so twice an iteration, and calls the chosen
  // handler if the component is there and enabled. Caching the lookup outside the loop would leave
  // the relay's search for its target out of the comparison.
  auto pass = [&](auto member) {
    if (auto* h = panel->GetComponent<PlainPanelHandlers>().get(); h && h->isActiveAndEnabled()) (h->*member)(e);
  };
  for (auto _ : state) {
    for (auto& f : click) f(e);
    pass(&PlainPanelHandlers::click);
    for (auto& f : drag) f(e);
    pass(&PlainPanelHandlers::drag);
  }
  benchmark::DoNotOptimize(g_events);
}
BENCHMARK(ListenerClickAndDrag_Baseline);

}  // namespace

namespace {

void TouchPadUpdate(benchmark::State& state) {
  World world;
  auto pad = engine::GameObject::Create("Pad")->AddComponent<ui::TouchPad>();
  engine::PointerEventData e;
  // All four pointers are pressed before timing starts, so the loop contains drags and updates
  // without any presses. The one event object is reused with a new id each time.
  for (int id = 0; id < 4; ++id) {
    e.pointerId = id;
    pad->OnPointerDown(e);
  }
  float x = 0;
  for (auto _ : state) {
    // Moving x on each frame gives the pad a fresh position for each pointer, so an update has a
    // real movement to work out.
    x += 1;
    for (int id = 0; id < 4; ++id) {
      e.pointerId = id;
      e.position = {x, static_cast<float>(id)};
      pad->OnDrag(e);
    }
    pad->UpdateTouches();
  }
  benchmark::DoNotOptimize(pad->GetMaxDelta());
}
BENCHMARK(TouchPadUpdate);

// The same four drags and deltas over a plain array.
void TouchPadUpdate_Baseline(benchmark::State& state) {
  struct Touch {
    engine::Vector2 previous, position, delta;
  };
  Touch touches[4] = {};
  float x = 0;
  for (auto _ : state) {
    x += 1;
    for (int id = 0; id < 4; ++id) touches[id].position = {x, static_cast<float>(id)};
    // The delta must be taken before previous is overwritten, or it would come out as zero. For
    // touch 2 in the second iteration the position is {2, 2} and previous is {1, 2}, which gives a
    // delta of {1, 0}.
    for (Touch& t : touches) {
      t.delta = t.position - t.previous;
      t.previous = t.position;
    }
    benchmark::DoNotOptimize(touches);
  }
}
BENCHMARK(TouchPadUpdate_Baseline);

// A model of hard-edged corners: every position is shared by three vertices
// with different normals, laid on a grid in mesh order.
struct OutlineModel {
  std::vector<engine::Vector3> positions, normals;
  // The corner is i / 3 and the normal is picked by i % 3. Vertex 304 belongs to corner 101, so it
  // sits at {1, 1, 0} with normal {0, 1, 0}. A count that doesn't divide by three leaves the last
  // corner short: 10,000 vertices end with one on its own, 50,000 with two.
  explicit OutlineModel(int vertices) {
    const engine::Vector3 faces[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < vertices; ++i) {
      const int corner = i / 3;
      positions.push_back({static_cast<float>(corner % 100), static_cast<float>(corner / 100), 0});
      normals.push_back(faces[i % 3]);
    }
  }
};

// The baseline: the same colours, grouping through a hash of the exact position.
std::vector<engine::Color> HashGridColours(const std::vector<engine::Vector3>& positions,
                                           const std::vector<engine::Vector3>& normals) {
  // Compares coordinates by their bit patterns, so two vertices share a group when their floats
  // are identical, not merely close. Zero and negative zero would count as different; the model
  // has no negative coordinates.
  struct Key {
    uint32_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return (k.x * 73856093u) ^ (k.y * 19349663u) ^ (k.z * 83492791u); }
  };
  // Copying the bytes with memcpy is the well-defined way to read a float's bits; a pointer cast
  // would break the aliasing rules.
  auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  // Maps each position to the indices of its vertices. The two input arrays must be equally long,
  // because these indices are used on the normals and colours too.
  std::unordered_map<Key, std::vector<size_t>, KeyHash> groups;
  for (size_t i = 0; i < positions.size(); ++i) {
    groups[{bits(positions[i].x), bits(positions[i].y), bits(positions[i].z)}].push_back(i);
  }
  std::vector<engine::Color> colours(normals.size());
  for (const auto& [key, group] : groups) {
    engine::Vector3 sum;
    for (size_t i : group) sum = sum + normals[i];
    // For a full corner the normals sum to {1, 1, 1}, so a is about 0.577 on each axis, and so is
    // its dot product with each normal. That mean becomes the scale 0.5 / 0.577 = 0.866, and the
    // colour ends as {0.5, 0.5, 0.5, 1}.
    engine::Vector3 a = sum.normalized();
    float s = 0;
    for (size_t i : group) s += engine::Vector3::Dot(normals[i], a);
    // Rounding can push the mean slightly over 1, where acos returns NaN, so it is capped. A group
    // is created by its first push_back, so its size is at least one.
    const float mean = std::fmin(1.0f, s / static_cast<float>(group.size()));
    // The sine of 90 degrees minus an angle is that angle's cosine, so this amounts to 0.5 / mean.
    // The result is compared with the baker's colours before timing, and a shorter form that
    // rounds differently could make that comparison fail.
    a = a * (0.5f / std::sin((90.0f - std::acos(mean) * 57.29578f) * 0.017453292f));
    for (size_t i : group) colours[i] = engine::Color(a.x, a.y, a.z, 1);
  }
  return colours;
}

void OutlineBake(benchmark::State& state) {
  OutlineModel model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto colours = ui::OutlineNormalBaker::BakeColours(model.positions, model.normals, 1);
    benchmark::DoNotOptimize(colours.data());
  }
}
// Shared by the baker and its baseline, so both are measured at the same two vertex counts.
void ModelSizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(50000); }
BENCHMARK(OutlineBake)->Apply(ModelSizes)->Unit(benchmark::kMillisecond);

void OutlineBake_Baseline(benchmark::State& state) {
  OutlineModel model(static_cast<int>(state.range(0)));
  // Confirms once, ahead of the loop and so untimed, that both groupings give equal colours. On a
  // mismatch the run is reported as an error with no time, since the comparison would mean
  // nothing.
  if (HashGridColours(model.positions, model.normals) !=
      ui::OutlineNormalBaker::BakeColours(model.positions, model.normals, 1)) {
    state.SkipWithError("the baseline's colours differ");
    return;
  }
  for (auto _ : state) {
    auto colours = HashGridColours(model.positions, model.normals);
    benchmark::DoNotOptimize(colours.data());
  }
}
BENCHMARK(OutlineBake_Baseline)->Apply(ModelSizes)->Unit(benchmark::kMillisecond);

}  // namespace

// 10,000 items, 3 to a row, in a 300 x 500 view flung at 2,000 units a second
// at 60 frames a second: each iteration is one frame's late update and a
// bounds update with the cells.
struct FlingList {
  // The world comes first in the declarations because the root object right after it is created by
  // a member initialiser.
  World world;
  engine::Ref<engine::GameObject> root = engine::GameObject::Create("List");
  engine::Ref<engine::RectTransform> content;
  engine::Ref<ui::VerticalRecyclingScrollList> list;

  FlingList() {
    engine::RectTransform::Of(root)->SetSizeDelta({300, 500});
    auto c = engine::GameObject::Create("Content");
    c->transform()->SetParent(root->transform(), false);
    content = engine::RectTransform::Of(c);
    // Anchors and pivot all sit at {0, 1}, so the content is positioned by that one corner, and
    // the corner stays put when the fitter changes the size.
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    auto grid = c->AddComponent<engine::GridLayoutGroup>();
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    // Three columns turn the 10,000 items into 3,334 rows, with a single item in the last.
    grid->constraintCount = 3;
    auto fitter = c->AddComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    list = root->AddComponent<ui::VerticalRecyclingScrollList>();
    list->content = content;
    list->totalCount = 10000;
    list->onFillCell = [](int, engine::Ref<engine::RectTransform> cell) { cell->SetSizeDelta({100, 100}); };
    // The clock moves once and the benchmark loops don't tick again, so each timed frame sees the
    // same 1/60 second. At 2,000 units a second that is about 33.3 units of travel a frame.
    world.clock->AdvanceSeconds(1.0 / 60);
    world.player->Tick();  // the frame time the late updates read
    list->Refill();
  }
};

void ScrollListFling(benchmark::State& state) {
  FlingList f;
  for (auto _ : state) {
    // Set again on each iteration so that any slowing applied by the late update doesn't build up;
    // the fling stays steady however long the run is.
    f.list->SetVelocity({0, 2000});
    f.list->LateUpdate();
    f.list->UpdateBounds(true);
    // Close to the end of the 10,000 items the list is refilled to keep the scroll going. The
    // timer is paused around it, so a refill isn't counted as part of a frame.
    if (f.list->endIndex() >= 9990) {
      state.PauseTiming();
      f.list->Refill();
      state.ResumeTiming();
    }
  }
  // Live and pooled cells together, which shows how many cells the list holds to present its
  // 10,000 items.
  state.counters["cells"] = static_cast<double>(f.list->liveCells().size() + f.list->pooledCount());
}
BENCHMARK(ScrollListFling);

// The baseline: the same step on a plain content rect, measured by its corners.
void ScrollListFling_Baseline(benchmark::State& state) {
  FlingList f;
  engine::Vector3 corners[4];
  for (auto _ : state) {
    // The same 33.3 units a frame as the fling, written straight to the content. The list
    // component exists here but isn't called in the loop.
    f.content->SetAnchoredPosition(f.content->anchoredPosition() + engine::Vector2(0, 2000.0f / 60));
    f.content->GetWorldCorners(corners);
    benchmark::DoNotOptimize(corners);
    // Returns to the start after about 9,000 frames, so the position stays bounded.
    if (f.content->anchoredPosition().y > 300000) f.content->SetAnchoredPosition({});
  }
}
BENCHMARK(ScrollListFling_Baseline);
