// A rifle's action states: the timed reloads and chambering with their
// reported phases, the ready and aim states' input, the aim-out transition on
// the battle clock, and the gun strike.

#include <gtest/gtest.h>

#include "WeaponWorld.h"
#include "character/core/CharacterCommander.h"
#include "character/items/MeleeSweep.h"
#include "character/queries/AimPoints.h"
#include "engine/physics/Collider.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using Slot = WeaponController::Slot;
using Entry = testing::RecordingChannels::Entry;

// The rifle's times are short round numbers, so one frame step lands clearly before or past each
// end: 0.3 s is inside the 0.5 s reload, two such steps are beyond it, and 0.25 s covers one 0.2 s
// round insert. The base Shape runs first, so the values set here win.
class WeaponStatesTest : public testing::WeaponWorld {
 protected:
  void Shape(config::WeaponRow& row) override {
    WeaponWorld::Shape(row);
    row.SetReloadTime(0.5f);       // magazine reload
    row.SetRoundInsertTime(0.2f);  // one round
    row.SetColumn27(0.25f);
    row.SetColumn25(0.25f);
    row.SetChamberTime(0.25f);
    row.SetColumn33(1);
    row.SetColumn34(1);  // the gun aims
  }
  // The probe is static and outlives the fixture. Without this reset, a lambda set by one test
  // would decide the strikes of the next one, including the test that relies on the owner's own
  // aim probe.
  void TearDown() override {
    WeaponStrikeState::SetProbe({});
    WeaponWorld::TearDown();
  }
  // Builds the whole 411 record to compare with. In the tests below phase 1 is sent on entering, 4
  // on completion and 2 on leaving early; kind 0 is the magazine reload, 3 the round insert and 12
  // the closing state.
  Entry Action(int32_t kind, int32_t phase) const { return {411, kind, phase, rifle_->GetSlotId()}; }
  std::vector<Entry> Actions() const { return Sent(411); }
};

// The magazine takes 30, so ten rounds are missing but only five are spare: 20 + 5 gives 25 and 0.
// Nothing moves at 0.3 s; the rounds arrive in the frame that passes 0.5 s, together with phase 4
// and the return to ready.
TEST_F(WeaponStatesTest, AMagazineReloadLoadsWhatTheSpareHoldsAndReportsItsPhases) {
  WeaponController& w = MakeWeapon();
  SetAmmo(20, 5);
  Frame();
  w.EnterReloadState();
  ASSERT_EQ(Current(), w.GetSlot(Slot::k11));
  EXPECT_EQ(Sent(193).back(), (Entry{193, 1, 50, 100})) << "action 1 with (column 26, column 33)";
  EXPECT_EQ(Actions().back(), Action(0, 1));
  Frame(0.3f);
  EXPECT_EQ(Ammo(), (battle::AmmoRecord{20, 5, false}));
  Frame(0.3f);
  EXPECT_EQ(Ammo(), (battle::AmmoRecord{25, 0, false})) << "only the five spare rounds";
  EXPECT_EQ(Current(), w.GetReadyState());
  EXPECT_EQ(Actions().back(), Action(0, 4));
}

TEST_F(WeaponStatesTest, LeavingExactlyAtTheEndReportsCompletionAndBeforeItAnInterruption) {
  WeaponController& w = MakeWeapon();
  SetAmmo(20, 50);
  Frame(0.5f);
  w.GetSlot(Slot::k11)->Enter();
  // Tick moves the clock but does not run the state's own ending, so the reload is still current
  // at exactly its end time. A Frame here would finish the reload and leave nothing for the
  // explicit exit to report.
  Tick(0.5f);
  ASSERT_FLOAT_EQ(engine::Time::time(), static_cast<TimedWeaponState*>(Current())->GetEndTime());
  w.GetReadyState()->Enter();
  // The phase is chosen on exit by comparing the clock with the end time, and equality counts as
  // complete. The second reload is left after 0.25 of 0.5 s and therefore reports 2.
  EXPECT_EQ(Actions().back(), Action(0, 4));
  w.GetSlot(Slot::k11)->Enter();
  Tick(0.25f);
  w.GetReadyState()->Enter();
  EXPECT_EQ(Actions().back(), Action(0, 2));
  // The count is still 20 after both exits, so reporting phase 4 on exit does not itself load
  // rounds; the state's update does that, as the magazine test shows.
  EXPECT_EQ(Ammo().First, 20) << "an interrupted reload loads nothing";
}

