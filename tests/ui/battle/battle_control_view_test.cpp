// The battle's touch controls opened through the view manager over a fixture
// battle with a real local agent, driven one scripted frame at a time: what
// they write into the input state, the layout rows, the crosshair, the zone
// label and event, and the posture buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "ControlFixture.h"
#include "battle/features/AimStateFeed.h"
#include "battle/manager/SceneEffects.h"
#include "battle/session/CameraRig.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/core/WeaponItem.h"
#include "character/weapons/WeaponController.h"
#include "config/tables/weapon_tables.gen.h"
#include "config/ConfigTables.h"
#include "config/tables/MapRules.h"
#include "config/tables/item_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/operation_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Screen.h"
#include "support/AssetTableSource.h"
#include "support/ControlPrefab.h"
#include "support/ViewById.h"
#include "support/ViewStage.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/BattleNoticeView.h"
#include "ui/battle/Crosshairs.h"
#include "settings/BattleSettings.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintRequests.h"
#include "core/TransformUtil.h"
#include "world/RuntimeOptions.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::ControlPrefab;
using kestrel::testing::HudChild;
using View = BattleControlView;

// A layout row with every column 2 to 25 at 1 but the listed ones at 0.
config::ConfigRow34 LayoutRow(int id, std::initializer_list<int> zeros = {}) {
  using R = config::ConfigRow34;
  static constexpr void (R::*kSetters[])(std::int32_t) = {
      &R::SetColumn2,  &R::SetColumn3,  &R::SetColumn4,  &R::SetColumn5,  &R::SetColumn6,  &R::SetColumn7,
      &R::SetColumn8,  &R::SetColumn9,  &R::SetColumn10, &R::SetColumn11, &R::SetColumn12, &R::SetColumn13,
      &R::SetColumn14, &R::SetColumn15, &R::SetColumn16, &R::SetColumn17, &R::SetColumn18, &R::SetColumn19,
      &R::SetColumn20, &R::SetColumn21, &R::SetColumn22, &R::SetColumn23, &R::SetColumn24, &R::SetColumn25};
  R r;
  r.SetId(id);
  for (int c = 2; c <= 25; ++c) (r.*kSetters[c - 2])(std::find(zeros.begin(), zeros.end(), c) == zeros.end() ? 1 : 0);
  return r;
}

class ControlView : public ControlBattle {
 protected:
  ControlView() {
    RegisterBattleHudViews();
    kestrel::testing::UseShippedViews(stage);
    auto layouts = std::make_shared<config::ConfigTable34>();
    layouts->SetRows({LayoutRow(1), LayoutRow(2, {3, 24}), LayoutRow(3, {4, 9})});
    config::ConfigTables::SetConfigTable34(layouts);
    auto operations = std::make_shared<config::TimedOperationTable>();
    std::vector<config::TimedOperationRow> rows;
    for (int id : {100, 101, 102, 103, 104, 105, 3001}) {
      config::TimedOperationRow r;
      r.SetId(id);
      r.SetColumn5(2);
      r.SetColumn8(1);
      rows.push_back(r);
    }
    operations->SetRows(rows);
    config::ConfigTables::SetTimedOperationTable(operations);
    engine::Screen::SetResolution(1920, 1080);
  }
  ~ControlView() override {
    world::RuntimeOptions::SetLevel(-1);
    battle.Context().SetZoneId(-1);
    battle::ActiveBattle::GetSession()->SetControlLayoutId(std::nullopt);
  }

  View* Open() {
    return kestrel::testing::OpenViewById<View>(12, 0, std::any());
  }
  void Step(double seconds = 0.1) {
    Frame(seconds);
    ViewManager::GetInstance().EarlyUpdate();
    ViewManager::GetInstance().LateUpdate();
  }
  void Layout(int id) {
    battle::ActiveBattle::GetSession()->SetControlLayoutId(id);
    Step();
  }
  // The death tears the local agent down before the view's next frame; the next round's return makes a new one
  // for the same character, returned with its object (for the test to destroy).
  std::pair<engine::Ref<engine::GameObject>, engine::Ref<character::LocalCharacterAgent>> NextRoundAgent() {
    battle.Context().SetLocalAgent(nullptr);
    engine::Object::DestroyImmediate(local.object.get());
    Step();
    engine::Ref<engine::GameObject> next = engine::GameObject::Create("LocalAgent");
    engine::Ref<character::LocalCharacterAgent> returned = next->AddComponent<character::LocalCharacterAgent>();
    returned->SetCharacter(character.get());
    battle.Context().SetLocalAgent(returned.get());
    return {next, returned};
  }
  // The crosshair panels as loadable prefabs.
  static std::vector<engine::Ref<engine::GameObject>> InstallCrosshairPanels() {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    std::vector<engine::Ref<engine::GameObject>> prefabs;
    for (const char* name : View::kCrosshairPanels) {
      prefabs.push_back(engine::GameObject::Create(name));
      assets->assets[std::string(PanelSwitcher::kPanelFolder) + name] = engine::Ref<engine::Object>(prefabs.back().get());
    }
    session::AssetProvider::GetInstance().SetSource(assets);
    return prefabs;
  }
  // The kinds' rows naming their panels: {kind, panel index}.
  static void SetCrosshairRows(std::initializer_list<std::pair<int, int>> kinds) {
    auto table = std::make_shared<config::ConfigTable30>();
    std::vector<config::ConfigRow30> rows;
    for (auto [kind, panel] : kinds) {
      config::ConfigRow30 r;
      r.SetColumn0(kind);
      r.SetColumn4(View::kCrosshairPanels[panel]);
      rows.push_back(r);
    }
    table->SetRows(rows);
    config::ConfigTables::SetConfigTable30(table);
  }
  static std::vector<engine::Ref<engine::GameObject>> InstallCrosshairs(std::initializer_list<std::pair<int, int>> kinds) {
    auto prefabs = InstallCrosshairPanels();
    SetCrosshairRows(kinds);
    return prefabs;
  }
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  static bool Shown(const OperationButton& b) { return Shown(b.root()->transform()); }
  static engine::Ref<PointerEventListener> Listener(const OperationButton& b) {
    return PointerEventListener::Get(b.root()->transform()->parent()->gameObject());
  }

