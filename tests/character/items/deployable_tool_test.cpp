// The placed-tool base: the draw, aim, place and cancel table, the place and
// recall timelines, the placed object's creation and the overlap collection.

#include <gtest/gtest.h>

#include "DeployableToolWorld.h"
#include "battle/commands/CommandCenter.h"
#include "battle/systems/BattleHints.h"
#include "character/CharacterTimers.h"
#include "character/items/DeployableToolController.h"
#include "character/operations/TimedOperation.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace kestrel::character {
namespace {

/// A tool whose placement the test decides: 1 s to place (stance back at 0.3 s, object at 0.8 of it),
/// 2 s to recall with the request at half of it.
class Tool final : public DeployableToolController {
 public:
  using DeployableToolController::DeployableToolController;
  // Ends up as the kind in the placed object's packed id; the recall tests build their targets
  // with the same 40.
  int32_t ObjectKind() const override { return 40; }
  // Counts the refreshes and moves nothing, so the preview pose stays what a test writes into it.
  void UpdatePlacement() override { ++refreshed; }
  bool IsPlacementValid() override { return valid; }
  bool CanKeepPlacing() override { return keep; }
  // Duration and factor: 0.5 x 2 gives the 1 s of placing. The action message carries them in
  // hundredths, as 50 and 200.
  engine::Vector2 PlaceActionTiming() const override { return {0.5f, 2.0f}; }
  // 2 x 1 gives the 2 s of recalling, sent as 200 and 100.
  engine::Vector2 RecallActionTiming() const override { return {2.0f, 1.0f}; }
  float PlaceStanceMark() const override { return 0.3f; }
  float PlaceObjectMark() const override { return 0.8f; }
  // Keeps the duration of each restore, so a test can check when it came and how long it was
  // given.
  void RestoreStance(float duration) override { restores.push_back(duration); }
  bool valid = false, keep = true;
  int refreshed = 0;
  std::vector<float> restores;
};

class DeployableTools : public testing::DeployableToolWorld {
 protected:
  void SetUp() override {
    DeployableToolWorld::SetUp();
    // The row is changed in place, so its kind is kept here for TearDown to put back.
    savedKind_ = row_->GetLoadoutKind();
    row_->SetLoadoutKind(0);  // a loadout stand-in takes no timed switch
  }
  void TearDown() override {
    row_->SetLoadoutKind(savedKind_);
    if (displaced_) {
      c_->RemoveItem(item_->GetSlotId(), item_.get());
      c_->AddItem(item_->GetSlotId(), displaced_);
    }
    DeployableToolWorld::TearDown();
  }
  // Each call adopts a new Tool, so a loop that calls it per case starts with fresh flags and
  // counters.
  Tool& MakeTool() {
    Tool& t = Adopt<Tool>(*item_);
    // The tool in the hands in place of the loadout item of its slot, as the hand switches read it.
    const uint16_t slot = item_->GetSlotId();
    displaced_ = c_->GetItem(slot);
    c_->RemoveItem(slot, displaced_);
    c_->AddItem(slot, item_.get());
    // Selection goes by slot id, so the tool has to be in the slot before this call.
    c_->SelectEquipmentById(slot);
    agent_->SetHeldController(&t);
    return t;
  }
  /// Brings the tool into the place state through place start.
  void IntoPlace(Tool& t) {
    t.GetPlaceStartState()->Enter();
    RunWhileIn(t, t.GetPlaceStartState());
    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    ASSERT_EQ(Current(t), t.GetPlaceState());
  }