TEST_F(WeaponStatesTest, RoundByRoundLoadingRunsACyclePerMissingRoundAndReportsEachOne) {
  WeaponController& w = MakeWeapon();
  SetAmmo(27, 10);
  Frame();
  w.GetSlot(Slot::k10)->Enter();
  // Each 0.25 s frame outlasts the 0.2 s insert time, so each completes one cycle: 27, 28, 29, 30.
  // The spare rounds drop from 10 to 7 in step.
  for (int i = 0; i < 3; ++i) Frame(0.25f);
  EXPECT_EQ(Ammo(), (battle::AmmoRecord{30, 7, false}));
  EXPECT_EQ(Current(), w.GetSlot(Slot::k12)) << "full: the closing state";
  // Each cycle sends its own start and completion. Once the magazine is full no fourth start is
  // sent, but leaving the state still sends phase 2, after the last completion and before the
  // closing state's start. A listener must not take that 2 to mean that a round was lost.
  const std::vector<Entry> expected = {Action(3, 1), Action(3, 4), Action(3, 1), Action(3, 4), Action(3, 1),
                                       Action(3, 4), Action(3, 2), Action(12, 1)};
  EXPECT_EQ(Actions(), expected);

  // Drops the first run's records, so the last entry checked below can only come from the second
  // run.
  channels_.sent.clear();
  SetAmmo(27, 10);
  w.GetSlot(Slot::k10)->Enter();
  Frame(0.25f);
  Frame(0.1f);  // inside the second cycle
  w.GetReadyState()->Enter();
  EXPECT_EQ(Ammo().First, 28) << "one round loaded";
  EXPECT_EQ(Actions().back(), Action(3, 2));
}

TEST_F(WeaponStatesTest, ReloadModeOneStartsRoundByRoundAndAnUnknownModeIsLoggedOnceAndIgnored) {
  WeaponController& w = MakeWeapon();
  SetAmmo(28, 10);
  Frame();
  // The row is changed after the weapon was made, and the next reload already follows it, so the
  // kind is read on every reload and not kept from creation.
  row_.SetReloadKind(1);
  w.EnterReloadState();
  EXPECT_EQ(Current(), w.GetSlot(Slot::k9));
  // This single frame both loads one round, 28 to 29, and moves on from k9 to k10, so the opening
  // state contributes a round of its own before the repeating state has run a cycle.
  Frame(0.6f);
  EXPECT_EQ(Ammo().First, 29);
  EXPECT_EQ(Current(), w.GetSlot(Slot::k10));

  // Starting from ready makes the ignored request visible: a reload that did begin would change
  // the current state.
  w.GetReadyState()->Enter();
  kestrel::testing::LogCapture log;
  row_.SetReloadKind(3);
  w.EnterReloadState();
  // The second call takes the other entry point with the same bad kind, and the count stays at 1,
  // so both share one report per weapon rather than logging at every attempt.
  w.EnterReloadOrRefill();
  EXPECT_EQ(Current(), w.GetReadyState());
  EXPECT_EQ(log.Count("reload mode"), 1u);
}

TEST_F(WeaponStatesTest, TheChamberingStatesKeepTheAimWeightTheOthersFadeItOut) {
  WeaponController& w = MakeWeapon();
  SetAmmo(20, 50);
  Frame();
  // Full aim weight is the starting point for both halves. Chambering must leave it at 1, while
  // the reload entered next gives the aim up.
  c_->SetWeight(1);
  w.EnterChamberState();
  Frame(0.1f);
  EXPECT_FLOAT_EQ(c_->GetWeight(), 1);
  EXPECT_FALSE(static_cast<TimedWeaponState*>(Current())->ReleasesAim());
  w.GetSlot(Slot::k11)->Enter();
  Frame(0.1f);
  // The commander applies the blends, so its update has to run before the faded weight can be
  // read.
  agent_->GetCommander()->UpdateBlends();
  EXPECT_FLOAT_EQ(c_->GetWeight(), 0);
}

TEST_F(WeaponStatesTest, AnEmptyMagazineReloadsByItselfFromTheReadyState) {
  WeaponController& w = MakeWeapon();
  // No rounds loaded but ten spare: the ready state's first update starts the reload without any
  // input.
  SetAmmo(0, 10);
  Frame();
  EXPECT_EQ(Current(), w.GetSlot(Slot::k11));
  // A chamber-fed gun with its chamber empty and rounds loaded chambers instead.
  row_.SetChamberRound(1);
  SetAmmo(5, 10, false);
  // The automatic choice is made from the ready state, so the weapon has to return there after the
  // reload before the new ammo record can lead to chambering.
  w.GetReadyState()->Enter();
  Frame();
  EXPECT_EQ(Current(), w.GetSlot(Slot::kChamber));
  Frame(0.3f);
  // The chambered round comes out of the magazine and not from the spares: 5 loaded becomes 4, the
  // 10 stay, and the flag turns true. The 0.3 s frame is past the 0.25 s chamber time.
  EXPECT_EQ(Ammo(), (battle::AmmoRecord{4, 10, true}));
  EXPECT_EQ(Current(), w.GetSlot(Slot::kChamberEnd));
}

