// The countdown view bound to its entity: the entity's value on the entity's view.

#include <gtest/gtest.h>

#include "UiTestBase.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "support/TempDir.h"
#include "ui/LanguageManager.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui {
namespace {

// The tests put a remaining time and a countdown view on one entity, then refresh the view
// directly or through the world's Update. The view picks between two language texts, one for zero
// and one with the seconds filled in. The entity world and the language manager are singletons, so
// the fixture sets up the languages before each test and clears both afterwards.
class CountdownEntityTest : public testing::UiTestBase {
 protected:
  CountdownEntityTest() {
    RegisterCountdownSystems();
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    engine::Application::Configure(s);
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    // The manager is told to expect a single file, the one parsed next, before a language is
    // selected.
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(R"({"texts": {"1": "English", "20": "time up", "21": "{0} s left"}})"));
    lm.SelectInitialLanguage(1);
  }
  ~CountdownEntityTest() override {
    ecs::EntityWorldHost::GetInstance().Clear();
    LanguageManager::GetInstance().Reset();
  }
  engine::Ref<CountdownTextView> View() {
    auto go = Child("countdown");
    go->AddComponent<engine::Text>();
    engine::Ref<CountdownTextView> view = go->AddComponent<CountdownTextView>();
    // LocalizedText writes to a Text label, which is why one is added to the same object first.
    view->text = go->AddComponent<LocalizedText>();
    view->zeroTextId = 20;
    view->textId = 21;
    return view;
  }
  static std::string Shown(const engine::Ref<CountdownTextView>& v) { return v->text->GetLabel()->text(); }
  kestrel::testing::TempDir dir;
};

TEST_F(CountdownEntityTest, TheMatcherIsTheValueAndTheViewMadeOnce) {
  const ecs::ComponentBitSet& m = CountdownTextView::GetMatcher();
  // The same address on a second call shows that the matcher is built once and shared.
  EXPECT_EQ(&m, &CountdownTextView::GetMatcher());
  EXPECT_TRUE(m.Get(ecs::ComponentTypeRegistry::IndexOf<ecs::RemainingTime>()));
  EXPECT_TRUE(m.Get(ecs::ComponentTypeRegistry::IndexOf<CountdownTextView>()));
  // The CountdownTextComponent is not part of this matcher; the entity below gets it in addition
  // to the value and the view.
  EXPECT_FALSE(m.Get(ecs::ComponentTypeRegistry::IndexOf<CountdownTextComponent>()));
}

TEST_F(CountdownEntityTest, ARefreshShowsTheEntitysValueOnItsViewAndZeroSwitchesBack) {
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  engine::Ref<CountdownTextView> view = View();
  ecs::EntityId e = world.CreateEntity();
  world.AddComponentValue(e, ecs::RemainingTime{12.4f});
  world.AddComponent(e, view);
  world.AddComponent(e, std::make_shared<CountdownTextComponent>());

  CountdownTextView::Refresh(e);
  EXPECT_EQ(Shown(view), "12 s left");
  // GetComponentValue returns a reference, so the assignment changes the value stored in the
  // world.
  world.GetComponentValue<ecs::RemainingTime>(e).seconds = 0.0f;
  CountdownTextView::Refresh(e);
  EXPECT_EQ(Shown(view), "time up");
  EXPECT_TRUE(view->IsShowingZero());
  world.GetComponentValue<ecs::RemainingTime>(e).seconds = 3.0f;
  ecs::EntityWorldHost::GetInstance().Update();  // the system refreshes entities with both components
  EXPECT_EQ(Shown(view), "3 s left") << "from zero to a value in the same refresh";

  // An entity with a time but no view must be passed over without touching the other entity's
  // view.
  ecs::EntityId bare = world.CreateEntity();
  world.AddComponentValue(bare, ecs::RemainingTime{5.0f});
  CountdownTextView::Refresh(bare);  // no view: nothing
  EXPECT_EQ(Shown(view), "3 s left");
}

// Each frame takes the unscaled frame time off every countdown before its view shows it, down past zero.
TEST_F(CountdownEntityTest, EachFrameCountsTheTimeDownAndTheViewShowsIt) {
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  engine::Ref<CountdownTextView> view = View();
  ecs::EntityId e = world.CreateEntity();
  world.AddComponentValue(e, ecs::RemainingTime{1.5f});
  world.AddComponent(e, view);
  // Frame comes first because it sets the frame time that the world's Update then subtracts.
  Frame(0.25);
  ecs::EntityWorldHost::GetInstance().Update();
  // The step is read back instead of assumed to be 0.25, and the check below makes sure that time
  // really moved.
  const float step = engine::Time::unscaledDeltaTime();
  ASSERT_GT(step, 0.0f);
  EXPECT_FLOAT_EQ(world.GetComponentValue<ecs::RemainingTime>(e).seconds, 1.5f - step);
  EXPECT_EQ(Shown(view), "1 s left");
  // About 1.25 seconds are left, and eight frames of 0.25 cover 2, enough to run out with some to
  // spare.
  for (int i = 0; i < 8; ++i) {
    Frame(0.25);
    ecs::EntityWorldHost::GetInstance().Update();
  }
  const float ended = world.GetComponentValue<ecs::RemainingTime>(e).seconds;
  EXPECT_LE(ended, 0.0f);
  EXPECT_EQ(Shown(view), "time up");
  // One more frame must leave the value exactly as it was, so the counting stops once it is at or
  // below zero.
  Frame(0.25);
  ecs::EntityWorldHost::GetInstance().Update();
  EXPECT_EQ(world.GetComponentValue<ecs::RemainingTime>(e).seconds, ended) << "run out, it stays";
}

}  // namespace
}  // namespace kestrel::ui