  int32_t savedKind_ = 0;
  Equipment* displaced_ = nullptr;
};

TEST_F(DeployableTools, TheDrawEndsInPlacingOrAimingByTheUseAndThePlacement) {
  struct Case {
    bool use, valid;
    const char* expected;
  };
  // Place start needs both the use and a valid placement; either one alone ends in aiming.
  for (const Case& c : {Case{true, true, "place start"}, Case{true, false, "aim"}, Case{false, true, "aim"}}) {
    SCOPED_TRACE(c.expected);
    Tool& t = MakeTool();
    t.valid = c.valid;
    // Flag 0 is the use request. It is set before the draw begins, so it stands for the whole
    // draw.
    t.SetStateFlag(0, c.use ? 1 : 0);
    t.GetPrimaryState()->Enter();
    // Read after Enter, so a refresh made by entering alone would not satisfy the check below.
    const int before = t.refreshed;
    RunWhileIn(t, t.GetPrimaryState());
    EXPECT_GT(t.refreshed, before) << "the placement is refreshed while drawing";
    // The aim state sits in slot C. The std::string makes this compare the text and not two char
    // pointers.
    EXPECT_EQ(Current(t), std::string(c.expected) == "aim" ? t.GetStateSlotC() : t.GetPlaceStartState());
  }
}

TEST_F(DeployableTools, AimingCancelsOnUseOrEndWithAnInvalidPlacementAndPlacesOnUseWithAValidOne) {
  Tool& t = MakeTool();
  // The total is static and keeps what earlier tests added, so the checks count from its value
  // here.
  const int cancels = DeployableToolController::TotalCancels();
  t.GetStateSlotC()->Enter();
  Step();
  EXPECT_EQ(Current(t), t.GetStateSlotC()) << "nothing asked";
  t.SetStateFlag(0, 1);
  Step();
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "use with no place: cancel, then idle";
  // The cancel state passes on to idle within the same step and is never seen as the current
  // state; the counter is what tells a cancel from a plain return to idle.
  EXPECT_EQ(DeployableToolController::TotalCancels(), cancels + 1) << "the battle counts the placement given up";

  // With the use still raised, the next aim could cancel for that reason and the check of the
  // aim's own end would prove nothing.
  t.SetStateFlag(0, 0);
  t.GetStateSlotC()->Enter();
  t.GetStateSlotC()->GetHandlers().Trigger(TransitionTrigger::Done);
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "the aim ending with no place cancels";
  EXPECT_EQ(DeployableToolController::TotalCancels(), cancels + 2);

  t.GetStateSlotC()->Enter();
  t.valid = true;
  // One step with a valid place and no use, so the aim blend is seen before the use ends the aim.
  Step();
  EXPECT_TRUE(agent_->IsAimBlendOn()) << "a valid place turns the aim blend on";
  t.SetStateFlag(0, 1);
  Step();
  EXPECT_EQ(Current(t), t.GetPlaceStartState());
  EXPECT_EQ(DeployableToolController::TotalCancels(), cancels + 2) << "a placement going ahead is no cancel";
}

TEST_F(DeployableTools, TheCancelInputEndsOnlyTheFirstTwoPlaceSteps) {
  Tool& t = MakeTool();
  t.valid = true;
  // Raised once and left standing: aiming ignores it, and both place steps in the loop must still
  // find it.
  Input().CancelRequested = true;
  t.GetStateSlotC()->Enter();
  // Updates the states directly and passes no time, so a timer is not what moves them.
  t.UpdateStates();
  EXPECT_EQ(Current(t), t.GetStateSlotC()) << "aiming takes no notice";

  for (ActionState* step : {t.GetPlaceStartState(), t.GetPlaceState()}) {
    step->Enter();
    t.UpdateStates();
    EXPECT_EQ(Current(t), t.GetDefaultState()) << "cancel, then idle";
    EXPECT_FALSE(t.IsCancelledByInput()) << "the cancel state clears the mark";
  }
}

TEST_F(DeployableTools, PlacingTakesThePreviewOnceMakesTheObjectAtItsMarkAndEndsIdle) {
  Tool& t = MakeTool();
  // Starts out spent, so that placing must stop at 0; one less would be -1, the count of an
  // unlimited tool.
  item_->Set(battle::prop::SetItemCount{}, 0);
  t.GetPreviewPose().SetPosition({1, 0, 2});
  // A leftover id, there to show that place start empties the list.
  t.GetPlacementIds().push_back(ecs::PackedId(77));
  const size_t poses = Count(360);
  t.GetPlaceStartState()->Enter();
  EXPECT_TRUE(t.IsPlacementTaken());
  EXPECT_TRUE(t.GetPlacementIds().empty());
  // The last field is 1 while the placement runs and 0 in the final check, once it is over.
  EXPECT_EQ(Sent(463).back(), (testing::RecordingChannels::Entry{463, 2, 1, 1}));
  EXPECT_EQ(Count(360), poses + 1) << "the start pose is sent";
  // Place start has already taken (1, 0, 2) from the preview, so this move must not reach the
  // placement pose.
  t.GetPreviewPose().SetPosition({5, 0, 5});
  RunWhileIn(t, t.GetPlaceStartState());
  ASSERT_EQ(Current(t), t.GetPlaceState());
  EXPECT_EQ(t.GetPlacementPose().GetPosition(), engine::Vector3(1, 0, 2)) << "later previews do not move it";
  EXPECT_EQ(Sent(193).back(), (testing::RecordingChannels::Entry{193, 22, 50, 200}))
      << "placing begins with action 22 and its timing";

  // Stops between the marks: past the stance at 0.3 s, short of the object at 0.8 s.
  Step(0.7f);
  // The restore gets the time left after its mark plus 0.01 s, here 0.71 s.
  EXPECT_EQ(t.restores, std::vector<float>{1.0f - 0.3f + 0.01f}) << "the stance mark";
  EXPECT_TRUE(objects_.empty());
  // Now at 0.85 s, past the object mark while the placing still has 0.15 s to go.
  Step(0.15f);
  ASSERT_EQ(objects_.size(), 1u) << "the object mark at 0.8 s";
  EXPECT_EQ(PackedIdUtil::GetKind(objects_[0]->GetId().value), 40u);
  EXPECT_EQ(objects_[0]->GetRetrieveTransform()->position(), engine::Vector3(1, 0, 2));
  EXPECT_EQ(Context().FindWorldObject(objects_[0]->GetId()), objects_[0].get());
  EXPECT_EQ(Count(362), 1u);
  EXPECT_EQ(item_->GetUseCount(), 0) << "a spent tool stays at 0";
  EXPECT_FALSE(t.IsPlacementTaken());
  // Passes the full 1 s, at 1.05 s.
  Step(0.2f);
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "place end, then idle";
  EXPECT_EQ(Sent(463).back(), (testing::RecordingChannels::Entry{463, 2, 1, 0}));
}

TEST_F(DeployableTools, APlacementCutShortSendsThePoseMakesNothingAndHidesTheHintUnlessCancelled) {
  for (bool byInput : {false, true}) {
    SCOPED_TRACE(byInput ? "cancel input" : "cannot keep placing");
    Tool& t = MakeTool();
    IntoPlace(t);
    battle::BattleHints::GetInstance().ShowHint(true, 9001, 0);
    // Taken once the place state is reached, so the pose sent at the start is already in the
    // count.
    const size_t poses = Count(360);
    // Short of both marks, so the stance and the object are still pending when the placement is
    // cut.
    Step(0.2f);
    if (byInput) Input().CancelRequested = true;
    else t.keep = false;
    t.UpdateStates();
    EXPECT_EQ(Current(t), t.GetDefaultState());
    // The player's own cancel leaves the hint up, while a placement that can no longer be kept
    // clears it to 0.
    EXPECT_EQ(battle::BattleHints::GetInstance().GetCurrentHint(), byInput ? 9001 : 0);
    EXPECT_GE(Count(360), poses + 1) << "the pose goes back";
    // Runs well past the 0.8 s object mark; a timer left going would make the object here.
    Step(1.0f);
    EXPECT_TRUE(objects_.empty()) << "no object after the marks were stopped";
    // The request and the hint singleton would otherwise carry over into the next round of the
    // loop.
    Input().CancelRequested = false;
    battle::BattleHints::GetInstance().Init();
  }
}

TEST_F(DeployableTools, ARecallSendsItsRequestAtTheMarkRestoresTheStanceLateAndEndsAtTheRecallTime) {
  Tool& t = MakeTool();
  t.RequestRecall();
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "no target: nothing happens";
  EXPECT_EQ(Count(366), 0u);
  // Called directly as well, to show that the sending itself needs a target and does not rely on
  // RequestRecall's check.
  t.SendRecall();
  EXPECT_EQ(Count(366), 0u);

  const ecs::PackedId target(PackedIdUtil::Compose(40, 1, 2, 3));
  AimOperation(target);
  t.RequestRecall();
  EXPECT_EQ(t.GetRecallTargetId(), target);
  EXPECT_EQ(Current(t), t.GetRecallStartState());
  RunWhileIn(t, t.GetRecallStartState());
  ASSERT_EQ(Current(t), t.GetRecallState());
  EXPECT_EQ(Sent(193).back(), (testing::RecordingChannels::Entry{193, 23, 200, 100}))
      << "the recall begins with action 23 and its timing";
  // Counted once the recall is under way, so only messages sent from here on make up the
  // difference.
  const size_t flags = Sent(463).size();
  // The steps below bracket each mark: 0.95 and 1.05 s around the request at 1 s, 1.75 and 1.85 s
  // around the stance at 1.8 s, and 2.05 s past the end.
  Step(0.95f);
  EXPECT_EQ(Count(366), 0u);
  Step(0.1f);
  EXPECT_EQ(Count(366), 1u) << "at 1 s";
  Step(0.7f);
  EXPECT_TRUE(t.restores.empty());
  Step(0.1f);
  ASSERT_EQ(t.restores.size(), 1u) << "at 1.8 s";
  // The stance mark is at 1.8 s of 2 s, so the restore gets the remaining 0.2 s.
  EXPECT_NEAR(t.restores[0], 0.2f, 1e-5f);
  EXPECT_EQ(Sent(463).size(), flags + 1);
  EXPECT_EQ(Current(t), t.GetRecallState());
  Step(0.2f);
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "done at 2 s, then the recall end and idle";
}

// The server's relay of a take-back reaches the tool through the agent by its item id and gives back the
// use its placement spent (an unlimited tool stays unlimited); an id without a controller is logged and
// answered false, and a controller that does not listen is left alone.
TEST_F(DeployableTools, TheAgentTellsTheToolOfItsItemThatTheServerReleasedItsObject) {
  Tool& t = MakeTool();
  // Three neighbouring ids are used: this one for the tool, the next left without a controller,
  // and the one after for a controller that does not listen.
  const uint16_t slot = 0x7A31;
  ASSERT_TRUE(agent_->RegisterController(slot, &t));
  item_->Set(battle::prop::SetItemCount{}, 0);
  const int before = DeployableToolController::TotalReleasesHeard();
  EXPECT_TRUE(agent_->NotifyItemReleased(slot));
  EXPECT_EQ(item_->GetUseCount(), 1) << "the spent tool can be placed again";
  EXPECT_TRUE(agent_->NotifyItemReleased(slot));
  // Each release gives one use back, with no check here against the count the tool began with.
  EXPECT_EQ(item_->GetUseCount(), 2);
  EXPECT_EQ(t.ReleasesHeard(), 2);
  EXPECT_EQ(DeployableToolController::TotalReleasesHeard(), before + 2);
  // Adding one to -1 would give 0 and turn an unlimited tool into a spent one.
  item_->Set(battle::prop::SetItemCount{}, -1);
  EXPECT_TRUE(agent_->NotifyItemReleased(slot));
  EXPECT_EQ(item_->GetUseCount(), -1);

  // Starts after the successful calls, so the error counts below cover only the two odd ids.
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(agent_->NotifyItemReleased(slot + 1));
  EXPECT_EQ(log.Count(engine::LogType::Error, "has no controller"), 1u);
  EquipmentController* deaf = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *item_));
  ASSERT_TRUE(agent_->RegisterController(slot + 2, deaf));
  // True means that a controller was found, not that it did anything with the news.
  EXPECT_TRUE(agent_->NotifyItemReleased(slot + 2));
  // Two releases with a count and one with an unlimited tool; the other controller adds nothing.
  EXPECT_EQ(t.ReleasesHeard(), 3);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << "only the missing controller is an error";
}