TEST_F(WeaponStatesTest, InTheReadyStateHeldFireReleasesTheTriggerThenAims) {
  WeaponController& w = MakeWeapon(true);
  Frame();
  w.HandleInputPhase(0);  // arms the selector
  // Fire pressed after the selector was armed picks the semi mode. The later phase 2 has to hand
  // control back to the selector before the aim state takes over, or the trigger would stay held
  // through the aim.
  w.HandleInputPhase(1);
  ASSERT_EQ(w.GetCurrentTriggerMode(), &w.GetSemiMode());
  Frame(0.15f);
  w.HandleInputPhase(2);
  EXPECT_EQ(w.GetCurrentTriggerMode(), &w.GetSelectorMode());
  EXPECT_EQ(Current(), w.GetAimState());
  EXPECT_EQ(Sent(63).size(), 1u) << "the aim request";

  // Without an aim state it only releases.
  row_.SetColumn34(0);
  w.GetReadyState()->Enter();
  w.HandleInputPhase(2);
  EXPECT_EQ(Current(), w.GetReadyState());
}

TEST_F(WeaponStatesTest, TheAimStaysWhileTheInputWantsItAndLeavesOnTheCancellingPhaseOrTheQuietWalk) {
  WeaponController& w = MakeWeapon(true);
  SetAmmo(20, 20, true);
  Frame();
  struct Case {
    const char* what;
    int32_t phase;
    bool toggle, quietWalk, stays;
  };
  // The aim survives on either of two grounds, the held phase 2 or the toggle. Phase 3 and the
  // quiet walk each override the toggle, and with neither ground the next frame leaves.
  for (const Case& c : {Case{"the held aim phase", 2, false, false, true},
                        Case{"the toggle", 0, true, false, true},
                        Case{"no phase, no toggle", 0, false, false, false},
                        Case{"the toggle with the cancelling phase", 3, true, false, false},
                        Case{"the toggle in the quiet walk", 0, true, true, false}}) {
    agent_->SetModeToggle(c.toggle);
    agent_->SetQuietWalkLatch(c.quietWalk);
    // The flag is set to the opposite of the expected result, so a state that read it would fail
    // every case instead of passing by chance.
    agent_->SetAiming(!c.stays);  // the button's flag is not what the states read
    w.GetAimState()->Enter();
    agent_->SetInputPhase(c.phase);
    Frame();
    EXPECT_EQ(Current() == w.GetAimState(), c.stays) << c.what;
  }
  // With the toggle off, phase 2 is the only ground left for the entry checked below.
  agent_->SetModeToggle(false);
  agent_->SetQuietWalkLatch(false);
  agent_->SetAiming(false);

  // The ready state enters the aim on the held aim phase alone.
  w.GetReadyState()->Enter();
  agent_->SetInputPhase(2);
  Frame();
  EXPECT_EQ(Current(), w.GetAimState());
}

TEST_F(WeaponStatesTest, TheAimOutTransitionEndsAtOnceWithoutWeightAndInTheReloadAfterEvent4) {
  WeaponController& w = MakeWeapon(true);
  Frame();
  w.GetAimState()->Enter();
  c_->SetWeight(0);
  w.HandleInputPhase(6);
  ASSERT_EQ(Current(), w.GetTransitionState());
  Frame();
  EXPECT_EQ(Current(), w.GetReadyState()) << "duration 0: done at the next timer update";

  config::EquipmentRow* row = config::ConfigTables::GetEquipmentTable()->GetRow(rifle_->GetEquipmentId());
  ASSERT_NE(row, nullptr);
  // The row belongs to the shared equipment table, so the old value is kept and put back at the
  // end; otherwise the 0.4 s would carry over into whatever reads that row next.
  const float before = row->GetColumn20();
  row->SetColumn20(0.4f);  // the aim-out time
  // Room in the magazine and spare rounds are both needed, or the reload asked for during the
  // transition would have nothing to load.
  SetAmmo(10, 20);
  w.GetAimState()->Enter();
  c_->SetWeight(1);
  w.HandleInputPhase(6);
  ASSERT_EQ(Current(), w.GetTransitionState());
  // Event 4 is remembered, not obeyed at once: at 0.2 s the transition is still current, and only
  // at 0.45 s, past the 0.4 s end, does it lead to the reload.
  w.HandleInputPhase(4);
  Frame(0.2f);
  EXPECT_EQ(Current(), w.GetTransitionState());
  Frame(0.25f);
  EXPECT_EQ(Current(), w.GetSlot(Slot::k11)) << "the reload instead of ready";
  row->SetColumn20(before);
}

