// Team 1's unit control view opened over a fixture battle with recording
// units and side object: the entry row and its re-centring, the driven unit's
// destruction, the skill and its cooldown, the layout row, the phase end, the
// input written each frame, and a driven unit the row does not know.
#include <gtest/gtest.h>

#include <algorithm>

#include "BattleHudFixture.h"
#include "UnitHudFixture.h"
#include "battle/session/InputState.h"
#include "support/LogCapture.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/SpectatePanelView.h"
#include "util/CooldownFill.h"

namespace kestrel::ui::testing {
namespace {

using View = UnitControlView;

// Puts the view over units and a side object that the tests change by hand. The side says which
// unit is driven, whether looking is allowed and whose name is shown; the view reads this on its
// frames, so a test changes a field, calls Step and then looks at the entries, the buttons or the
// input state.
class UnitControls : public BattleHudTest {
 protected:
  // The input state is shared by the whole process, so it is reset both before and after each
  // test. The side is handed to the context before any view opens.
  UnitControls() {
    RegisterBattleHudViews();
    battle::InputState::GetInstance().ResetAll();
    context().SetModePanels(&side, nullptr);
  }
  // The view closes first, while the side and the units it shows are still registered. Both are
  // fixture members and go after this body.
  ~UnitControls() override {
    ViewManager::GetInstance().CloseAll();
    context().SetModePanels(nullptr, nullptr);
    context().GetUnits().clear();
    battle::InputState::GetInstance().ResetAll();
  }
  // Replaces the whole unit list, then opens the view, which builds its row from that list.
  View* Open(std::vector<HudUnit*> list) {
    context().GetUnits().assign(list.begin(), list.end());
    return kestrel::testing::OpenViewById<View>(16, 0, std::any());
  }
  // The unit must have an entry in the row, since the result of FindEntry is used without a check.
  static float X(View* view, const HudUnit& u) { return view->FindEntry(u.id)->object()->transform()->localPosition().x; }
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  static battle::InputState& Input() { return battle::InputState::GetInstance(); }

  ViewManager& vm = ViewManager::GetInstance();
  HudSide side;
  // The ids 30, 10 and 20 are out of order so that sorting by id is visible. Unit a belongs to the
  // local player, b to player 2 and c to player 3.
  HudUnit a{30, kLocal}, b{10, 2}, c{20, 3};
};

// With n units present the first sits at -43 * (n - 1) / 2: -43 for three, -21.5 for two and 0 for
// one. Absent units are still in the list but take up no place.
TEST_F(UnitControls, PresentUnitsSitCentred43Apart) {
  struct Case {
    int present;
    std::vector<float> xs;
  };
  for (const Case& k : {Case{3, {-43, 0, 43}}, Case{2, {-21.5f, 21.5f}}, Case{1, {0}}}) {
    SCOPED_TRACE(k.present);
    HudUnit u1{1, 2}, u2{2, 2}, u3{3, 2};
    std::vector<HudUnit*> units{&u1, &u2, &u3};
    for (int i = k.present; i < 3; ++i) units[i]->present = false;
    side.current = u1.id;
    View* view = Open(units);
    ASSERT_NE(view, nullptr);
    Step();
    std::vector<float> xs;
    for (int i = 0; i < k.present; ++i) xs.push_back(X(view, *units[i]));
    EXPECT_EQ(xs, k.xs);
    // The units are locals of this loop pass, so the view has to close before they go out of
    // scope. The next case then opens a new one.
    vm.Close<View>();
  }
}

// A destroyed unit normally leaves the row. The driven one stays with a destroyed mark, raises the
// alert and takes the joystick and the buttons checked here off the screen.
TEST_F(UnitControls, ADestroyedUnitLeavesTheRowButTheDrivenOneStaysMarked) {
  side.current = a.id;
  View* view = Open({&a, &b, &c});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->entries().front()->unit(), &b) << "sorted by id";
  Step();
  EXPECT_EQ(view->currentEntry()->unit(), &a);
  EXPECT_EQ(view->currentEntry()->flags(), 1 + 4 + 16) << "present, the local player's, driven";
  // Unit b belongs to another player and is not driven: it has 8 where a has 4, and the 16 is
  // missing.
  EXPECT_EQ(view->FindEntry(b.id)->flags(), 1 + 8);

  c.destroyed = true;
  Step();
  // The entry can still be found by id after its removal, marked as removed, though entries() no
  // longer counts it.
  EXPECT_TRUE(view->FindEntry(c.id)->removed());
  EXPECT_EQ(view->entries().size(), 2u);
  Step();
  EXPECT_FLOAT_EQ(X(view, b), -21.5f) << "the row re-centres on the two left";
  EXPECT_FLOAT_EQ(X(view, a), 21.5f);