TEST_F(DeployableTools, ThePlacedObjectsOperationCompletionStartsTheRecall) {
  Tool& t = MakeTool();
  const TimedOperation* op = OperationTargetArbiter::GetInstance().GetOperation(kOperation);
  ASSERT_NE(op, nullptr) << "the controller registered its item's operation with the arbiter";
  AimOperation(ecs::PackedId(PackedIdUtil::Compose(40, 1, 2, 3)));
  // Applying a frame without an offer replaces the aimed target with none, so the operation has
  // nothing to recall.
  OperationTargetArbiter::GetInstance().Apply(agent_->GetRequestChannels());  // nobody offered since
  op->RunAction1();
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "the last applied frame had no target";
  AimOperation(ecs::PackedId(PackedIdUtil::Compose(40, 1, 2, 3)));
  op->RunAction1();
  EXPECT_EQ(Current(t), t.GetRecallStartState());
}

TEST_F(DeployableTools, ARecallAskedWhileThePlacementRunsIsRefusedAndLeavesThePlacementWhole) {
  Tool& t = MakeTool();
  const ecs::PackedId target(PackedIdUtil::Compose(40, 1, 2, 3));
  IntoPlace(t);
  // If the refused recall confirmed a hint, this pending one would be locked and the check below
  // would see it.
  battle::BattleHints::GetInstance().SetPendingHint(9002);  // another item's hint left pending
  // Lands between the object mark at 0.8 s and the end at 1 s, the only stretch where the object
  // exists and the hands are still busy.
  Step(0.85f);
  ASSERT_EQ(objects_.size(), 1u) << "the object is in the world before the hands are done";
  AimOperation(target);
  t.RequestRecall();
  EXPECT_EQ(Current(t), t.GetPlaceState()) << "the placement is not cut short";
  EXPECT_FALSE(battle::BattleHints::GetInstance().IsLocked()) << "no hint confirmed";
  Step(0.2f);
  ASSERT_EQ(Current(t), t.GetDefaultState());
  AimOperation(target);
  t.RequestRecall();
  EXPECT_EQ(Current(t), t.GetRecallStartState()) << "free hands take it back";
  battle::BattleHints::GetInstance().Init();
}