  kestrel::testing::ViewStage stage;
};

TEST_F(ControlView, AScriptedFrameWritesTheStickThePadAndTheFireButtonIntoTheInputState) {
  View* view = Open();
  ASSERT_NE(view, nullptr);
  Input().AutoMoveLock = 1;
  Step();
  EXPECT_EQ(Input().AutoMoveLock, 1) << "kept while the stick is free";

  engine::PointerEventData stick;
  stick.pointerId = 1;
  stick.position = {300, 200};
  view->joystick()->OnPointerDown(stick);
  stick.position = {300, 480};
  view->joystick()->OnDrag(stick);
  engine::PointerEventData pad;
  pad.pointerId = 2;
  pad.position = {1500, 500};
  view->touchPad()->OnPointerDown(pad);
  Step();
  pad.position = {1512, 495};
  view->touchPad()->OnDrag(pad);
  engine::PointerEventData fire;
  fire.pointerId = 3;
  fire.position = {1700, 300};
  Listener(*view->slots().at(9))->OnPointerDown(fire);
  const int samples = Input().touchSamples();
  Step();

  EXPECT_EQ(Input().AutoMoveLock, 0) << "a held stick clears a pending lock";
  EXPECT_EQ(Input().Move, view->joystick()->Direction());
  EXPECT_GT(Input().Move.y, 0.9f) << "pushed up";
  EXPECT_EQ(Input().MoveMode, view->joystick()->GetMoveMode());
  EXPECT_EQ(Input().MoveMode, 3) << "standing, pushed past the run range";
  EXPECT_EQ(Input().TouchDelta, (engine::Vector2{12, -5}));
  ASSERT_TRUE(Input().TouchPosition.has_value());
  EXPECT_EQ(*Input().TouchPosition, (engine::Vector2{1700, 300})) << "the fire button's touch reached the pad last";
  EXPECT_EQ(Input().DragStarted, view->touchPad()->DragStarted());
  EXPECT_TRUE(Input().Requests[battle::InputState::kFireB]);
  EXPECT_EQ(Input().touchSamples(), samples + 1);

  Listener(*view->slots().at(9))->OnPointerUp(fire);
  Step();
  EXPECT_FALSE(Input().Requests[battle::InputState::kFireB]);
}

TEST_F(ControlView, LayoutRowsSwitchTheControlsAndAnUnknownRowKeepsTheLayout) {
  View* view = Open();
  EXPECT_NE(view->cooldownButton().listener(), nullptr) << "the cooldown button is bound";
  Layout(2);  // column 3 = 0: the three fire buttons; column 24 = 0: the stances
  for (int id : {8, 9, 10}) EXPECT_FALSE(Shown(*view->slots().at(id))) << id;
  EXPECT_TRUE(view->slots().at(0)->IsEnabled()) << "operation slots are independent of the fire buttons";
  EXPECT_EQ(view->stanceMap()->transform()->localScale().x, 0);
  Motion(3);
  EXPECT_NE(view->stanceIcon(), nullptr) << "the stance still follows the motion state";
  EXPECT_TRUE(Shown(view->stanceIcon()));

  Layout(3);  // column 4 = 0: slot 0; column 9 = 0: slots 5 to 7
  EXPECT_FALSE(view->slots().at(0)->IsEnabled());
  EXPECT_TRUE(Shown(*view->slots().at(9))) << "the fire buttons are back";
  EXPECT_FALSE(view->slots().at(5)->IsEnabled());
  EXPECT_TRUE(view->slots().at(1)->IsEnabled());
  EXPECT_TRUE(view->slots().at(9)->IsEnabled());
  EXPECT_EQ(view->stanceMap()->transform()->localScale().x, 1);

  kestrel::testing::LogCapture log;
  Layout(42);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(view->layoutId(), 42);
  EXPECT_FALSE(view->slots().at(5)->IsEnabled()) << "the old layout stays";
  Step();
  EXPECT_EQ(log.Errors(), 1u) << "reported once per change";
}

TEST_F(ControlView, TheCrosshairIsSizedBySpreadAndTheDataHookSwitchesItOffForGood) {
  EXPECT_NEAR(View::CrosshairSize(5, 1080), 81.8f, 0.05f);
  auto prefabs = InstallCrosshairPanels();
  View* view = Open();
  agent->GetAimComponent().Publish(PanelState{false, 3});  // no panel row: logged once, nothing shown
  ASSERT_NE(view->crosshair(), nullptr);
  SetCrosshairRows({{3, 0}});
  agent->GetAimComponent().Publish(PanelState{false, 3});
  SwitchedPanel* panel = view->crosshair()->current();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->object(), view->crosshair()->preloaded(View::kCrosshairPanels[0])) << "a preloaded panel";

  agent->SetSpreadAngle(5);
  Step();
  EXPECT_NEAR(panel->size(), 81.8f, 0.05f);
  EXPECT_TRUE(panel->on());
  const int redraws = panel->redraws();

  ViewManager::GetInstance().SendToView<View>(ViewArgs{0});
  Step();
  EXPECT_TRUE(panel->on()) << "[0] changes nothing";
  kestrel::testing::LogCapture log;
  view->OnMessage(nullptr, ViewArgs{});
  EXPECT_EQ(log.Count(engine::LogType::Warning), Log::kVerbose ? 1u : 0u) << "an empty message";
  ViewManager::GetInstance().SendToView<View>(ViewArgs{1});
  Step();
  EXPECT_FALSE(view->crosshairEnabled());
  EXPECT_FALSE(panel->on());
  EXPECT_EQ(panel->redraws(), redraws + 1) << "no redraws once off";
  ViewManager::GetInstance().SendToView<View>(ViewArgs{0});
  Step();
  EXPECT_FALSE(panel->on()) << "off for the rest of the view's life";
  ViewManager::GetInstance().CloseAll();
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