TEST_F(WeaponStatesTest, AStrikeAsksTheOwnersAimProbeWithinTheStrikeRowsReach) {
  const config::WeaponRow* row = MeleeSweep::GetWeaponRow();
  ASSERT_NE(row, nullptr) << "the sample tables carry the strike row";
  ASSERT_GT(row->GetColumn11(), 0);
  WeaponController& w = MakeWeapon();
  auto* strike = w.AddState<WeaponStrikeState>(nullptr);
  Frame();
  strike->Enter();
  EXPECT_EQ(strike->GetStrikeMode(), 1) << "nothing in reach";

  // An aim target straight ahead, half the reach away, with its point at its centre.
  const Character& c = *agent_->GetCharacterRef();
  // Placing the box along the aim direction from the view point at half the reach keeps it inside
  // the probe's range whatever reach the sample row holds.
  const engine::Vector3 at = c.GetViewPoint() + c.GetAimDirection() * (row->GetColumn11() * 0.5f);
  auto target = engine::GameObject::Create("Target");
  target->transform()->SetPosition(at);
  auto box = target->AddComponent<engine::BoxCollider>();
  box->SetSize({0.5f, 0.5f, 0.5f});
  auto set = std::make_shared<AimPointSet>();
  target->AddComponent<AimTarget>()->set = set;
  set->Register(box, target->transform());
  // The strike mode is decided on entering, so the state has to be left and entered again for the
  // new target to count.
  w.GetReadyState()->Enter();
  strike->Enter();
  EXPECT_EQ(strike->GetStrikeMode(), 2);
  engine::Object::DestroyImmediate(target.get());
}

TEST_F(WeaponStatesTest, AStrikeOnATargetCannotRepeatBeforeASecondAfterItsEnd) {
  WeaponController& w = MakeWeapon();
  auto* strike = w.AddState<WeaponStrikeState>(nullptr);
  const auto& times = settings::BattleSettings::GetInstance().MeleeSettings;
  Frame();
  WeaponStrikeState::SetProbe([](const WeaponStrikeState&) { return true; });
  strike->Enter();
  EXPECT_EQ(strike->GetStrikeMode(), 2);
  EXPECT_EQ(std::get<0>(Sent(23).back()), 23u);
  const float end = strike->GetEndTime();
  EXPECT_NEAR(end - engine::Time::time(), times.KnifeAttackTime, 1e-4f);
  // A non-zero correction is needed for the reset by the hit to be visible.
  agent_->SetAimCorrection({2, 1});
  Frame(0.2f);
  EXPECT_EQ(strike->GetHitTests(), 1) << "one hit test";
  EXPECT_EQ(agent_->GetAimCorrection(), engine::Vector2()) << "the hit spends the aim correction";
  Frame(0.05f);
  EXPECT_EQ(strike->GetHitTests(), 1);
  // Ticking leaves the strike current past its end, so the input still reaches it. Half a second
  // after the end is refused; the further 0.6 s makes 1.1 s, beyond the one second wait, and the
  // end time moves.
  Tick(end + 0.5f - engine::Time::time());
  strike->HandleInput(7, {});
  EXPECT_EQ(strike->GetEndTime(), end) << "too early";
  Tick(0.6f);
  strike->HandleInput(7, {});
  EXPECT_GT(strike->GetEndTime(), end);

  // Without a target the next strike may follow after the restrike delay.
  WeaponStrikeState::SetProbe([](const WeaponStrikeState&) { return false; });
  w.GetReadyState()->Enter();
  strike->Enter();
  Frame();
  EXPECT_EQ(strike->GetStrikeMode(), 1);
  const float first = strike->GetEndTime();
  // With no target the wait is KnifeInterruptTime from the strike's start, not a second after its
  // end, so this input is accepted much sooner than the one above.
  Tick(times.KnifeInterruptTime + 0.01f);
  strike->HandleInput(7, {});
  EXPECT_GT(strike->GetEndTime(), first);
  Tick(times.ButtAttackTime + 0.1f);
  Frame();
  EXPECT_EQ(Current(), w.GetReadyState()) << "ready at the end";
}