  a.destroyed = true;
  Step();
  EXPECT_FALSE(view->FindEntry(a.id)->removed());
  EXPECT_TRUE(Shown(view->FindEntry(a.id)->destroyedMark()));
  EXPECT_TRUE(view->alert()->activeSelf());
  EXPECT_TRUE(view->unitDestroyed());
  EXPECT_FALSE(view->button(View::kHoldAPath)->IsShown());
  EXPECT_FALSE(view->button(View::kSkillPath)->IsShown());
  EXPECT_FALSE(view->joystickShown().IsShown());
}

// The first press raises the skill request and starts the cooldown. During the cooldown a press
// leads to a notice through the context instead, and the skill request stays down.
TEST_F(UnitControls, TheSkillStartsOnceAndAPressWhileCoolingOnlyRaisesTheRequest) {
  side.current = a.id;
  View* view = Open({&a});
  std::vector<battle::BattleHintRequest> raised;
  battle::ContextEvent<battle::BattleHintRequest>::HandlerType h(
      [&raised](const battle::BattleHintRequest& r) { raised.push_back(r); });
  // The handler writes to a local vector, so it is removed again at the end of the test.
  context().NoticeRequested.Add(h);
  Step();
  HudButton* skill = view->button(View::kSkillPath);
  // The button is held over a frame and then let go, so the view sees it pressed during Step.
  PressButton(skill, true);
  Step();
  PressButton(skill, false);
  EXPECT_TRUE(Input().SkillRequest);
  EXPECT_TRUE(util::CooldownFill::IsRunning(skill->GetGameObject()));
  EXPECT_EQ(skill->GetState(), 3);
  EXPECT_TRUE(raised.empty());

  // Lowered by hand, so that a second start would be seen as the flag going up again.
  Input().SkillRequest = false;
  // The click and the held press that follows it together give a single notice.
  ClickButton(skill);
  PressButton(skill, true);
  Step();
  PressButton(skill, false);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].kind, 2);
  EXPECT_EQ(raised[0].code, 7);
  EXPECT_FLOAT_EQ(raised[0].duration, 1.5f);
  EXPECT_FALSE(Input().SkillRequest) << "nothing started while cooling";

  // The side's event stops the cooldown at once; no frame is needed.
  side.reset.Raise();
  EXPECT_FALSE(util::CooldownFill::IsRunning(skill->GetGameObject())) << "the side's reset stops it";
  context().NoticeRequested.Remove(h);
}

// With no layout id set the skill button shows. Row 5 then decides for each button by its column,
// and going to an id without a row keeps what the last row decided.
TEST_F(UnitControls, TheLayoutRowDecidesWhichButtonsExist) {
  side.current = a.id;
  View* view = Open({&a});
  Step();
  EXPECT_TRUE(view->button(View::kSkillPath)->IsShown());
  battle::ActiveBattle::GetSession()->SetLayoutId(5);
  Step();
  EXPECT_FALSE(view->button(View::kSkillPath)->IsShown()) << "column 3 is 0: hidden though the unit allows it";
  EXPECT_FALSE(view->button(View::kHoldAPath)->IsShown()) << "2 counts as off";
  EXPECT_TRUE(view->button(View::kSideAPath)->IsShown());
  EXPECT_FALSE(Shown(view->areaNameText()->transform()));

  kestrel::testing::LogCapture log;
  battle::ActiveBattle::GetSession()->SetLayoutId(99);
  Step();
  Step();
  EXPECT_EQ(log.Count("no layout row 99"), 1u) << "once per change of the id";
  EXPECT_TRUE(view->button(View::kSideAPath)->IsShown()) << "availability stays";
  battle::ActiveBattle::GetSession()->SetLayoutId(std::nullopt);
}

// A unit counts as live only if it is present and not destroyed. Unit b is made absent and a
// destroyed, so each of the two ways is covered and none is left.
TEST_F(UnitControls, PhaseOneWithNoLiveUnitStopsTheSkillAndOpensTheSpectatePanelOnce) {
  side.current = a.id;
  View* view = Open({&a, &b});
  context().SetOptionalInt(1);
  // Counts the prefabs the stage was asked for whose name ends in the spectate panel's, so the
  // request is seen whether or not a panel comes up.
  auto opens = [this] {
    return std::count_if(stage.asked.begin(), stage.asked.end(),
                         [](const std::string& p) { return p.ends_with(SpectatePanelView::kPrefabName); });
  };
  Step();
  EXPECT_EQ(opens(), 0) << "live units keep it closed";
  // Started by hand so that there is a running cooldown for the phase end to stop.
  util::CooldownFill::Play(view->button(View::kSkillPath)->GetGameObject(), false, true, false, 10);
  b.present = false;
  a.destroyed = true;
  Step();
  EXPECT_FALSE(util::CooldownFill::IsRunning(view->button(View::kSkillPath)->GetGameObject()));
  EXPECT_EQ(opens(), 1) << "one request to open the spectate panel";
  EXPECT_FALSE(view->alert()->activeSelf()) << "the reset hides the alert";
  context().SetOptionalInt(std::nullopt);
}