TEST_F(ControlView, AfterADeathTheCrosshairFollowsTheAimOfTheAgentOfTheNextRound) {
  auto prefabs = InstallCrosshairs({{3, 0}, {4, 1}});
  View* view = Open();
  Step();
  agent->GetAimComponent().Publish(PanelState{false, 3});
  ASSERT_NE(view->crosshair()->current(), nullptr);
  EXPECT_EQ(view->crosshair()->current()->kind, 3);

  // Meanwhile the view's buttons read none of the gone agent's operations.
  auto [next, returned] = NextRoundAgent();
  Step();
  returned->GetAimComponent().Publish(PanelState{false, 4});
  ASSERT_NE(view->crosshair()->current(), nullptr);
  EXPECT_EQ(view->crosshair()->current()->kind, 4) << "the new agent's aim state picks the crosshair";
  ViewManager::GetInstance().CloseAll();
  battle.Context().SetLocalAgent(nullptr);
  engine::Object::DestroyImmediate(next.get());
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

TEST_F(ControlView, TheAgentsAimStatePicksTheCrosshairAndEmptyHandsCloseIt) {
  using Feed = settings::AimStateFeed;
  auto prefabs = InstallCrosshairs({{Feed::kHipKind, 0}, {Feed::kRaisedKind, 1}});
  View* view = Open();
  Step();
  PanelSwitcher& crosshair = *view->crosshair();
  character::Equipment* held = character->GetLoadoutEquipment1();
  character::Equipment* bare = character->GetLoadoutEquipment2();
  ASSERT_TRUE(held && bare);
  auto* rifle = dynamic_cast<character::WeaponItem*>(held);
  ASSERT_NE(rifle, nullptr) << "the sample character's first item is a gun";
  const config::WeaponRow* sampleRow = rifle->GetWeaponRow();
  config::WeaponRow row;
  row.SetBaseSpread(2);
  rifle->SetWeaponRow(&row);
  rifle->GetFireState().totalSpread = 2;
  agent->AdoptController(std::make_unique<character::WeaponController>(*agent, *rifle));
  character->SelectEquipmentById(held->GetSlotId());

  Feed feed;
  feed.Update(agent.get());
  ASSERT_NE(crosshair.current(), nullptr);
  EXPECT_EQ(crosshair.current()->kind, Feed::kHipKind);
  EXPECT_EQ(crosshair.current()->object(), crosshair.preloaded(View::kCrosshairPanels[0]));
  auto* panel = dynamic_cast<CrosshairPanel*>(crosshair.current());
  ASSERT_NE(panel, nullptr) << "the panel is the crosshair widget of its id";
  EXPECT_EQ(panel->widget().id, Feed::kHipKind);
  EXPECT_FLOAT_EQ(agent->GetSpreadAngle(), 2) << "the gun's spread";
  Step();
  EXPECT_NEAR(crosshair.current()->size(), View::CrosshairSize(2, 1080), 0.01f) << "the crosshair is sized by it";
  const int applies = crosshair.current()->applies();
  feed.Update(agent.get());
  EXPECT_EQ(crosshair.current()->applies(), applies) << "an unchanged state is not published again";

  agent->SetAiming(true);
  feed.Update(agent.get());
  ASSERT_NE(crosshair.current(), nullptr);
  EXPECT_EQ(crosshair.current()->kind, Feed::kRaisedKind);
  EXPECT_FALSE(crosshair.Find(Feed::kHipKind)->shown()) << "one crosshair at a time";

  // An item with no controller of its own: nothing in hand to aim with.
  character->SelectEquipmentById(bare->GetSlotId());
  feed.Update(agent.get());
  EXPECT_EQ(crosshair.current(), nullptr);
  EXPECT_EQ(crosshair.Find(Feed::kRaisedKind)->closes(), 1);
  EXPECT_FALSE(Shown(crosshair.Find(Feed::kRaisedKind)->object()->transform())) << "no crosshair left on the screen";
  EXPECT_EQ(agent->GetSpreadAngle(), 0) << "no gun in hand";
  feed.Update(agent.get());
  EXPECT_EQ(crosshair.Find(Feed::kRaisedKind)->closes(), 1) << "closed once";

  character->SelectEquipmentById(held->GetSlotId());
  feed.Update(agent.get());
  ASSERT_NE(crosshair.current(), nullptr);
  EXPECT_EQ(crosshair.current()->kind, Feed::kRaisedKind) << "taken up again, with the aim still raised";
  EXPECT_TRUE(Shown(crosshair.current()->object()->transform()));
  EXPECT_EQ(crosshair.panelCount(), 2) << "each kind built once";
  feed.End();
  EXPECT_EQ(crosshair.current(), nullptr) << "the battle's end closes the crosshair";
  EXPECT_EQ(feed.published(), std::nullopt);
  rifle->SetWeaponRow(sampleRow);
  ViewManager::GetInstance().CloseAll();
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

TEST_F(ControlView, TheSideFireButtonsFollowTheFireSchemeAndKeepAFlagUntilReleased) {
  General().controlLayout = 1;  // scheme one
  View* view = Open();
  Step();
  EXPECT_EQ(view->fireButton(8)->GetId(), 101);
  engine::PointerEventData e;
  Listener(*view->slots().at(8))->OnPointerDown(e);
  Step();
  EXPECT_TRUE(Input().Requests[battle::InputState::kFireA]);
  EXPECT_FALSE(Input().Requests[battle::InputState::kFireHeld]);

  General().controlLayout = 0;  // scheme zero: the flag set before stays until the release
  Step();
  EXPECT_EQ(view->fireButton(9)->GetId(), 103);
  EXPECT_EQ(view->fireButton(8)->GetId(), 104);
  EXPECT_EQ(view->fireButton(10)->GetId(), 105);
  EXPECT_TRUE(Input().Requests[battle::InputState::kFireA]);
  Listener(*view->slots().at(10))->OnPointerDown(e);
  Step();
  EXPECT_TRUE(Input().Requests[battle::InputState::kFireHeld]);
  view->ResetFireState();
  Step();
  EXPECT_FALSE(Input().Requests[battle::InputState::kFireA]);
  EXPECT_FALSE(Input().Requests[battle::InputState::kFireHeld]);
  EXPECT_EQ(view->fireButton(10)->state(), FireOperationData::kReleased);

  ViewManager::GetInstance().Hide<View>();
  EXPECT_EQ(view->fireButton(9)->state(), FireOperationData::kReleased) << "hiding releases the fire buttons";
}

TEST_F(ControlView, PostureButtonsRequestByMotionState) {
  View* view = Open();
  struct Case {
    int motion;
    bool crouch;  // press crouch, else prone
    bool battle::InputState::*flag;
  } cases[] = {
      {3, true, &battle::InputState::StandRequest},   {1, true, &battle::InputState::CrouchRequest},
      {4, false, &battle::InputState::StandRequest},  {2, false, &battle::InputState::ProneRequest},
      {19, false, &battle::InputState::SpecialRequest}, {35, false, &battle::InputState::StandRequest},
  };
  engine::PointerEventData e;
  for (const Case& c : cases) {
    Input().ResetAll();
    Motion(c.motion);
    (c.crouch ? view->crouchButton() : view->proneButton()).listener->OnPointerDown(e);
    EXPECT_TRUE(Input().*c.flag) << c.motion;
  }
  Input().ResetAll();
  Motion(9);
  view->proneButton().listener->OnPointerDown(e);
  EXPECT_FALSE(Input().ProneRequest || Input().StandRequest) << "other states ask nothing";

  // The buttons' looks: prone highlighted while lying, crouch hidden in a special posture.
  Motion(4);
  Step();
  EXPECT_EQ(view->proneButton().background->color(), View::GetPalette().currentBackground);
  Motion(19);
  Step();
  EXPECT_FALSE(Shown(view->crouchButton().root()->transform()));
  agent->GetControlFlags().canCrouch = false;
  Motion(1);
  Step();
  EXPECT_EQ(view->crouchButton().background->color(), View::GetPalette().unavailableBackground);
  EXPECT_FALSE(view->crouchButton().listener->enabled());

  // Jump and interact: vault before climb, interact only without a jump.
  agent->GetControlFlags().hasInteraction = true;
  Step();
  EXPECT_FALSE(Shown(view->jumpRect()->transform()));
  EXPECT_TRUE(Shown(view->interactRect()->transform()));
  agent->GetControlFlags().canClimb = true;
  Step();
  EXPECT_TRUE(Shown(view->jumpRect()->transform()));
  EXPECT_FALSE(Shown(view->interactRect()->transform()));
  view->OnJumpReleased();
  EXPECT_TRUE(Input().JumpPress);
}

// The zone event follows the areas' own tag rule, so a sample area tagged for it raises it.
TEST_F(ControlView, AZoneChangeShowsItsNameAndReportsTaggedZonesOnce) {
  auto zones = std::make_shared<config::ConfigTable53>();
  std::vector<config::ConfigRow53> rows;
  for (auto [id, tag] : {std::pair{1, ""}, {2, config::kAreaEventTag}, {3, ""}, {4, ""}}) {
    config::ConfigRow53 r;
    r.SetId(id);
    r.SetNameTextId(500 + id);
    r.SetTag(tag);
    rows.push_back(r);
  }
  zones->SetRows(rows);
  config::ConfigTables::SetConfigTable53(zones);
  std::vector<bool> events;
  Callback<bool> handler = [&](bool on) { events.push_back(on); };
  const int event = EventIds::At(config::kAreaTagEventIndex);
  EventMessenger::AddListener<bool>(event, handler);

  View* view = Open();
  struct Case {
    int zone;
    std::vector<bool> events;
  } cases[] = {{1, {}}, {2, {true}}, {2, {true}}, {3, {true, false}}, {4, {true, false}}, {99, {true, false}}};
  for (const Case& c : cases) {
    battle.Context().SetZoneId(c.zone);
    Step();
    EXPECT_EQ(events, c.events) << c.zone;
  }
  EXPECT_EQ(view->zoneLabel()->GetComponent<LocalizedText>()->GetTextId(), 504) << "an unknown zone keeps the label";
  EventMessenger::RemoveListener<bool>(event, handler);
}

TEST_F(ControlView, TheMarkerFollowsAttribute15AndTheCountdownRunsForItsObject) {
  View* view = Open();
  EXPECT_EQ(view->layoutId(), 1) << "without an override the session names layout 1";
  EXPECT_FALSE(Shown(view->markerRect()->transform())) << "attribute 15 defaults to 1";
  character->SetAttribute(15, 0);
  Step();
  EXPECT_TRUE(Shown(view->markerRect()->transform()));

  view->StartCountdown(ecs::PackedId(7), 2);
  Step(0.5);
  EXPECT_TRUE(view->countdown().IsActive());
  view->StopCountdown(ecs::PackedId(8));
  EXPECT_TRUE(view->countdown().IsActive()) << "another object's stop";
  view->StopCountdown(ecs::PackedId(7));
  EXPECT_FALSE(view->countdown().IsActive());
}

TEST_F(ControlView, SlotButtonsTickEverySecondRefreshAboveApplicationLevelOne) {
  struct Counted final : character::IOperationSource {
    int count = 0;
    bool IsValid() const override { return true; }
    int GetId() const override { return 3001; }
    int GetCount() const override { return count; }
    character::TimeWindow GetEffectWindow() const override { return {}; }
    character::TimeWindow GetCooldownWindow() const override { return {}; }
    void Click() override {}
    void Press() override {}
    void Release() override {}
  } op;
  agent->SetOperation(0, &op);
  View* view = Open();
  const engine::Ref<engine::Text>& text = view->slots().at(0)->countText();
  auto written = [&](int level) {
    world::RuntimeOptions::SetLevel(level);
    std::vector<std::string> seen;
    for (int frame = 0; frame < 4; ++frame) {
      op.count = 10 * level + frame + 1;
      Step();
      seen.push_back(text->text());
    }
    return seen;
  };
  EXPECT_EQ(written(1), (std::vector<std::string>{"11", "12", "13", "14"})) << "every refresh at level 1";
  std::string previous = "14";
  int changes = 0;
  for (const std::string& text : written(4)) {
    changes += text != previous;
    previous = text;
  }
  EXPECT_EQ(changes, 2) << "every second refresh above level 1";
  agent->SetOperation(0, nullptr);
}

TEST_F(ControlView, TheHealthBarFollowsTheDisplayPairAndTheArmourBarShowsOnlyWithArmour) {
  const int maximum = character->GetMaxHealth();
  ASSERT_GT(maximum, 0) << "the sample character's row";
  character->SetDisplayPairSilently({maximum, 0});
  View* view = Open();
  ASSERT_NE(view->healthBar(), nullptr);
  ASSERT_NE(view->armourBar(), nullptr);
  EXPECT_EQ(view->healthBar()->count(), 6);
  Step();
  EXPECT_EQ(view->healthBar()->lastValue(), SegmentBar::kNone) << "full health changes nothing";
  EXPECT_FALSE(Shown(view->armourBar()->barRoot()->transform()));

  character->SetDisplayPairSilently({maximum / 2, maximum / 4});
  Step();
  EXPECT_EQ(view->healthBar()->lastValue(), static_cast<uint32_t>(maximum / 2));
  EXPECT_NEAR(view->healthBar()->fillImage()->fillAmount(), 0.5f, 0.02f);
  EXPECT_EQ(view->healthBar()->lostMask(), 0b0011) << "a drop to half plays two of six segments";
  EXPECT_TRUE(Shown(view->armourBar()->barRoot()->transform()));
  EXPECT_NEAR(view->armourBar()->fillImage()->fillAmount(), 0.25f, 0.02f);
  character->SetDisplayPairSilently({maximum / 2, 0});
  Step();
  EXPECT_FALSE(Shown(view->armourBar()->barRoot()->transform()));
}

TEST_F(ControlView, TheBadgesShowTheAgentsCountersInTheirColours) {
  View* view = Open();
  CountBadge* a = view->badge(0);
  CountBadge* b = view->badge(1);
  ASSERT_TRUE(a && b);
  auto colour = [](CountBadge* badge) {
    return badge->root()->transform()->Find(CountBadge::kImageAName)->gameObject()->GetComponent<engine::Image>()->color();
  };
  auto number = [](CountBadge* badge) {
    return badge->root()->transform()->Find(CountBadge::kTextName)->gameObject()->GetComponent<engine::Text>()->text();
  };
  auto shown = [](CountBadge* badge) { return Shown(badge->root()->transform()); };
  Step();
  EXPECT_FALSE(shown(a));
  EXPECT_FALSE(shown(b));

  agent->SetCounter(1, {2, 0.5f});
  Step();
  EXPECT_TRUE(shown(a));
  EXPECT_EQ(colour(a), (engine::Color{0, 0, 1, 1})) << "counter B is blue";
  agent->SetCounter(0, {3, 0.25f});
  agent->SetCounter(2, {4, 0.75f});
  Step();
  EXPECT_EQ(colour(a), (engine::Color{1, 0, 0, 1})) << "counter A comes first, in red";
  EXPECT_EQ(number(a), "") << "badge A never shows its number";
  EXPECT_TRUE(shown(b));
  EXPECT_EQ(number(b), "4");
  agent->SetCounter(0, {});
  agent->SetCounter(1, {});
  agent->SetCounter(2, {});
  Step();
  EXPECT_FALSE(shown(a));
  EXPECT_FALSE(shown(b));
}

TEST_F(ControlView, TheModePanelButtonClosesTheOpenPanelOrAsksTheContextToOpenIt) {
  struct Panel final : battle::IModePanel {
    bool open = false;
    bool IsOpen() const override { return open; }
    void Close() override { open = false; }
  } one, two;
  std::vector<battle::ContextCommand> sent;
  battle::ContextEvent<battle::ContextCommand>::HandlerType record(
      [&](const battle::ContextCommand& c) { sent.push_back(c); });
  battle.Context().CommandDispatched.Add(record);
  battle.Context().SetModePanels(&one, &two);
  View* view = Open();
  engine::Ref<PointerEventListener> button = PointerEventListener::Get(
      TransformFinder::FindChild(view->GetTransform()->transform(), View::kPanelPath)->gameObject());
  engine::PointerEventData click;
  kestrel::testing::HudBattle::Info().SetSide(2);
  two.open = true;
  button->OnPointerClick(click);
  EXPECT_FALSE(two.open);
  EXPECT_TRUE(sent.empty());
  button->OnPointerClick(click);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 2);
  EXPECT_EQ(sent[0].command, 4) << "side 2";
  EXPECT_FLOAT_EQ(sent[0].value, -1.0f);

  kestrel::testing::HudBattle::Info().SetSide(1);
  view->OnModePanelPressed();
  EXPECT_EQ(sent.back().command, 3);
  kestrel::testing::HudBattle::Info().SetSide(0);
  view->OnModePanelPressed();
  ASSERT_NE(character->GetFixedEquipment3(), nullptr);
  character::LocalCharacterAgent::SetSwitchingItem(character->GetFixedEquipment3());
  kestrel::testing::HudBattle::Info().SetSide(1);
  view->OnModePanelPressed();
  EXPECT_EQ(sent.size(), 2u) << "nothing for another side or while an item switches";
  character::LocalCharacterAgent::SetSwitchingItem(nullptr);
  battle.Context().CommandDispatched.Remove(record);
  battle.Context().SetModePanels(nullptr, nullptr);
}

// The notice goes through the context to the open notice view, which shows the
// posture hint of the sample hint table.
TEST_F(ControlView, ACrouchPressWhileCrouchedPostsThePostureNoticeUnlessStandingIsBlocked) {
  struct Shown final : HintHandler {
    std::vector<int> ids;
    void Show(const HintRequest& r, bool) override { ids.push_back(r.Id); }
  };
  std::vector<battle::ContextCommand> sent;
  battle::ContextEvent<battle::ContextCommand>::HandlerType record(
      [&](const battle::ContextCommand& c) { sent.push_back(c); });
  battle.Context().CommandDispatched.Add(record);
  // The notice view with the heads-up prefab and the sprites and hint prefabs it loads.
  session::AssetProvider::GetInstance().SetSource(kestrel::testing::HudAssets());
  View* view = Open();
  ASSERT_NE(kestrel::testing::OpenViewById<BattleNoticeView>(14, 0), nullptr);
  auto shown = std::make_shared<Shown>();
  HintCenter::RegisterHandler(shown, 0, false);  // in place of the view's own panel
  Motion(3);
  view->OnCrouchPressed();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 2);
  EXPECT_EQ(sent[0].command, 8);
  EXPECT_FLOAT_EQ(sent[0].value, 1.5f);
  EXPECT_EQ(sent[0].extra, 18);
  EXPECT_EQ(shown->ids, std::vector<int>{22}) << "the notice panel shows the posture hint";
  agent->GetControlFlags().standUpBlocked = true;
  view->OnCrouchPressed();
  Motion(1);
  view->OnCrouchPressed();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(shown->ids.size(), 1u);
  battle.Context().CommandDispatched.Remove(record);
  ViewManager::GetInstance().Close<BattleNoticeView>();
  HintCenter::ClearHandlers();
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

TEST_F(ControlView, TheFireRegionTogglesAimOnADoubleTapAndPlacesTheFloatingFireButton) {
  View* view = Open();
  engine::Ref<PointerEventListener> region = PointerEventListener::Get(
      view->GetTransform()->transform()->Find(View::kFireRegionPath)->gameObject());
  engine::PointerEventData e;
  e.pointerId = 4;
  e.position = e.pressPosition = {1500, 300};
  auto doubleTap = [&] {
    Step(1);
    region->OnPointerDown(e);
    Step(0.1);
    region->OnPointerDown(e);
  };
  doubleTap();
  EXPECT_FALSE(Input().AimOnRequest) << "tap to aim is off";
  General().interfaceOption = true;
  doubleTap();
  EXPECT_TRUE(Input().AimOnRequest);

  const engine::Vector3 before = view->fireButtonRect()->transform()->localPosition();
  region->OnPointerDown(e);
  EXPECT_EQ(view->fireButtonRect()->transform()->localPosition(), before) << "not in the floating layout";
  store.Record().slot.scheme = 1;
  region->OnPointerDown(e);
  engine::Vector2 local;
  engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
      engine::RectTransform::Of(view->fireButtonRect()->transform()->parent()->gameObject()), {1500, 300}, &local);
  EXPECT_EQ(view->fireButtonRect()->transform()->localPosition(), (engine::Vector3{local.x, local.y, 0}));
  ViewManager::GetInstance().Close<View>();
  Input().AimOnRequest = false;
  region->OnPointerDown(e);
  region->OnPointerDown(e);
  EXPECT_FALSE(Input().AimOnRequest) << "released with the view";
}

