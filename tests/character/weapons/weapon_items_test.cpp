// The item controllers beside the guns: the melee swing and its one hit test,
// the stowed item and the timed use, the primed throwable (the deployed
// object of the weapons), and the mounted and configured gun variants.

#include <gtest/gtest.h>

#include <stdexcept>

#include "WeaponWorld.h"
#include "battle/BattleContext.h"
#include "character/items/PrimedThrowableController.h"
#include "character/weapons/MeleeController.h"
#include "character/weapons/StowedItemController.h"
#include "character/weapons/WeaponVariants.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using Entry = testing::RecordingChannels::Entry;

// Runs the item controllers through their states frame by frame and checks the current state
// together with the messages sent. Adopt gives a new controller to the agent, sets it up and makes
// it the driven one; after that a test enters a state, sets flags or raises a battle event and
// lets Frame carry the state machine on. The melee tests also change things that outlive a test,
// namely the static hit query and a row of the shared equipment table. TearDown puts both back
// before the base fixture is taken down.
class WeaponItemsTest : public testing::WeaponWorld {
 protected:
  // The saved columns are written back only if MeleeItem ran in this test; otherwise phaseRow_ is
  // null and the table was not touched.
  void TearDown() override {
    MeleeAttackState::SetQuery({});
    if (phaseRow_) {
      phaseRow_->SetColumn13(phases_[0]);
      phaseRow_->SetColumn14(phases_[1]);
    }
    WeaponWorld::TearDown();
  }
  // Setup runs before the controller becomes the driven one, so a frame does not meet it half
  // built. The agent owns the object, and the returned reference is valid as long as the agent
  // keeps it. A second call in one test moves driven_ to the newer controller.
  template <class T>
  T& Adopt(Equipment& item) {
    auto* c = static_cast<T*>(agent_->AdoptController(std::make_unique<T>(*agent_, item)));
    c->Setup();
    driven_ = c;
    return *c;
  }
  /// A melee item of its own slot, its swing 0.2 s to the hit test and 0.3 s after.
  AltWeaponItem& MeleeItem() {
    kestrel::testing::LogCapture quiet;  // no melee row in the sample tables
    melee_ = std::make_unique<AltWeaponItem>(10010, c_.get());
    phaseRow_ = config::ConfigTables::GetEquipmentTable()->GetRow(melee_->GetEquipmentId());
    // The originals are saved before they are overwritten. Call this once per test, since a second
    // call would save 0.2 and 0.3 as the values to restore.
    phases_[0] = phaseRow_->GetColumn13();
    phases_[1] = phaseRow_->GetColumn14();
    phaseRow_->SetColumn13(0.2f);
    phaseRow_->SetColumn14(0.3f);
    return *melee_;
  }
  // The action code is the second element of a recorded message 193, after the message number; the
  // order of sending is kept.
  std::vector<int64_t> ActionCodes() const {
    std::vector<int64_t> codes;
    for (const Entry& e : Sent(193)) codes.push_back(std::get<1>(e));
    return codes;
  }

  std::unique_ptr<AltWeaponItem> melee_;
  config::EquipmentRow* phaseRow_ = nullptr;
  float phases_[2] = {0, 0};
};

// ---- melee ----

TEST_F(WeaponItemsTest, ASwingWhileTheHeldItemIsNoMeleeItemMissesWithoutAMeleeRequest) {
  MeleeController& m = Adopt<MeleeController>(MeleeItem());
  m.GetAttackState()->Enter();
  EXPECT_EQ(m.GetStateFlag(0), 0);
  // Passes the hit test at 0.2 s; the second frame brings the total to 0.55 s, past the end at 0.2
  // + 0.3 = 0.5 s. The knife was never selected, so the test counts as a miss and sends no melee
  // request.
  Frame(0.25f);
  Frame(0.3f);
  EXPECT_EQ(ActionCodes(), (std::vector<int64_t>{40, 42})) << "the swing, then the miss";
  EXPECT_TRUE(Sent(155).empty());
  EXPECT_EQ(m.GetStateMachine().GetCurrent(), m.GetFollowState()) << "the end of the swing";
}

