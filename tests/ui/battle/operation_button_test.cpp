// The battle controls' operation button over a prefab of its parts, fed by a
// scripted operation and timed operation rows, on the session clock; and the
// fire buttons' data.
#include <gtest/gtest.h>

#include <memory>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/operation_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Tween.h"
#include "settings/BattleSettings.h"
#include "support/AssetTableSource.h"
#include "support/HudBattle.h"
#include "support/LogCapture.h"
#include "ui/UiTestBase.h"
#include "ui/battle/OperationButton.h"

namespace kestrel::ui::testing {
namespace {

// Checks what an OperationButton shows and forwards when it is bound to hand-made prefab parts and
// a scripted operation. The fixture puts operation rows and an asset source into process-wide
// holders. Tests then change the operation's plain fields, set the session clock where time
// matters, and call Tick so the button reads them again. Bind already applies the content once, so
// the first expectations come before a Tick. Pointer events enter through the listener on the
// parent of the button's root and come back as counts in the operation.
struct ScriptedOperation final : character::IOperationSource {
  bool valid = true, aimable = false, aiming = false;
  int id = 501, count = 2;
  character::TimeWindow effect, cooldown;
  int clicks = 0, presses = 0, releases = 0;
  bool IsValid() const override { return valid; }
  int GetId() const override { return id; }
  int GetCount() const override { return count; }
  character::TimeWindow GetEffectWindow() const override { return effect; }
  character::TimeWindow GetCooldownWindow() const override { return cooldown; }
  bool IsAimable() const override { return aimable; }
  bool IsAiming() const override { return aiming; }
  void Click() override { ++clicks; }
  void Press() override { ++presses; }
  void Release() override { ++releases; }
};

// Columns that need to differ are derived from the id, so 501 gives 7501 and "icon501". The style
// decides visibility and look, and an empty effect name makes the button spawn no effect.
config::TimedOperationRow Row(int id, int style, const std::string& effect = {}) {
  config::TimedOperationRow r;
  r.SetId(id);
  r.SetColumn2(7000 + id);
  r.SetAssetPath("icon" + std::to_string(id));
  r.SetColumn5(style);
  r.SetColumn6(1);
  r.SetColumn7(1);
  r.SetColumn8(1);
  r.SetAssetPathB(effect);
  return r;
}

// Slot data keeps a raw pointer to op. That holds because fixture members are destroyed after the
// test body's locals, so op outlives the buttons bound to it.
class OperationButtons : public UiTestBase {
 protected:
  OperationButtons() {
    auto table = std::make_shared<config::TimedOperationTable>();
    // Each id serves a case: 500 has the hidden style 0, 501 and 503 carry different effects, and
    // 502 is visible without one. Id 999 must stay absent, because the fire data test uses it as
    // an operation with no row.
    table->SetRows({Row(0, 2), Row(500, 0), Row(501, 2, "Glow"), Row(502, 3), Row(503, 1, "Spark")});
    config::ConfigTables::SetTimedOperationTable(table);
    // The key is the effects folder plus the name given to the row, so both have to change
    // together.
    source->assets["effects/operations/Glow"] = engine::Ref<engine::Object>(Effect("Glow").get());
    source->assets["effects/operations/Spark"] = engine::Ref<engine::Object>(Effect("Spark").get());
    session::AssetProvider::GetInstance().SetSource(source);
    relay = Child("TouchArea");
  }
  // Both holders are static. Without this reset the next test would still see these rows and this
  // asset source.
  ~OperationButtons() override {
    config::ConfigTables::Clear();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }

  engine::Ref<engine::GameObject> Effect(const std::string& name) {
    auto e = engine::GameObject::Create(name);
    e->SetActive(false);
    return e;
  }

  // The button's parts, as the battle control prefab holds them.
  engine::Ref<engine::RectTransform> Prefab() {
    // The parts take their names from the button's path constants, so those follow a rename by
    // themselves. The literal names such as "EffectFill" and "Aim" have to be kept in step by
    // hand.
    auto root = Child("Slot");
    auto icon = Child(OperationButton::kIconGroupPath, root);
    icon->AddComponent<engine::CanvasGroup>();
    Child("Image", icon)->AddComponent<engine::Image>();
    Child("Mark", icon);
    Child("EffectFill", icon)->AddComponent<engine::Image>();
    Child("CooldownFill", icon)->AddComponent<engine::Image>();
    Child("Aim", icon)->AddComponent<engine::Image>();
    Child(OperationButton::kFramePath, root)->AddComponent<engine::Image>();
    Child(OperationButton::kNamePath, root)->AddComponent<LocalizedText>();
    Child("Text", Child("Count", root))->AddComponent<engine::Text>();
    Child(OperationButton::kStylePath, root);
    return engine::RectTransform::Of(root);
  }