TEST_F(ControlView, AWaitHintNeedsTheLocalPlayerFirstAQuietContextAndNoExtra) {
  auto table = std::make_shared<config::HintTable>();
  config::HintRow row;
  row.SetId(View::kWaitHint);
  table->SetRows({row});
  auto previous = config::ConfigTables::GetHintTable();
  config::ConfigTables::SetHintTable(table);
  struct Recorder final : HintHandler {
    std::vector<std::pair<int, float>> shown;
    void Show(const HintRequest& r, bool) override {
      const auto* d = dynamic_cast<const DynamicTextEntityData*>(&r);
      shown.push_back({r.Id, d ? d->Value : -1});
    }
  };
  auto hints = std::make_shared<Recorder>();
  HintCenter::RegisterHandler(hints, 0, false);
  View* view = Open();
  const uint8_t me = kestrel::testing::HudBattle::Info().GetLocalPlayerIndex();
  battle::PlayerActionReport m;
  m.firstPlayer = static_cast<uint8_t>(me + 1);
  m.secondPlayer = me;
  m.timeMs = 2500;
  m.count = 3;
  battle.Context().PlayerActionReported.Raise(m);
  EXPECT_TRUE(hints->shown.empty()) << "named second";
  m.firstPlayer = me;
  m.flag = 1;
  battle.Context().PlayerActionReported.Raise(m);
  m.flag = 0;
  m.extra = 1;
  battle.Context().PlayerActionReported.Raise(m);
  m.extra = 0;
  battle.Context().SetStateValue(2);
  view->OnPlayerMessage(m);
  battle.Context().SetStateValue(0);
  EXPECT_TRUE(hints->shown.empty());
  battle.Context().PlayerActionReported.Raise(m);
  ASSERT_EQ(hints->shown.size(), 1u);
  EXPECT_EQ(hints->shown[0], (std::pair<int, float>{View::kWaitHint, 7.0f})) << "floor(2.5 s × 3)";
  ViewManager::GetInstance().Close<View>();
  EXPECT_TRUE(battle.Context().PlayerActionReported.Empty());
  HintCenter::ClearHandlers();
  config::ConfigTables::SetHintTable(previous);
}