TEST_F(WeaponItemsTest, LeavingTheSwingBeforeTheHitTestCancelsIt) {
  MeleeController& m = Adopt<MeleeController>(MeleeItem());
  m.GetAttackState()->Enter();
  // Still before the hit test at 0.2 s. The two later frames go well beyond it, so a test left
  // pending would show up as a third code.
  Frame(0.1f);
  m.GetStateSlotC()->Enter();
  Frame(0.3f);
  Frame(0.3f);
  EXPECT_EQ(ActionCodes().size(), 2u);  // the swing and the ready state's idle report
  EXPECT_EQ(ActionCodes()[0], 40);
  EXPECT_EQ(ActionCodes()[1], 0);
}

TEST_F(WeaponItemsTest, TheMeleeQueryDecidesTheHitAndAnUnknownResultRaises) {
  AltWeaponItem& knife = MeleeItem();
  // Adding and selecting the knife makes it the held item, without which TestHit would not get as
  // far as the query.
  ASSERT_TRUE(c_->AddItem(99, &knife));
  c_->SelectEquipmentById(99);
  MeleeController& m = Adopt<MeleeController>(knife);
  int result = 1;
  MeleeAttackState::SetQuery([&result](const Character&, engine::Vector3, engine::Quaternion, float) {
    MeleeAttackState::QueryResult r;
    r.result = result;
    r.point = {0, 1, 2};
    return r;
  });
  auto* attack = static_cast<MeleeAttackState*>(m.GetAttackState());
  EXPECT_TRUE(attack->TestHit());
  ASSERT_EQ(Sent(155).size(), 1u) << "the melee request, with the hit";
  result = 0;
  EXPECT_FALSE(attack->TestHit());
  EXPECT_EQ(Sent(155).size(), 2u) << "sent for a miss too";
  result = 3;
  EXPECT_THROW(attack->TestHit(), std::runtime_error);
  // The fixture owns the knife, so it is taken out of the character's items before it is
  // destroyed.
  c_->RemoveItem(99, &knife);
}

// ---- stowed item and timed use ----

class RecordingUse final : public TimedUseState {
 public:
  // Returns a plain field so that a test can change the duration between two uses of the same
  // state.
  float GetDuration() const override { return duration; }
  float duration = 1.0f;
  std::vector<float> completed;

 protected:
  void OnCompleted(float progress) override { completed.push_back(progress); }
};

TEST_F(WeaponItemsTest, TheStowedFlagFollowsTheHeldItemAndIsSentOnlyOnAChange) {
  Equipment* second = c_->GetLoadoutEquipment2();
  ASSERT_NE(second, nullptr);
  auto& s = *static_cast<StowedItemController*>(
      agent_->AdoptController(std::make_unique<StowedItemController>(*agent_, *second)));
  // Adoption alone already settles the flag and sends it once, because the second item is not the
  // one in hand. Selecting that item below flips the flag with no call on the controller.
  EXPECT_TRUE(s.IsStowed());
  EXPECT_EQ(Sent(531).size(), 1u);
  EXPECT_EQ(agent_->GetCarryMode(), 3);
  s.SetStowed(true);
  s.Refresh();
  EXPECT_EQ(Sent(531).size(), 1u) << "the same value sends nothing";
  c_->SelectEquipmentById(second->GetSlotId());
  EXPECT_FALSE(s.IsStowed());
  EXPECT_EQ(Sent(531).size(), 2u);
  EXPECT_EQ(agent_->GetCarryMode(), 2);
}