TEST_F(DeployableTools, AnUnlimitedToolStaysUnlimitedAndANothingMadeSpendsAndReportsNothing) {
  Tool& t = MakeTool();
  item_->Set(battle::prop::SetItemCount{}, -1);
  // Makes the object directly, without the states, so the count and the report are tested apart
  // from the timeline.
  ASSERT_NE(t.SpawnPlacedObject(), nullptr);
  EXPECT_EQ(item_->GetUseCount(), -1);

  item_->Set(battle::prop::SetItemCount{}, 3);
  // An empty maker leaves the factory unable to make an object.
  battle::SceneObjectFactory::SetMaker({});
  kestrel::testing::LogCapture log;
  EXPECT_EQ(t.SpawnPlacedObject(), nullptr);
  EXPECT_EQ(item_->GetUseCount(), 3);
  // Still the single report of the first object; the failed attempt adds none.
  EXPECT_EQ(Count(362), 1u);
  EXPECT_TRUE(log.Contains("no placed object"));
}

TEST_F(DeployableTools, EntriesAddOverwriteAndClear) {
  Tool& t = MakeTool();
  int a = 0, b = 0;
  EXPECT_TRUE(t.SetEntry(&a, &b));
  // False means that the key was already there; its value is replaced all the same, as the next
  // line shows.
  EXPECT_FALSE(t.SetEntry(&a, &a));
  EXPECT_EQ(t.GetEntry(&a), &a);
  EXPECT_TRUE(t.ClearEntry(&a));
  EXPECT_EQ(t.GetEntry(&a), nullptr);
  // &b was only ever a value, so there is no such key to clear.
  EXPECT_FALSE(t.ClearEntry(&b));
}