// The pad goes down at (1500, 500) and moves to (1512, 495), so the delta is (12, -5). The touch
// position stays at the press point and does not follow the drag.
TEST_F(UnitControls, EachFrameWritesTheStickAndTheLookPadIntoTheInputState) {
  side.current = a.id;
  View* view = Open({&a});
  Step();
  EXPECT_FALSE(Input().TouchPosition.has_value()) << "no touch, no press point";
  engine::PointerEventData pad;
  pad.pointerId = 2;
  pad.position = {1500, 500};
  view->lookPad()->OnPointerDown(pad);
  Step();
  pad.position = {1512, 495};
  view->lookPad()->OnDrag(pad);
  // Read just before the frame, so the difference shows that one Step adds one sample.
  const int samples = Input().touchSamples();
  Step();
  EXPECT_EQ(Input().TouchDelta, engine::Vector2(12, -5));
  ASSERT_TRUE(Input().TouchPosition.has_value());
  EXPECT_EQ(*Input().TouchPosition, engine::Vector2(1500, 500));
  EXPECT_TRUE(Input().DragStarted) << "the first move is the tap pulse";
  EXPECT_EQ(Input().touchSamples(), samples + 1);

  // The delta is cleared first. The drag that follows moves 18 to the right, which would show in
  // the input state if looking were still allowed.
  side.look = false;
  Input().TouchDelta = {};
  pad.position = {1530, 495};
  view->lookPad()->OnDrag(pad);
  Step();
  EXPECT_EQ(Input().TouchDelta, engine::Vector2()) << "the look is the side's to allow";
}

// The owner text comes from the driven unit's owner, here player 2 through unit b, while the other
// name comes from the side's own field, player 3.
TEST_F(UnitControls, NamesFollowTheDrivenUnitAndAnUnknownOneIsLoggedOnce) {
  AddPlayer(2, 1, "Bea");
  AddPlayer(3, 1, "Cid");
  side.current = b.id;
  side.named = 3;
  View* view = Open({&a, &b, &c});
  Step();
  EXPECT_EQ(view->ownerText()->text(), battle::BattleSession::GetCharacterDisplayName(2));
  EXPECT_EQ(view->namedPlayerText()->text(), battle::BattleSession::GetCharacterDisplayName(3));

  kestrel::testing::LogCapture log;
  // No unit has the id 77. Two frames with it give one log line, and the owner text keeps the name
  // from the last known unit.
  side.current = ecs::PackedId::FromInt64(77);
  Step();
  Step();
  EXPECT_EQ(log.Count("has no entry"), 1u);
  EXPECT_EQ(view->ownerText()->text(), battle::BattleSession::GetCharacterDisplayName(2)) << "kept";
}

TEST_F(UnitControls, WhileUpTheViewIsTheDevicePanelAndKeepsWhatTheDevicePublished) {
  View* view = Open({&a});
  character::DevicePanelModel* model = character::DevicePanel::GetModel();
  ASSERT_NE(model, nullptr) << "a driven device finds the panel while the view is up";
  int fired = 0;
  // The fields of a state are optional, and Set merges those that are filled in. The second state
  // fills in the icon alone, so the text id and its arguments from the first remain.
  character::DevicePanelState status;
  status.statusTextId = 7;
  status.statusArgs = {"2"};
  status.hasTarget = true;
  status.fireCallback = [&fired] { ++fired; };
  model->Set(status);
  character::DevicePanelState icon;
  icon.weaponIconId = 40;
  model->Set(icon);
  EXPECT_EQ(view->devicePanel().statusTextId, 7) << "a publish naming only the icon keeps the status";
  EXPECT_EQ(view->devicePanel().statusArgs, std::vector<std::string>{"2"});
  EXPECT_EQ(view->devicePanel().weaponIconId, 40);
  // FireDevice calls the published callback directly, so the count rises without a frame.
  view->FireDevice();
  EXPECT_EQ(fired, 1);
  character::DevicePanelState reset;
  reset.resetFlag = true;
  model->Set(reset);
  EXPECT_FALSE(view->devicePanel().statusTextId.has_value());
  view->FireDevice();
  EXPECT_EQ(fired, 1) << "a reset drops the fire";
  // Closed inside the test so that the model can be checked afterwards; with the view gone there
  // is no panel for a device to publish to.
  vm.CloseAll();
  EXPECT_EQ(character::DevicePanel::GetModel(), nullptr) << "the model goes with the view";
}

}  // namespace
}  // namespace kestrel::ui::testing