TEST_F(WeaponItemsTest, ATimedUseReportsProgressFromZeroToOneAndCompletesPastIt) {
  EquipmentController& held = Adopt<ConfiguredWeaponController>(*rifle_);
  auto* use = held.AddState<RecordingUse>(nullptr);
  Frame();
  use->Begin();
  EXPECT_TRUE(agent_->IsActionProgressShown());
  // Updated in the same frame as Begin, so no time has passed and the progress must be 0.
  use->OnUpdate();
  EXPECT_NEAR(agent_->GetActionProgress(), 0, 1e-6f);
  Frame(0.5f);
  EXPECT_NEAR(agent_->GetActionProgress(), 0.5f, 1e-4f);
  // Exactly 1.0 s gives progress 1 and does not complete yet; completion needs the time to be past
  // the duration, which the next 0.05 s brings, with a progress of about 1.05.
  Frame(0.5f);
  EXPECT_NEAR(agent_->GetActionProgress(), 1.0f, 1e-4f);
  EXPECT_TRUE(use->completed.empty());
  Frame(0.05f);
  ASSERT_EQ(use->completed.size(), 1u);
  EXPECT_GT(use->completed[0], 1);
  EXPECT_EQ(held.GetStateMachine().GetCurrent(), held.GetDefaultState());
  EXPECT_FALSE(agent_->IsActionProgressShown());
  EXPECT_EQ(agent_->GetLastSwitchMode(), 1) << "hands back to the slot item";

  // No duration: done in the first update with progress 1, never a NaN.
  use->duration = 0;
  use->Begin();
  Frame();
  ASSERT_EQ(use->completed.size(), 2u);
  EXPECT_FLOAT_EQ(use->completed[1], 1);
}

// ---- primed throwable ----

TEST_F(WeaponItemsTest, ThePrimedObjectIsWithdrawnOnDeactivationAndItsRemovalReturnsToTheSlotItem) {
  Equipment* second = c_->GetLoadoutEquipment2();
  kestrel::testing::LogCapture quiet;
  auto& p = Adopt<PrimedThrowableController>(*second);
  struct Case {
    int32_t f1, f2;
    bool ready;
  };
  // Ready means flag 1 is exactly 1 and flag 2 is 0. The last case shows that a flag 1 of 2 does
  // not count as set.
  for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}, Case{2, 0, false}}) {
    p.SetStateFlag(1, c.f1).SetStateFlag(2, c.f2);
    EXPECT_EQ(p.IsReady(), c.ready) << c.f1 << c.f2;
  }

  p.OnDeactivated();
  EXPECT_TRUE(Sent(185).empty()) << "nothing placed: only the base step";
  EXPECT_EQ(p.GetStateFlag(1), 0);

  const ecs::PackedId placed(0x0440000100010015ull), other(0x0440000100020015ull);
  // Puts the controller into a state other than its default, so that a wrong reaction to the
  // foreign id would be visible as a state change.
  p.GetStateSlotC()->Enter();
  p.SetPrimedObjectId(placed);
  p.OnPrimedObjectGone(other);
  EXPECT_EQ(p.GetPrimedObjectId(), placed);
  EXPECT_EQ(p.GetStateMachine().GetCurrent(), p.GetStateSlotC());
  // With an object placed, deactivation sends one withdrawal and clears the id, so a later
  // deactivation has nothing to withdraw again.
  p.OnDeactivated();
  EXPECT_EQ(Sent(185).size(), 1u);
  EXPECT_EQ(p.GetPrimedObjectId(), ecs::PackedId{});

  // The battle's despawns reach it: another object's changes nothing, the primed object's ends the hold.
  p.SetPrimedObjectId(placed);
  p.GetStateSlotC()->Enter();
  // Taken as a baseline because the agent's count runs on; the despawn must add exactly one
  // request.
  const int before = agent_->GetSwitchRequestCount();
  Context().ObjectDespawned.Raise(other);
  EXPECT_EQ(p.GetPrimedObjectId(), placed);
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before);
  Context().ObjectDespawned.Raise(placed);
  EXPECT_EQ(p.GetPrimedObjectId(), ecs::PackedId{});
  EXPECT_EQ(p.GetStateMachine().GetCurrent(), p.GetDefaultState());
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 1);

  // Released, it hears no more.
  p.Release();
  p.SetPrimedObjectId(placed);
  Context().ObjectDespawned.Raise(placed);
  EXPECT_EQ(p.GetPrimedObjectId(), placed);
}