  // The source is attached before Bind, so the content that Bind applies is already that of op.
  std::shared_ptr<OperationSlotData> Bound(OperationButton& button, int kind = 0) {
    auto data = std::make_shared<OperationSlotData>(kind);
    data->SetSource(&op);
    button.Bind(Prefab(), data, relay);
    return data;
  }
  void At(float t) { battle::ActiveBattle::GetSession()->GetClock().Reset(t); }
  // Visibility is read from the root's scale, not from its active flag, so a hidden button can
  // still have an active object.
  static bool Shown(const engine::Ref<engine::RectTransform>& r) { return r->transform()->localScale().x > 0.5f; }

  std::shared_ptr<kestrel::testing::AssetTableSource> source = std::make_shared<kestrel::testing::AssetTableSource>();
  kestrel::testing::HudBattle battle;
  ScriptedOperation op;
  engine::Ref<engine::GameObject> relay;
};

TEST_F(OperationButtons, AStyleZeroOperationIsHiddenWithNothingApplied) {
  op.id = 500;
  OperationButton button;
  Bound(button);
  EXPECT_FALSE(Shown(button.root()));
  EXPECT_EQ(button.spawnedEffect(), nullptr);
  EXPECT_EQ(button.iconImage()->sprite(), nullptr) << "no content applied";
  EXPECT_EQ(button.countText()->text(), "");

  // The operation sends no notice of a change, so a new id or validity is seen only at the next
  // Tick.
  op.id = 502;  // a usable operation: shown with its look
  button.Tick();
  EXPECT_TRUE(Shown(button.root()));
  EXPECT_EQ(button.frameImage()->color(), OperationButton::GetStyleColors().currentBackground);
  EXPECT_EQ(button.countText()->text(), "2");
  op.valid = false;
  button.Tick();
  EXPECT_FALSE(Shown(button.root()));
}

TEST_F(OperationButtons, AnIdChangeStopsThePulseAndResetsAlphaBeforeTheNewEffect) {
  OperationButton button;
  Bound(button);
  ASSERT_NE(button.spawnedEffect(), nullptr);
  // Finding the prefix at position 0 is a "starts with" test, so a suffix on the spawned copy's
  // name does no harm.
  EXPECT_EQ(button.spawnedEffect()->name().rfind("Glow", 0), 0u);
  EXPECT_EQ(button.spawnedEffect()->transform()->localPosition(), (engine::Vector3{0, 150, 0}));
  EXPECT_EQ(button.spawnedEffect()->transform()->parent(), button.root()->transform());
  EXPECT_EQ(engine::Tween::TweensOf(button.iconGroup().get()).size(), 1u) << "the icon pulses";
  // The pulse has to have lowered the alpha by now. Otherwise the later alpha checks could pass
  // without any reset.
  Frame(0.5);
  EXPECT_LT(button.iconGroup()->alpha(), 1.0f);
  // This reference is kept to watch the old effect, as it turns false once the object is
  // destroyed.
  auto first = button.spawnedEffect();

  op.id = 503;  // style 1 dims by the colour set's alpha; a new effect and pulse
  button.Tick();
  // Alpha is compared before the next frame runs, since the new pulse would move it away from the
  // starting value.
  EXPECT_FLOAT_EQ(button.iconGroup()->alpha(), OperationButton::GetStyleColors().unavailableAlpha);
  Frame(0.01);
  EXPECT_FALSE(first) << "the old effect is destroyed";
  ASSERT_NE(button.spawnedEffect(), nullptr);
  EXPECT_EQ(button.spawnedEffect()->name().rfind("Spark", 0), 0u);
  EXPECT_EQ(engine::Tween::TweensOf(button.iconGroup().get()).size(), 1u) << "the old pulse stopped";

  op.id = 502;  // no effect: alpha back to 1 and no pulse
  button.Tick();
  EXPECT_EQ(button.spawnedEffect(), nullptr);
  EXPECT_TRUE(engine::Tween::TweensOf(button.iconGroup().get()).empty());
  EXPECT_FLOAT_EQ(button.iconGroup()->alpha(), 1.0f);
}

TEST_F(OperationButtons, ADragMovesTheIconAtMostFiftyWhileAimingAndItReturnsAfterRelease) {
  op.aimable = op.aiming = true;
  OperationButton button;
  Bound(button);
  auto listener = PointerEventListener::Get(button.root()->gameObject()->transform()->parent()->gameObject());
  engine::PointerEventData e;
  // The drag covers 420 - 300 = 120 units to the right, which is cut to the limit of 50 in the
  // same direction.
  e.pressPosition = {300, 300};
  e.position = {420, 300};
  listener->OnPointerDown(e);
  listener->OnDrag(e);
  button.Tick();
  EXPECT_EQ(button.root()->transform()->localPosition(), (engine::Vector3{50, 0, 0}));
  EXPECT_EQ(op.presses, 1);

  listener->OnPointerUp(e);
  EXPECT_EQ(op.releases, 1);
  // The offset is cleared by the release itself, while the icon's position is checked after the
  // following Tick.
  EXPECT_EQ(button.dragOffset(), (engine::Vector2{0, 0}));
  button.Tick();
  EXPECT_EQ(button.root()->transform()->localPosition(), (engine::Vector3{0, 0, 0}));

  // The length is sqrt(30² + 40²) = 50, so the limit is inclusive and the offset comes back
  // unchanged.
  EXPECT_EQ(OperationButton::ClampOffset({30, 40}), (engine::Vector2{30, 40})) << "exactly 50 stays";
  listener->OnPointerClick(e);
  EXPECT_EQ(op.clicks, 1);

  // Aiming on a listener that relays nothing is a prefab fault, named once per content change.
  OperationButton quiet;
  auto rect = Prefab();
  // Passing must be off before Bind, because the check runs while Bind applies the content. The
  // operation is still aiming from the steps above.
  PointerEventListener::Get(rect->gameObject())->passEvents = false;
  auto data = std::make_shared<OperationSlotData>(0);
  data->SetSource(&op);
  kestrel::testing::LogCapture log;
  quiet.Bind(rect, data, relay);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(OperationButtons, FillsFollowTheEffectThenTheCooldownWindow) {
  OperationButton button;
  Bound(button);
  // A fill shows the elapsed share of its window. The third case proves the direction: at 17 in 10
  // to 20 it is 7 / 10 = 0.7, where the remaining share would be 0.3. In the second case the
  // cooldown starts at the effect's end, giving (17 - 14) / (20 - 14) = 0.5.
  struct Case {
    float t;
    character::TimeWindow effect, cooldown;
    int count;
    bool effectShown, cooldownShown;
    float amount;  // of the shown fill
  } cases[] = {
      {12, {10, 14}, {10, 20}, 2, true, false, 0.5f},   // inside both: only the effect
      {17, {10, 14}, {10, 20}, 2, false, true, 0.5f},   // the cooldown counts from the effect's end
      {17, {2, 4}, {10, 20}, 2, false, true, 0.7f},     // an effect outside: from its own start
      {17, {10, 14}, {10, 20}, 0, false, false, 0},     // no count: no cooldown fill
      {25, {10, 14}, {10, 20}, 2, false, false, 0},     // past both
      {14, {14, 14}, {10, 20}, 2, false, false, 0},     // a window of no length shows nothing
  };
  // One button runs through all cases in order, so each case also checks that a fill left on by
  // the one before is switched off.
  for (const Case& c : cases) {
    op.effect = c.effect;
    op.cooldown = c.cooldown;
    op.count = c.count;
    At(c.t);
    button.Tick();
    EXPECT_EQ(button.effectFill()->enabled(), c.effectShown) << "t " << c.t;
    EXPECT_EQ(button.cooldownFill()->enabled(), c.cooldownShown) << "t " << c.t;
    // The amount is compared only for a visible fill; the zeros in the other cases are
    // placeholders.
    if (c.effectShown) EXPECT_NEAR(button.effectFill()->fillAmount(), c.amount, 1e-4) << "t " << c.t;
    if (c.cooldownShown) EXPECT_NEAR(button.cooldownFill()->fillAmount(), c.amount, 1e-4) << "t " << c.t;
    EXPECT_EQ(button.countText()->text(), c.count ? std::to_string(c.count) : OperationButton::kZeroCount);
  }
}

TEST_F(OperationButtons, AKindSixSlotBroadcastsItsIdAndTheLayoutSwitchHidesIt) {
  std::vector<int> ids;
  const int event = EventIds::At(OperationSlotData::kKindSixEvent);
  Callback<int> handler = [&](int id) { ids.push_back(id); };
  EventMessenger::AddListener<int>(event, handler);
  OperationButton six, zero;
  Bound(six, 6);
  Bound(zero, 0);
  EXPECT_EQ(ids, (std::vector<int>{501})) << "only the kind-6 slot";
  // The id is still 501 here, so this Tick must add nothing. The list checked below would have
  // three entries if each Tick broadcast.
  six.Tick();
  op.id = 502;
  six.Tick();
  EXPECT_EQ(ids, (std::vector<int>{501, 502}));
  // The messenger is static and the handler writes to a local vector, so it has to be removed
  // before the test ends.
  EventMessenger::RemoveListener<int>(event, handler);

  six.SetEnabled(false);
  EXPECT_FALSE(Shown(six.root()));
  // The operation is still valid, so a refresh would show the button again.
  six.Tick();
  EXPECT_FALSE(Shown(six.root())) << "a disabled button is not refreshed";
  six.SetEnabled(true);
  EXPECT_TRUE(Shown(six.root()));

  // The count is taken right before Release, because the earlier id change may already have given
  // assets back.
  const int released = source->released;
  six.Release();
  EXPECT_EQ(six.data(), nullptr);
  EXPECT_GT(source->released, released) << "icons and effects given back";
}

// A finger on the button when its source goes with the agent that held it (a death): the lift reaches
// nothing, and nothing reads the gone source, until the next agent's source is attached.
TEST_F(OperationButtons, ASlotWhoseSourceWentWithItsAgentNeverCallsIt) {
  auto held = std::make_unique<ScriptedOperation>();
  character::IOperationSource* home = held.get();
  OperationSlotData data(0);
  data.SetSource(held.get());
  // The callback reads home by reference, so assigning home later changes which source counts as
  // live without another call.
  data.SetLiveSource([&home] { return home; });
  data.Press();
  EXPECT_EQ(held->presses, 1);
  held.reset();  // the agent and its operations are gone
  // Cleared before the data is used again, since the callback would otherwise return a pointer to
  // the destroyed operation.
  home = nullptr;
  data.Release();
  data.Click();
  EXPECT_EQ(data.GetCount(), 0);
  EXPECT_FALSE(data.IsValid());
  EXPECT_EQ(data.source(), nullptr);
  ScriptedOperation next;
  home = &next;
  data.SetSource(&next);
  // The press went to the old operation, yet this lift reaches the new one: a release goes to
  // whichever source is attached and live.
  data.Release();
  EXPECT_EQ(next.releases, 1);
}

TEST_F(OperationButtons, FireDataSwitchesItsOperationAndTracksThePress) {
  FireOperationData fire(0);
  int pressed = 0, released = 0;
  fire.pressed.AddListener([&] { ++pressed; });
  fire.released.AddListener([&] { ++released; });
  OperationButton button;
  // The deleter is empty because the fire data lives on the stack. It is declared before the
  // button and so outlives it.
  button.Bind(Prefab(), std::shared_ptr<FireOperationData>(&fire, [](FireOperationData*) {}), relay);
  EXPECT_TRUE(Shown(button.root()));
  auto listener = PointerEventListener::Get(button.root()->transform()->parent()->gameObject());
  engine::PointerEventData e;
  listener->OnPointerDown(e);
  EXPECT_EQ(fire.state(), FireOperationData::kPressed);
  listener->OnPointerUp(e);
  EXPECT_EQ(fire.state(), FireOperationData::kReleased);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);
  // Only the pointer path raises the events; assigning the state changes the value alone.
  fire.SetState(FireOperationData::kPressed);
  EXPECT_EQ(released, 1) << "setting the state runs nothing";

  fire.SetOperation(999);  // no row: the button hides
  button.Tick();
  EXPECT_FALSE(Shown(button.root()));
  fire.SetOperation(502);
  button.Tick();
  EXPECT_TRUE(Shown(button.root()));
  EXPECT_EQ(button.iconImage()->color(), OperationButton::GetStyleColors().currentForeground);
}

}  // namespace
}  // namespace kestrel::ui::testing