TEST_F(WeaponStatesTest, ASwitchAskedForAtTheChamberingEndGoesToThePrimaryState) {
  WeaponController& w = MakeWeapon();
  auto* equip = w.AddState<EquipState>(nullptr);
  Frame();
  w.GetSlot(Slot::kChamberEnd)->Enter();
  ASSERT_NE(dynamic_cast<WeaponPhaseState11*>(Current()), nullptr);
  w.RequestSwitch([] {}, 1);
  EXPECT_EQ(Current(), w.GetSlot(Slot::kChamberEnd)) << "no primary state: the request is dropped";

  w.SetPrimaryState(equip);
  // The earlier request was dropped rather than queued, so it has to be made again once a primary
  // state exists.
  w.RequestSwitch([] {}, 1);
  EXPECT_EQ(Current(), equip);
  EXPECT_FALSE(equip->IsQuick());
}

// The item a pending switch waits for; it may ask for the hands to be lowered first.
class NextItemController : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
  bool WantsLoweredHands() const override { return lowered; }
  bool lowered = false;
};

TEST_F(WeaponStatesTest, APendingSwitchTakesTheAimToTheLoweredHandsStateWhenItsItemAsksForIt) {
  WeaponController& w = MakeWeapon(true);
  auto* lowered = w.AddState<PlainActionState>(nullptr);
  NextItemController next(*agent_, *rifle_);
  SetAmmo(20, 20, true);
  Frame();
  // The toggle holds the aim by itself, so any departure in the cases below is due to the pending
  // switch.
  agent_->SetModeToggle(true);
  w.GetAimState()->Enter();
  Frame();
  ASSERT_EQ(Current(), w.GetAimState()) << "no pending switch: the aim stays";

  struct Case {
    bool asks;
    ActionState* loweredState;
    ActionState* expected;
  };
  // The lowered state is used only when the item asks for it and the state exists. If it asks and
  // there is none, the aim falls back to ready and logs that.
  for (const Case& c : {Case{false, lowered, w.GetReadyState()}, Case{true, lowered, lowered},
                        Case{true, nullptr, w.GetReadyState()}}) {
    next.lowered = c.asks;
    w.SetLoweredHandsState(c.loweredState);
    agent_->SetPendingSwitch(LocalCharacterAgent::ControllerPair{&next, nullptr, nullptr});
    kestrel::testing::LogCapture log;
    w.GetAimState()->Enter();
    // Entering the aim does not act on the pending switch; the following frame's update does.
    ASSERT_EQ(Current(), w.GetAimState());
    Frame();
    EXPECT_EQ(Current(), c.expected) << "asks " << c.asks << ", state " << (c.loweredState != nullptr);
    EXPECT_EQ(log.Contains("lowered hands"), c.asks && !c.loweredState);
    // The agent holds a pointer to the local item, so it is cleared before that item goes out of
    // scope.
    agent_->SetPendingSwitch(std::nullopt);
  }
}

TEST_F(WeaponStatesTest, TheTransitionCanHandItsTargetAndEndTimeToTheSwitchState) {
  WeaponController& w = MakeWeapon(true);
  auto* target = w.AddState<PlainActionState>(nullptr);
  SetAmmo(20, 20, true);
  Frame();
  agent_->SetModeToggle(true);
  w.GetAimState()->Enter();
  Frame();
  // Weight 0 gives the transition a duration of 0, so one frame is enough to reach the switch
  // state.
  c_->SetWeight(0);
  w.GetTransitionState()->EnterThroughSwitch(target);
  ASSERT_EQ(Current(), w.GetTransitionState());
  Frame();
  auto* switchState = dynamic_cast<SwitchItemState*>(w.GetStateA());
  ASSERT_NE(switchState, nullptr);
  EXPECT_EQ(Current(), switchState) << "weight 0: the transition's end goes through the switch state at once";
  EXPECT_EQ(switchState->GetTarget(), target);
  // The switch may take more than one frame; the bound of three keeps a stuck switch from looping
  // forever and lets the check below report it.
  for (int i = 0; i < 3 && Current() == switchState; ++i) Frame();
  EXPECT_EQ(Current(), target) << "the switch ends in the transition's target, not ready";
  EXPECT_EQ(switchState->GetTarget(), nullptr) << "left: the target is forgotten";
}

}  // namespace
}  // namespace kestrel::character
