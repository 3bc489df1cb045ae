// The thrown-item sequence (hold, prepare, throw at the release time, the
// hands back), the projectile kinds and their reports, and the primed
// throwable whose object exists while it is held.

#include <gtest/gtest.h>

#include "ThrownWorld.h"
#include "battle/commands/CommandCenter.h"
#include "character/items/PrimedThrowableController.h"
#include "character/items/ThrownProjectileControllers.h"
#include "character/core/ItemView.h"
#include "engine/Behaviour.h"
#include "platform/SoundEngine.h"
#include "platform/SoundStandIn.h"

namespace kestrel::character {
namespace {

/// The standard sequence with its hooks counted.
class Counting final : public ItemActionController {
 public:
  using ItemActionController::ItemActionController;
  // Keeps every call in order, so a repeated or missing change shows up as well as a wrong last
  // value.
  void OnAim(bool on) override { aim.push_back(on); }
  // Only counts and makes no object, which leaves the timing of the release to be tested alone.
  void OnRelease() override { ++released; }
  std::vector<bool> aim;
  int released = 0;
};

class ThrownItems : public testing::ThrownWorld {};

/// A held model: the view's primary object is where the item's sounds play.
struct ModelView final : engine::Behaviour, IItemView {
  engine::Ref<engine::Object> GetPrimaryObject() const override { return model; }
  // Always in use, and the setter below ignores what it is given, so the view plays no part in
  // whether the item counts as in use.
  bool Get(battle::prop::SetActive) const override { return true; }
  void Set(battle::prop::SetActive, const bool&) override {}
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ModelView>(); }
  engine::Ref<engine::Object> model;
};

// The item's timing row: throw 1.0 s, release at 0.4 s, preparation 0.8 s.

TEST_F(ThrownItems, PressAndReleaseInOneFrameHoldThenThrowAtTheReleaseTimeAndReturnToStowed) {
  auto& t = Adopt<Counting>(*item_);
  EXPECT_FLOAT_EQ(t.GetThrowDuration(), 1.0f);
  EXPECT_FLOAT_EQ(t.GetReleaseTime(), 0.4f);
  EXPECT_FLOAT_EQ(t.GetPrepareDuration(), 0.8f);
  t.GetStateSlotC()->Enter();
  battle::CommandCenter::SetActive(item_.get(), true);
  // Flag 1 is the press and flag 0 the release. Both are set before any frame runs, yet one state
  // change is made per frame: hold first, then throw.
  t.SetStateFlag(1, 1).SetStateFlag(0, 1);
  Frame();
  ASSERT_EQ(Current(t), t.GetHoldState());
  EXPECT_EQ(c_->GetActionId(), 37);
  EXPECT_EQ(t.aim, std::vector<bool>{true});
  Frame();
  ASSERT_EQ(Current(t), t.GetThrowState()) << "the release was already there: the throw follows at once";
  EXPECT_EQ(t.aim, (std::vector<bool>{true, false}));
  EXPECT_EQ(c_->GetActionId(), 28);
  std::vector<testing::RecordingChannels::Entry> actions;
  // Report 193 carries the action number first and the duration after it, in hundredths of a
  // second, so the 1.0 s throw reads 100.
  for (const auto& a : Sent(193))
    if (std::get<1>(a) != 0) actions.push_back(a);  // not the ready state's idle report
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(std::get<1>(actions[0]), 37);
  EXPECT_EQ(std::get<1>(actions[1]), 28);
  EXPECT_EQ(std::get<2>(actions[1]), 100) << "the throw's duration";

  // 0.3 s is short of the release at 0.4 s. The next step makes it 0.45 s and the last one 1.05 s,
  // past the 1.0 s throw.
  Frame(0.3f);
  EXPECT_EQ(t.released, 0);
  EXPECT_TRUE(item_->Get(battle::prop::SetActive{}));
  Frame(0.15f);
  EXPECT_EQ(t.released, 1) << "at the release time";
  EXPECT_FALSE(item_->Get(battle::prop::SetActive{})) << "then the item is out of use";
  const int switches = agent_->GetSwitchRequestCount();
  Frame(0.6f);
  EXPECT_EQ(t.released, 1);
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "through the return to stowed";
  EXPECT_EQ(agent_->GetSwitchRequestCount(), switches + 1) << "the hands back to the slot item";
  EXPECT_EQ(agent_->GetLastSwitchMode(), 1);
}

TEST_F(ThrownItems, APreparationArmsOnlyAnItemWithTheArmedFlagAndReportsAction36Always) {
  kestrel::testing::LogCapture quiet;
  // A ThrownItem, where item_ is an ArmedThrownItem. Both send the same report, 80 hundredths for
  // 0.8 s, and arming is what sets them apart.
  ThrownItem plain(kGrenade, c_.get());
  auto& unarmed = Adopt<Counting>(plain);
  unarmed.RequestPrepare();
  auto& armed = Adopt<Counting>(*item_);
  armed.RequestPrepare();
  EXPECT_TRUE(item_->IsArmed());
  const auto actions = Sent(193);
  ASSERT_EQ(actions.size(), 2u);
  for (const auto& a : actions) {
    EXPECT_EQ(std::get<1>(a), 36);
    EXPECT_EQ(std::get<2>(a), 80) << "the prepare duration";
  }
  // Put in use first, so that the second call really takes the item out of use; that change is
  // what disarms it.
  battle::CommandCenter::SetActive(item_.get(), true);
  battle::CommandCenter::SetActive(item_.get(), false);
  EXPECT_FALSE(item_->IsArmed()) << "going out of use disarms";
}

TEST_F(ThrownItems, APreparedThrowWaitsForThePreparationUnlessReleasedDuringIt) {
  struct Prepared final : ItemActionController {
    using ItemActionController::ItemActionController;
    void SetupTransitions() override { ApplyPrepareTransitions(); }
  };
  auto& t = Adopt<Prepared>(*item_);
  t.GetStateSlotC()->Enter();
  t.SetStateFlag(1, 1);
  Frame();
  ASSERT_EQ(Current(t), t.GetPrepareState());
  EXPECT_EQ(t.GetStateFlag(2), 1);
  // 0.5 s leaves the 0.8 s preparation unfinished and 0.35 s more completes it. Flag 0 was never
  // set, so the item goes to hold and not to the throw.
  Frame(0.5f);
  EXPECT_EQ(Current(t), t.GetPrepareState());
  Frame(0.35f);
  EXPECT_EQ(Current(t), t.GetHoldState()) << "held after the preparation";

  t.ResetFlags();
  t.GetStateSlotC()->Enter();
  t.SetStateFlag(1, 1);
  Frame();
  // The release is set while the preparation runs and has to be remembered until it ends. One step
  // of 0.85 s then passes the end and lands in the throw.
  t.SetStateFlag(0, 1);
  Frame(0.85f);
  EXPECT_EQ(Current(t), t.GetThrowState()) << "released during the preparation: thrown when it ends";
}

TEST_F(ThrownItems, ASecondItemWaitingToBeTakenIntoUseDoesNotHoldTheHeldItemInItsReadyState) {
  // The use binding queues the item kept in use beside the thrown one; the ready state carries that switch
  // on each frame, which must not undo the preparation the same frame's flags asked for.
  struct Prepared final : ItemActionController {
    using ItemActionController::ItemActionController;
    void SetupTransitions() override { ApplyPrepareTransitions(); }
  };
  kestrel::testing::LogCapture quiet;
  ThrownItem other(kGrenade, c_.get());
  auto& waiting = Adopt<Counting>(other);
  auto& t = Adopt<Prepared>(*item_);
  agent_->SetHeldController(&t);
  // Queues the other item's controller while t is the held one. The switch is never completed in
  // this test, so it is still pending when the ready state runs.
  agent_->SetPendingSwitch(LocalCharacterAgent::ControllerPair{&waiting, nullptr, {}});
  t.GetStateSlotC()->Enter();
  t.SetStateFlag(1, 1);
  Frame();
  EXPECT_EQ(Current(t), t.GetPrepareState());
  EXPECT_TRUE(agent_->GetPendingSwitch()) << "the waiting item stays queued";
  // The queued pair points at the controller of a local item, so it is cleared before that item
  // goes out of scope.
  agent_->SetPendingSwitch(std::nullopt);
}

TEST_F(ThrownItems, ProjectilesThrowFromTheEquipOnAReleaseAndReportByKind) {
  struct Case {
    const char* name;
    std::function<ThrownProjectileController&()> make;
    uint32_t kind;
    std::vector<uint32_t> reports;
  };
  const Case cases[] = {
      {"26", [&]() -> ThrownProjectileController& { return Adopt<ThrowableKind26Controller>(*item_); }, 26, {175, 179}},
      {"27", [&]() -> ThrownProjectileController& { return Adopt<ThrowableKind27Controller>(*item_); }, 27, {200}},
      {"30", [&]() -> ThrownProjectileController& { return Adopt<ThrowableKind30Controller>(*item_); }, 30, {200}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    channels_.sent.clear();
    objects_.clear();
    ThrownProjectileController& p = k.make();
    // Starts in the equip state with press and release already set. The throw may begin there or
    // one state later, so the loop allows two frames and checks after each that hold was not
    // entered.
    p.GetPrimaryState()->Enter();
    p.SetStateFlag(1, 1).SetStateFlag(0, 1);
    for (int i = 0; i < 2 && Current(p) != p.GetThrowState(); ++i) {
      Frame();
      EXPECT_NE(Current(p), p.GetHoldState());
    }
    ASSERT_EQ(Current(p), p.GetThrowState()) << "from the equip or the ready state, never held";
    Frame(0.45f);
    ASSERT_EQ(objects_.size(), 1u);
    EXPECT_EQ(PackedIdUtil::GetKind(objects_[0]->GetId().value), k.kind);
    EXPECT_EQ(objects_[0]->launched, 1);
    std::vector<uint32_t> reports;
    // The action reports, 193, and report 1 are left out, so the comparison covers what the launch
    // itself sends, in order.
    for (uint32_t id : Ids())
      if (id != 193 && id != 1) reports.push_back(id);
    EXPECT_EQ(reports, k.reports);
    driven_ = nullptr;
    // The object leaves the world before the next round clears objects_, which would otherwise
    // drop it while still filed.
    Context().RemoveWorldObject(objects_[0]->GetId());
  }
}

TEST_F(ThrownItems, ThePrimedObjectIsMadeAtThePreparationOrElseAtTheLaunchAndLaunchedOnce) {
  platform::testing::ScopedSoundStandIn sound;
  engine::Ref<engine::GameObject> model = engine::GameObject::Create("HeldModel");
  engine::Ref<ModelView> view = model->AddComponent<ModelView>();
  view->model = model;
  item_->SetLinkedView(view);
  auto& p = Adopt<PrimedThrowableController>(*item_);
  EXPECT_EQ(p.GetPrimedItem(), item_.get());
  p.GetStateSlotC()->Enter();
  p.SetStateFlag(1, 1);
  Frame();
  ASSERT_EQ(Current(p), p.GetPrepareState());
  ASSERT_EQ(objects_.size(), 1u) << "made when the preparation starts";
  EXPECT_EQ(PackedIdUtil::GetKind(objects_[0]->GetId().value), 17u);
  EXPECT_EQ(p.GetPrimedObjectId(), objects_[0]->GetId());
  EXPECT_TRUE(item_->IsArmed());
  // Unlike the plain prepared sequence above, one ordinary frame after the release is enough to
  // reach the throw here; the rest of the preparation is not waited for.
  p.SetStateFlag(0, 1);
  Frame();
  ASSERT_EQ(Current(p), p.GetThrowState());
  Frame(0.45f);
  EXPECT_EQ(objects_.size(), 1u) << "the primed object flies";
  EXPECT_EQ(objects_[0]->launched, 1);
  // The id is given up at the launch, so a later reset does not withdraw an object that is already
  // flying.
  EXPECT_EQ(p.GetPrimedObjectId(), ecs::PackedId{});
  std::vector<uint32_t> reports;
  for (uint32_t id : Ids())
    if (id != 193) reports.push_back(id);
  EXPECT_EQ(reports, (std::vector<uint32_t>{175, 179}));
  const auto posted = sound.standIn->posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].eventId, platform::SoundIdFromName(PrimedThrowableController::kPrepareSound));
  EXPECT_EQ(posted[1].eventId, platform::SoundIdFromName(PrimedThrowableController::kReleaseSound));
  EXPECT_EQ(posted[0].emitterId, model->GetInstanceID()) << "on the held model";
  // The view is a component of the model, so it is unlinked from the item before the model is
  // destroyed.
  item_->SetLinkedView(nullptr);
  engine::Object::DestroyImmediate(model.get());

  // Without a preparation the release makes the object first.
  channels_.sent.clear();
  p.ResetFlags();
  p.GetStateSlotC()->Enter();
  // Flag 2 is the one a started preparation sets. Setting it by hand takes the item straight to
  // hold with no object made, so the launch has to make one.
  p.SetStateFlag(2, 1);
  Frame();
  ASSERT_EQ(Current(p), p.GetHoldState());
  p.SetStateFlag(0, 1);
  Frame();
  Frame(0.45f);
  ASSERT_EQ(objects_.size(), 2u);
  EXPECT_EQ(objects_[1]->launched, 1);
  reports.clear();
  for (uint32_t id : Ids())
    if (id != 193) reports.push_back(id);
  // The same two reports in the same order as with a preparation, whichever moment the object was
  // made.
  EXPECT_EQ(reports, (std::vector<uint32_t>{175, 179}));

  // A reset with an object primed withdraws it.
  p.SetPrimedObjectId(objects_[1]->GetId());
  p.ResetFlags();
  EXPECT_EQ(Sent(185).size(), 1u);
  EXPECT_EQ(p.GetPrimedObjectId(), ecs::PackedId{});
}

}  // namespace
}  // namespace kestrel::character