/// Box colliders around the origin carrying ids (or none).
class Overlaps : public DeployableTools {
 protected:
  // The colliders go first, so none is left in the physics world when the base fixtures shut down.
  void TearDown() override {
    for (auto& o : made_) engine::Object::DestroyImmediate(o.get());
    DeployableTools::TearDown();
  }
  void Add(std::optional<ecs::PackedId> id, engine::Vector3 at = {}) {
    auto o = engine::GameObject::Create("Overlapped");
    o->transform()->SetPosition(at);
    o->AddComponent<engine::BoxCollider>();
    // Without an id the object gets no holder at all, which is how the tests make colliders that
    // do not count.
    if (id) o->AddComponent<PackedIdHolder>()->SetId(id);
    made_.push_back(o);
    // Brings the physics world up to date, so that a query finds the collider where it was just
    // put.
    engine::Physics::SyncTransforms();
  }
  static ecs::PackedId Id(uint32_t kind, uint32_t n) { return ecs::PackedId(PackedIdUtil::Compose(kind, 1, n, 0)); }
  std::vector<engine::Ref<engine::GameObject>> made_;
};

TEST_F(Overlaps, KeptIdsMustBeAtLeastHalfOfTheIdBearingColliders) {
  Tool& t = MakeTool();
  const ecs::PackedId keep = Id(9, 1);
  Add(std::nullopt);
  Add(std::nullopt);
  Add(keep);
  // One of three colliders carries an id and it is kept, so the share is one of one.
  t.CollectOverlaps({}, {1, 1, 1}, true);
  EXPECT_EQ(t.GetPlacementIds(), std::vector<ecs::PackedId>{keep}) << "colliders without an id do not count";

  Add(Id(5, 2));
  Add(Id(9, 3));
  Add(Id(9, 4));
  // The filter accepts keep and the object of kind 5, but true skips kind 5. One of the four ids
  // is left, under half, so the list is emptied.
  t.CollectOverlaps({}, {1, 1, 1}, true, [&](engine::Collider&, ecs::PackedId id) { return id == keep || id.value == Id(5, 2).value; });
  EXPECT_TRUE(t.GetPlacementIds().empty()) << "one of four kept: cleared";

  // With kind 5 let in, two of four are kept; exactly half is enough.
  t.CollectOverlaps({}, {1, 1, 1}, false, [&](engine::Collider&, ecs::PackedId id) { return id == keep || id.value == Id(5, 2).value; });
  EXPECT_EQ(t.GetPlacementIds().size(), 2u) << "kind 5 counted when not skipped: two of four";
}

TEST_F(Overlaps, SeveralCollidersOfOneObjectCountOnceAndTheBoxFollowsThePlacement) {
  Tool& t = MakeTool();
  const ecs::PackedId one = Id(9, 1);
  Add(one, {10, 0, 0});
  Add(one, {10, 0, 0.5f});
  Add(one, {10, 0, -0.5f});
  t.CollectOverlaps({}, {1, 1, 1}, false);
  EXPECT_TRUE(t.GetPlacementIds().empty()) << "nothing near the origin";
  t.GetPlacementPose().SetPosition({8, 0, 0});
  // The box centre is an offset from the placement pose: 8 + 2 = 10, where the three colliders
  // stand.
  t.CollectOverlaps({2, 0, 0}, {1, 1, 1}, false);
  EXPECT_EQ(t.GetPlacementIds(), std::vector<ecs::PackedId>{one});
}

}  // namespace
}  // namespace kestrel::character