TEST_F(ControlView, WeaponSlotsFollowTheLayoutTheBodyModeAndAClickAsksOnlyForAUsableSlot) {
  View* view = Open();
  Step();
  for (int n : {1, 2, 3}) EXPECT_TRUE(view->weaponSlot(n).IsActive()) << n;
  auto lit = [&](int n) {
    return Shown(TransformFinder::FindChild(view->GetTransform()->transform(), View::kWeaponSlotPaths[n - 1])
                     ->Find(WeaponSlotWidget::kHighlightPath));
  };
  EXPECT_TRUE(lit(1));
  EXPECT_FALSE(lit(2));
  EXPECT_FALSE(lit(3)) << "the third slot has no number";

  engine::PointerEventData click;
  PointerEventListener::Get(TransformFinder::FindChild(view->GetTransform()->transform(), View::kWeaponSlotPaths[1])
                                ->gameObject())
      ->OnPointerClick(click);
  // The agent here has no usable controller for the slot: the click asks for nothing (the hands follow a click
  // on a usable slot in the local player's battle test).
  EXPECT_FALSE(Input().AlternateSlotRequest);
  EXPECT_FALSE(Input().PrimarySlotRequest);

  auto layouts = std::make_shared<config::ConfigTable34>();
  layouts->SetRows({LayoutRow(1), LayoutRow(4, {14})});
  config::ConfigTables::SetConfigTable34(layouts);
  Layout(4);
  EXPECT_FALSE(view->weaponSlot(2).IsActive());
  EXPECT_FALSE(Shown(TransformFinder::FindChild(view->GetTransform()->transform(), View::kWeaponSlotPaths[1])));
  EXPECT_TRUE(view->weaponSlot(3).IsActive());
}