TEST_F(WeaponItemsTest, AReleaseDuringThePreparationThrowsOnTheNextFrame) {
  kestrel::testing::LogCapture quiet;
  auto& p = Adopt<PrimedThrowableController>(*c_->GetLoadoutEquipment2());
  p.GetStateSlotC()->Enter();
  // The flags are only read by the state's update, so each one needs a frame to act: flag 1 leads
  // into the preparation, then flag 0 into the throw.
  p.SetStateFlag(1, 1);
  Frame();
  ASSERT_EQ(p.GetStateMachine().GetCurrent(), p.GetPrepareState());
  p.SetStateFlag(0, 1);
  Frame();
  EXPECT_EQ(p.GetStateMachine().GetCurrent(), p.GetThrowState());
}

// ---- gun variants ----

TEST_F(WeaponItemsTest, TheContinuousAimPullsOnTheThirdFireInputWhereThePlainAimReleases) {
  row_.SetColumn34(1);
  auto& mounted = Adopt<MountedWeaponController>(*rifle_);
  weapon_ = &mounted;
  ASSERT_NE(dynamic_cast<ContinuousAimState*>(mounted.GetAimState()), nullptr);
  Frame();
  mounted.GetAimState()->Enter();
  mounted.HandleInputPhase(0);
  // Phase 3 fires a round here, which takes the count to 29.
  mounted.HandleInputPhase(3);
  EXPECT_EQ(Ammo().First, 29);
  EXPECT_EQ(Sent(193).back(), (Entry{193, 0, 0, 0})) << "its entry reports action 0";

  auto& plain = Adopt<ConfiguredWeaponController>(*c_->GetLoadoutEquipment2());
  ASSERT_NE(plain.GetAimState(), nullptr);
  EXPECT_EQ(plain.GetCancelState(), plain.GetExtraStateB()) << "the quick action strikes";
}

TEST_F(WeaponItemsTest, FireDuringTheReloadThatReturnsToTheAimGoesToTheAim) {
  row_.SetReloadTime(0.5f);
  row_.SetColumn27(0.25f);
  row_.SetColumn33(1);
  auto& mounted = Adopt<MountedWeaponController>(*rifle_);
  weapon_ = &mounted;
  SetAmmo(10, 50);
  Frame();
  mounted.EnterReloadState();
  ASSERT_NE(dynamic_cast<AimReturnPhaseState0*>(Current()), nullptr);
  // No frame passes in between: the input itself breaks off the reload and goes to the aim.
  mounted.HandleInputPhase(1);
  EXPECT_EQ(Current(), mounted.GetAimState());

  mounted.EnterReloadState();
  // Outlasts the 0.5 s reload, so the follow-up phase is current; another 0.3 s ends that one too,
  // and the state after it is the aim.
  Frame(0.6f);
  ASSERT_NE(dynamic_cast<AimReturnPhaseState12*>(Current()), nullptr) << "after the reload";
  Frame(0.3f);
  EXPECT_EQ(Current(), mounted.GetAimState()) << "its end is the aim, not ready";
}

// A rate of zero gives no length to wait for, so the first frame has to finish the take-up and
// call the completion once.
TEST_F(WeaponItemsTest, AMountedTakeUpAtRateZeroCompletesAtOnce) {
  auto& mounted = Adopt<MountedWeaponController>(*rifle_);
  weapon_ = &mounted;
  auto* takeUp = dynamic_cast<MountedTakeUpState*>(mounted.GetPrimaryState());
  ASSERT_NE(takeUp, nullptr);
  int done = 0;
  takeUp->SetCompletion([&done] { ++done; });
  takeUp->Enter();
  Frame();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Current(), mounted.GetAimState());
}

}  // namespace
}  // namespace kestrel::character
