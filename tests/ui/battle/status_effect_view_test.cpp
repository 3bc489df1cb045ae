// The followed character's buffs in a fixture battle: handlers by the
// display row's class name, widgets pooled by buff config across focus
// changes, a lost focus and configuration errors.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/BuffTables.h"
#include "battle/commands/TargetInterfaces.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "engine/ui/Graphic.h"
#include "support/LogCapture.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/battle/StatusEffectView.h"

namespace kestrel::ui::testing {
namespace {

using View = StatusEffectView;

// A bare buff owner. The view is told an id to follow and finds the buff set through the owner the
// context holds under that id, so an Owner must carry the same id as the player it stands beside.
// The buff set is a member and lives exactly as long as its Owner.
struct Owner final : battle::IBattleObject {
  explicit Owner(uint64_t id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  battle::BuffSet* GetBuffSet() override { return &buffs; }
  ecs::PackedId id;
  battle::BuffSet buffs;
};

// Sets up two players with a buff owner each and the tables, widget prefabs and handler class that
// lead from a buff config to a widget. A buff config's column 2 names a display row; the row's
// column 2 names the prefab and its column 6 the handler class. The view is opened last, when all
// of these are in place.
class StatusEffects : public BattleHudTest {
 protected:
  StatusEffects() {
    RegisterBattleHudViews();
    // Buff configs 1 and 2 show display rows 5 and 6; 3 has display id 0.
    std::vector<config::ConfigRow14> rows;
    // Row 5 names a class that is registered below. Row 6 names one that is not, which gives the
    // tests a configuration error to provoke.
    for (auto [id, cls] : {std::pair{5, "Icon"}, {6, "Missing"}}) {
      config::ConfigRow14 r;
      r.SetColumn0(id);
      r.SetColumn2("Widget");
      r.SetColumn6(cls);
      rows.push_back(r);
    }
    // Buff config 4 shows row 7, an overlay capped at 0.8.
    config::ConfigRow14 overlay;
    overlay.SetColumn0(7);
    overlay.SetColumn2("Overlay");
    overlay.SetColumn3(0.8f);
    overlay.SetColumn6(BuffOverlay::kClassName);
    rows.push_back(overlay);
    auto table = std::make_shared<config::ConfigTable14>();
    table->SetRows(rows);
    // The table is global, so the one in use before is kept and put back by the destructor.
    saved = config::ConfigTables::GetConfigTable14();
    config::ConfigTables::SetConfigTable14(table);
    kestrel::testing::HudAssets()->assets[std::string(View::kWidgetPrefix) + "Widget"] =
        engine::Ref<engine::Object>(kestrel::testing::HudChild(nullptr, "Widget").get());
    auto overlayPrefab = kestrel::testing::HudChild(nullptr, "Overlay");
    overlayPrefab->AddComponent<engine::Image>();
    kestrel::testing::HudAssets()->assets[std::string(View::kWidgetPrefix) + "Overlay"] =
        engine::Ref<engine::Object>(overlayPrefab.get());
    View::RegisterHandler("Icon", [](battle::Buff* b, const config::ConfigRow14* r, engine::Ref<engine::GameObject> w) {
      return std::make_unique<StatusEffectHandler>(b, r, std::move(w));
    });
    a = &AddPlayer(2, 1, "A");
    b = &AddPlayer(3, 1, "B");
    // The context is given pointers to the fixture's own owners. Their ids 2 and 3 match the
    // players added just above.
    for (Owner* o : {&ownerA, &ownerB}) context().AddBuffOwner(o);
    kestrel::testing::OpenViewById<View>(35, 0, std::any());
    view = vm.GetView<View>();
  }
  // The views close first, while the handler classes and the fixture's table are still there. The
  // owners and the scoped buff tables are members, so they go only after this body has run.
  ~StatusEffects() override {
    vm.CloseAll();
    View::ClearHandlers();
    config::ConfigTables::SetConfigTable14(saved);
  }
  // Points the camera target at a character, or at nobody for null. The view reacts on a later
  // frame, so the tests call Step before they look.
  void Follow(kestrel::testing::FakeCharacter* c) {
    context().SetCameraTargetRecord(c ? 1 : 0, c ? c->id : 0, ecs::PackedId(), false);
  }
  // Links buff configs to display rows: 1 to 5, 2 to 6, 3 to 0 and 4 to 7. As a member initializer
  // it is in force before the constructor body opens the view.
  battle::testing::ScopedBuffTables buffTables{{{1, {0, [](config::BuffEffectRow& r) { r.SetColumn2(5); }}},
                                                {2, {0, [](config::BuffEffectRow& r) { r.SetColumn2(6); }}},
                                                {3, {0, [](config::BuffEffectRow& r) { r.SetColumn2(0); }}},
                                                {4, {0, [](config::BuffEffectRow& r) { r.SetColumn2(7); }}}}};
  std::shared_ptr<config::ConfigTable14> saved;
  kestrel::testing::FakeCharacter* a = nullptr;
  kestrel::testing::FakeCharacter* b = nullptr;
  Owner ownerA{2}, ownerB{3};
  ViewManager& vm = ViewManager::GetInstance();
  View* view = nullptr;
};

// Handlers are keyed by the buff's own id (10, 11, 20), while the pool is keyed by buff config.
// A's buff 10 and B's buff 20 both use config 1, so they can share one widget.
TEST_F(StatusEffects, FocusChangesRebuildFromThePoolAndALostFocusDetachesAll) {
  kestrel::testing::LogCapture log;
  ownerA.buffs.AddOrUpdate(10, battle::BuffData{1, 0, 10, 0}, &ownerA);
  ownerA.buffs.AddOrUpdate(11, battle::BuffData{3, 0, 10, 0}, &ownerA);
  ownerB.buffs.AddOrUpdate(20, battle::BuffData{1, 0, 10, 0}, &ownerB);
  Follow(a);
  Step();
  ASSERT_EQ(view->handlers().size(), 1u) << "display id 0 makes nothing";
  // No frame runs between this call and the checks: a buff added to the followed set is handled
  // inside AddOrUpdate, and the missing class is logged there and then.
  ownerA.buffs.AddOrUpdate(12, battle::BuffData{2, 0, 10, 0}, &ownerA);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no handler class Missing"), 1u);
  EXPECT_EQ(view->handlers().size(), 1u);
  const int before = view->rebuilds();
  Follow(b);
  Step();
  EXPECT_EQ(view->handlers().count(20), 1u);
  // This holds only if A's handler gives its widget back before B's asks for one. In the opposite
  // order a second widget would be made and A's would be left in the pool.
  EXPECT_EQ(view->pooledWidgets(1), 0u) << "B took A's widget from the pool";
  Follow(a);
  Step();
  EXPECT_EQ(view->rebuilds(), before + 2);
  ownerA.buffs.Remove(10);
  EXPECT_TRUE(view->handlers().empty()) << "a removed buff detaches at once";
  ownerA.buffs.AddOrUpdate(10, battle::BuffData{1, 0, 10, 0}, &ownerA);
  EXPECT_EQ(view->handlers().size(), 1u) << "an added buff attaches at once";
  Follow(nullptr);
  Step();
  EXPECT_TRUE(view->handlers().empty());
  // After all the switches the pool holds a single widget for config 1, so the same one was handed
  // round throughout.
  EXPECT_EQ(view->pooledWidgets(1), 1u);

  // The followed character leaves with its buff set: the view lets go without touching it.
  Follow(b);
  Step();
  // The owner leaves the context before the focus changes, so the view has to detach while the set
  // it was following can no longer be looked up.
  context().RemoveBuffOwner(ownerB.id);
  Follow(nullptr);
  Step();
  EXPECT_TRUE(view->handlers().empty());
  for (Owner* o : {&ownerA, &ownerB}) o->buffs.Clear();
}

// The last field of BuffData is the value the overlay shows as alpha: 0.3 is shown as it is, and
// 0.9 is cut to the 0.8 in column 3 of row 7.
TEST_F(StatusEffects, AnOverlayRowMakesABuffOverlayThatFollowsTheBuffAndPoolsItsWidgetOnRemoval) {
  // The handler class is looked up when a buff is attached, so it must be registered before the
  // first buff is added.
  BuffOverlay::Register();
  Follow(a);
  Step();
  ownerA.buffs.AddOrUpdate(30, battle::BuffData{4, 0, 10, 0.3f}, &ownerA);
  ASSERT_EQ(view->handlers().count(30), 1u);
  auto* overlay = dynamic_cast<BuffOverlay*>(view->handlers().at(30).get());
  ASSERT_NE(overlay, nullptr);
  // Keeps its own reference to the widget, because the overlay is destroyed when the buff is
  // removed and the widget is inspected after that.
  const engine::Ref<engine::GameObject> widget = overlay->widget();
  ASSERT_TRUE(widget);
  auto image = widget->GetComponent<engine::Image>();
  EXPECT_TRUE(widget->activeSelf());
  EXPECT_NEAR(image->color().a, 0.3f, 1e-5f) << "attaching sets the alpha before the first frame";

  // The same id 30 updates the existing buff, and the image taken from the first overlay shows the
  // change.
  ownerA.buffs.AddOrUpdate(30, battle::BuffData{4, 0, 10, 0.9f}, &ownerA);
  Step();
  EXPECT_NEAR(image->color().a, 0.8f, 1e-5f) << "the view's frame ticks it: the new value, capped";

  ownerA.buffs.Remove(30);
  EXPECT_TRUE(view->handlers().empty());
  EXPECT_FALSE(widget->activeSelf());
  EXPECT_EQ(view->pooledWidgets(4), 1u) << "the widget waits under its buff config";
  ASSERT_EQ(BuffOverlay::LastShown().count(7), 1u) << "its last showing is kept under its display row";
  EXPECT_NEAR(BuffOverlay::LastShown().at(7).value, 0.8f, 1e-5f);
  EXPECT_NEAR(BuffOverlay::LastShown().at(7).progress, 1.0f, 1e-5f) << "the row has no fade-in";
  // Attached and detached with no frame in between, then one frame is run. The widget is taken
  // from the pool and returned, so the count stays at 1.
  ownerA.buffs.AddOrUpdate(30, battle::BuffData{4, 0, 10, 0.9f}, &ownerA);
  ownerA.buffs.Remove(30);
  Step();
  EXPECT_EQ(view->pooledWidgets(4), 1u) << "a tick left behind would run on the freed overlay";
  ownerA.buffs.Clear();
}

}  // namespace
}  // namespace kestrel::ui::testing