TEST_F(ControlView, TheContextsEventsDriveTheCountdownTheOverrideModeAndTheProgress) {
  View* view = Open();
  const ecs::PackedId id = ecs::PackedId::FromInt64(77);
  battle.Context().OwnObjectPlaced.Raise(id, 5.0f);
  EXPECT_TRUE(view->countdown().IsActive());
  battle.Context().OwnObjectRemoved.Raise(id);
  EXPECT_FALSE(view->countdown().IsActive());

  view->OnFirePressed();
  battle.Context().OverrideModeEntered.Raise();
  EXPECT_TRUE(view->modeGroup()->activeSelf());
  Step();
  EXPECT_FALSE(Input().Requests[battle::InputState::kFireB]) << "entering the mode releases the fire buttons";
  character->SetBodyOverride(true);
  character->SetEnergyMaximum(200);
  character->SetEnergy(50, 0, 0);
  Step();
  EXPECT_FLOAT_EQ(view->energyFill()->fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(view->GetEnergyShortfall(), 0.75f);
  battle.Context().OverrideModeLeft.Raise();
  EXPECT_FALSE(view->modeGroup()->activeSelf());
  character->SetBodyOverride(false);

  EXPECT_FALSE(Shown(view->progressSliderRect()->transform()));
  ASSERT_NE(character->GetFixedEquipment3(), nullptr);
  agent->BeginActionProgress(character->GetFixedEquipment3());
  agent->SetActionProgress(0.4f);
  agent->SetProgressText("Reviving");
  Step();
  EXPECT_TRUE(Shown(view->progressSliderRect()->transform()));
  EXPECT_FLOAT_EQ(view->progressSlider()->value(), 0.4f);
  EXPECT_EQ(view->progressText()->text(), "Reviving");
  agent->EndActionProgress();
  Step();
  EXPECT_FALSE(Shown(view->progressSliderRect()->transform()));
}

// The override body's mode switches the manager's status overlay, not the backdrop fader; the overlay's
// completion shows the energy bar.
TEST_F(ControlView, TheOverrideModeSwitchesTheStatusOverlay) {
  battle::BattleManager& manager = *battle::BattleManager::GetInstance();
  auto root = engine::GameObject::Create("root");
  manager.cameraRoot = root->AddComponent<battle::CameraRoot>();
  for (const char* name : {battle::BattleManager::kOverlayPart, battle::BattleManager::kTintPart,
                           battle::BattleManager::kFlashPart, battle::BattleManager::kBackdropPart,
                           battle::BattleManager::kBindingPart}) {
    auto child = engine::GameObject::Create(name);
    child->transform()->SetParent(root->transform(), false);
    auto part = child->AddComponent<battle::ScreenEffectPart>();
    part->partName = name;
    part->material = engine::Material::Create(engine::Shader::Define(std::string("test/") + name));
    part->SetEnabled(false);
  }
  manager.Setup();
  View* view = Open();
  character->SetEnergyMaximum(200);
  character->SetEnergy(50, 0, 0);

  battle.Context().OverrideModeEntered.Raise();
  EXPECT_TRUE(manager.GetPart(battle::BattleManager::kOverlayPart)->enabled());
  EXPECT_FALSE(manager.GetPart(battle::BattleManager::kBackdropPart)->enabled()) << "the fader stays off";
  EXPECT_FLOAT_EQ(view->energyFill()->fillAmount(), 0.25f) << "the overlay's completion shows the energy bar";
  battle.Context().OverrideModeLeft.Raise();
  EXPECT_FALSE(manager.GetPart(battle::BattleManager::kOverlayPart)->enabled());
  EXPECT_FALSE(view->modeGroup()->activeSelf());
  manager.cameraRoot = {};
  engine::Object::DestroyImmediate(root.get());
}

TEST_F(ControlView, TheStanceFollowsTheAgentsVariant) {
  View* view = Open();
  Motion(1);
  Step();
  ASSERT_TRUE(view->stanceIcon());
  EXPECT_EQ(view->stanceIcon()->gameObject()->name(), "Stance1");
  agent->SetVariant(1);
  ASSERT_TRUE(view->stanceIcon());
  EXPECT_EQ(view->stanceIcon()->gameObject()->name(), "Stance1Low");
  agent->SetVariant(0);
  ViewManager::GetInstance().Close<View>();
  EXPECT_TRUE(agent->VariantChanged.Empty());
}

// The view opens before the battle makes the local agent, and a death's round brings a new agent: the stance
// follows the motion state of whichever character is in play, on the view's next frame.
TEST_F(ControlView, TheStanceFollowsTheMotionOfAnAgentThatCameAfterTheViewOpened) {
  battle.Context().SetLocalAgent(nullptr);
  View* view = Open();
  Step();
  battle.Context().SetLocalAgent(agent.get());
  Motion(3);
  Step();
  ASSERT_TRUE(view->stanceIcon());
  EXPECT_EQ(view->stanceIcon()->gameObject()->name(), "Stance3");
  Motion(1);
  Step();
  ASSERT_TRUE(view->stanceIcon());
  EXPECT_EQ(view->stanceIcon()->gameObject()->name(), "Stance1");

  auto [next, returned] = NextRoundAgent();
  Motion(3);
  Step();
  ASSERT_TRUE(view->stanceIcon());
  EXPECT_EQ(view->stanceIcon()->gameObject()->name(), "Stance3") << "the next round's agent";
  ViewManager::GetInstance().CloseAll();
  battle.Context().SetLocalAgent(nullptr);
  engine::Object::DestroyImmediate(next.get());
}

TEST_F(ControlView, ASecondarySkillButtonIsPlacedTheProgressButtonAsksForAReleaseAndStateOneHidesTheView) {
  auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
  auto holder = HudChild(nullptr, "Holder");
  kestrel::testing::OperationSlotChild(holder, "SecondarySkillButton");
  engine::Ref<engine::GameObject> prefab = holder->transform()->Find("SecondarySkillButton")->gameObject();
  assets->assets[View::kSecondarySkillPrefab] = engine::Ref<engine::Object>(prefab.get());
  session::AssetProvider::GetInstance().SetSource(assets);
  engine::RectTransform::Of(prefab)->SetAnchoredPosition({5, 5});
  const engine::Vector2 offset = settings::BattleSettings::GetInstance().SkillButtonSettings.SecondaryOffset;
  View* view = Open();
  engine::Ref<engine::Transform> parent = view->GetTransform()->transform();
  std::unique_ptr<OperationButton> skill = view->AddSecondarySkillButton(parent, std::make_shared<FireOperationData>(100));
  ASSERT_NE(skill, nullptr);
  EXPECT_EQ(skill->root()->transform()->parent()->parent(), parent);
  EXPECT_EQ(engine::RectTransform::Of(skill->root()->transform()->parent()->gameObject())->anchoredPosition(),
            offset);
  EXPECT_EQ(view->slots().size(), 11u) << "not kept among the slots";
  skill.reset();

  engine::PointerEventData click;
  TransformFinder::FindChildComponent<engine::Button>(parent, View::kProgressButtonName)->OnPointerClick(click);
  EXPECT_TRUE(Input().ReleaseRequest);
  battle.Context().SetStateValue(1);
  Step();
  EXPECT_FALSE(view->IsVisible());
  battle.Context().SetStateValue(0);
  ViewManager::GetInstance().Close<View>();  // before its assets' source goes
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

}  // namespace
}  // namespace kestrel::ui::testing
