// The placeable-device base: the gated placement check and target search,
// the target choice, the confirm, the deploy and operate timelines and
// their cancels.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DeployableToolWorld.h"
#include "battle/systems/BattleHints.h"
#include "character/items/PlaceableDeviceController.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "settings/PlaceableDeviceConfig.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Drives PlaceableDeviceController through small recording doubles. Device hands the controller
// its config, its list of placed objects and its progress view; Controller replaces the placement
// search with a flag and a counter; View writes down the order of its calls. Each test enters a
// state or fills the list, moves time with Tick or Step, then reads the current state, the view's
// log and the numbered channel entries. The sight mask in the shared BattleSettings and the
// timed-entry sink of BattleHints outlive a test, so the fixture's TearDown resets both.
constexpr int kSightLayer = 10;

// A target with a real transform, so its position can change during a test. It owns its GameObject
// and destroys it at the end of its scope. Ids differ in their third part alone, which is n.
class Placed final : public IPlacedObject {
 public:
  Placed(uint32_t n, Vector3 at) : id_(PackedIdUtil::Compose(30, 1, n, 0)), object_(engine::GameObject::Create("Placed")) {
    object_->transform()->SetPosition(at);
  }
  ~Placed() override { engine::Object::DestroyImmediate(object_.get()); }
  ecs::PackedId GetId() const override { return id_; }
  Vector3 GetPosition() const override { return object_->transform()->position(); }
  Quaternion GetRotation() const override { return Quaternion::identity(); }
  engine::Ref<engine::Transform> GetTransform() const override { return object_->transform(); }
  Vector3 GetAimPoint() const override { return GetPosition(); }
  // Kept as a balance and not as a flag: a search that excludes the object and forgets to restore
  // it leaves a count above 0.
  void ExcludeFromQueries() override { ++excluded; }
  void RestoreQueries() override { --excluded; }
  int excluded = 0;

 private:
  ecs::PackedId id_;
  engine::Ref<engine::GameObject> object_;
};

class View final : public IPlacementProgressView {
 public:
  void ShowDeployStart(const Vector3&, const Quaternion&) override { shown.push_back("deploy start"); }
  void ShowDeployPhase1(const Vector3&, const Quaternion&) override { shown.push_back("deploy 1"); }
  void ShowDeployPhase2(float) override { shown.push_back("deploy 2"); }
  void ShowOperatePrompt(IPlacedObject&, float) override { shown.push_back("prompt"); }
  void ShowOperateTarget(IPlacedObject*) override { shown.push_back("target"); }
  // Logs the duration in tenths, cut to a whole number, so that the string can be compared
  // exactly: 3.0 s becomes "operate 2 30".
  void ShowOperatePhase2(float d) override { shown.push_back("operate 2 " + std::to_string(int(d * 10))); }
  void ShowOperateDone() override { shown.push_back("done"); }
  void CancelDeploy() override { shown.push_back("cancel deploy"); }
  void CancelOperate() override { shown.push_back("cancel operate"); }
  bool HasPendingPlacement() const override { return pending; }
  std::vector<std::string> shown;
  bool pending = false;
};

// The item side of the controller. The tests write its public fields directly, and placed and view
// are plain pointers it doesn't own, so whatever they point to has to stay alive while a
// controller can still reach it.
class Device final : public Equipment, public IPlaceableDevice {
 public:
  using Equipment::Equipment;
  const settings::PlaceableDeviceConfig* GetDeviceConfig() const override { return &config; }
  // The same id on every call; its index 99 keeps it apart from the targets, which the tests
  // number from 1 to 4.
  ecs::PackedId GetDeviceId() override { return ecs::PackedId(PackedIdUtil::Compose(30, 1, 99, 0)); }
  IPlacedObject* GetHeldObject() const override { return nullptr; }
  const std::vector<IPlacedObject*>& GetPlacedObjects() const override { return placed; }
  IPlacementProgressView* GetProgressView() const override { return view; }
  engine::Ref<engine::GameObject> GetPreviewObject() const override { return {}; }
  battle::IProperty<battle::prop::SetActive>* GetCarriedModel() const override { return nullptr; }
  bool IsSearchEnabled() const override { return true; }
  const config::EquipmentRowC* GetHintRow() const override { return nullptr; }
  int32_t GetItemId() const override { return 77; }
  settings::PlaceableDeviceConfig config;
  std::vector<IPlacedObject*> placed;
  View* view = nullptr;
};

// Cuts the placement search out of the base: validity is whatever the test sets, and refreshed
// counts how often the base lets an update through. CanOperate goes straight to the target search,
// so an operate depends on finding a visible target.
class Controller final : public PlaceableDeviceController {
 public:
  using PlaceableDeviceController::PlaceableDeviceController;
  void UpdatePlacement() override { ++refreshed; }
  bool IsPlacementValid() override { return valid; }
  bool CanOperate() override { return SearchVisibleTarget(); }
  bool valid = true;
  int refreshed = 0;
};

class PlaceableDevices : public testing::DeployableToolWorld {
 protected:
  void SetUp() override {
    DeployableToolWorld::SetUp();
    {
      // The capture ends with the inner block, so it covers the item's construction and leaves
      // later log lines to the tests.
      kestrel::testing::LogCapture quiet;
      device_ = std::make_unique<Device>(kGrenade, c_.get());
    }
    device_->view = &view_;
    settings_ = &const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
    savedSight_ = settings_->PhysicsQuerySettings.SightBlockingLayers;
    // The mask holds the one layer the wall is put on, so other colliders in the world can't hide
    // a target.
    settings_->PhysicsQuerySettings.SightBlockingLayers = 1 << kSightLayer;
    c_->SetViewPoint({0, 1.5f, 0});
    c_->SetAimRotation(Quaternion::identity());
  }
  void TearDown() override {
    settings_->PhysicsQuerySettings.SightBlockingLayers = savedSight_;
    // The operate test installs a sink that captures its local variables by reference; dropping it
    // here keeps a later hint from writing to variables that are gone.
    battle::BattleHints::GetInstance().SetTimedEntrySink({});
    for (auto& o : made_) engine::Object::DestroyImmediate(o.get());
    DeployableToolWorld::TearDown();
  }
  // Builds a new controller over the shared device_ and puts the device in the hands. The interval
  // test calls it once per case and relies on refreshed starting at 0 each time.
  Controller& Make() {
    Controller& c = Adopt<Controller>(*device_);
    PutInHands(*device_);
    return c;
  }
  std::vector<testing::RecordingChannels::Entry> Sent191() const { return Sent(191); }

  std::unique_ptr<Device> device_;
  View view_;
  settings::BattleSettings* settings_ = nullptr;
  int32_t savedSight_ = 0;
  std::vector<engine::Ref<engine::GameObject>> made_;
};

// Intervals 0 and 1 both mean every frame. With 3, a frame counts when its number divides by 3,
// and nine frames in a row hold exactly three such numbers wherever the count starts.
TEST_F(PlaceableDevices, ThePlacementCheckRunsOnEveryNthFrameOnly) {
  for (int32_t interval : {0, 1, 3}) {
    SCOPED_TRACE(interval);
    device_->config.PlacementCheckInterval = interval;
    Controller& t = Make();
    int expected = 0;
    for (int i = 0; i < 9; ++i) {
      Tick(0.02f);
      // The test for less than 2 comes first, because an interval of 0 would otherwise divide by
      // zero.
      if (interval < 2 || engine::Time::frameCount() % interval == 0) ++expected;
      t.CheckPlacement();
    }
    EXPECT_EQ(t.refreshed, expected);
    EXPECT_EQ(expected, interval == 3 ? 3 : 9);
  }
}

// The eye is at 1.5 m looking along +z. At 2 m ahead, 0.3 m aside is about 8.5 degrees off the ray
// and 0.1 m about 2.9, so near beats off although off is listed first. twin stands exactly where
// near does, so a later equal key must not replace the earlier one.
TEST_F(PlaceableDevices, TheTargetNearestTheAimRayInSightWinsAndEqualKeysKeepTheFirst) {
  Controller& t = Make();
  Placed off(1, {0.3f, 1.5f, 2}), near(2, {0.1f, 1.5f, 2}), twin(3, {0.1f, 1.5f, 2}), hidden(4, {0, 1.5f, 2.5f});
  device_->placed = {&off, &near, &twin};
  ASSERT_TRUE(t.SearchVisibleTarget());
  EXPECT_EQ(t.GetSelectedTarget(), &near) << "nearer the ray; the twin with the same key stays behind";
  EXPECT_EQ(near.excluded, 0) << "queries restored";

  auto wall = engine::GameObject::Create("Wall");
  wall->transform()->SetPosition({0, 1.5f, 2.3f});
  wall->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 0.1f});
  wall->SetLayer(kSightLayer);
  made_.push_back(wall);
  // The wall was created in this frame; without the sync a physics query could still miss its
  // collider.
  engine::Physics::SyncTransforms();
  // The wall fills z 2.25 to 2.35 and the target is at 2.5. The failed search also has to drop
  // near, which the first search had selected.
  device_->placed = {&hidden};
  EXPECT_FALSE(t.SearchVisibleTarget()) << "in reach, on the ray, behind a wall";
  EXPECT_EQ(t.GetSelectedTarget(), nullptr);
}

// The search runs on frames whose number divides by 4. An offer made there has to survive the
// three frames after it, even though the list is already empty, and go away on the fourth.
TEST_F(PlaceableDevices, BetweenSearchesThePromptKeepsItsLastValue) {
  device_->config.SearchInterval = 4;
  Controller& t = Make();
  MakeWeapon();  // another item in the hands
  Placed target(1, {0, 1.5f, 2});
  device_->placed = {&target};
  auto offered = [&] { return agent_->GetRequestChannels().GetFirst(6) == t.GetOperatePrompt(); };
  bool searched = false;
  // Four frames in a row always include a search frame, so eight are enough; the bound keeps a
  // frame counter that stands still from hanging the test.
  for (int i = 0; i < 8 && !searched; ++i) {
    Tick(0.02f);
    t.UpdateStates();
    searched = engine::Time::frameCount() % 4 == 0;
  }
  ASSERT_TRUE(searched);
  ASSERT_TRUE(offered());
  device_->placed.clear();
  do {
    Tick(0.02f);
    t.UpdateStates();
    if (engine::Time::frameCount() % 4 != 0) EXPECT_TRUE(offered()) << "not a search frame: still offered";
  } while (engine::Time::frameCount() % 4 != 0);
  EXPECT_FALSE(offered()) << "the next search finds nothing";
}

// Two rates are at work: the target is chosen every fourth frame, but its look score is worked out
// on every frame. A lower Minor is a better look, and the maximum stands for no scored target.
TEST_F(PlaceableDevices, ThePromptsLookScoreFollowsTheSelectedTargetOnEveryFrame) {
  device_->config.SearchInterval = 4;
  Controller& t = Make();
  MakeWeapon();
  Placed target(1, {0, 1.5f, 2});
  device_->placed = {&target};
  auto minor = [&] { return t.GetOperatePrompt()->GetOrderKey().Minor; };
  // Runs at least one frame and stops right after a search frame, so the frame that follows is the
  // first to score the new selection.
  auto toSearch = [&] {
    do {
      Tick(0.02f);
      t.UpdateStates();
    } while (engine::Time::frameCount() % 4 != 0);
  };
  auto frame = [&] {
    Tick(0.02f);
    t.UpdateStates();
  };
  toSearch();
  ASSERT_EQ(t.GetSelectedTarget(), &target);
  EXPECT_EQ(minor(), OrderKey::MaxValue().Minor) << "the look test runs before the frame's search";
  frame();
  const int32_t onRay = minor();
  EXPECT_LT(onRay, OrderKey::MaxValue().Minor);

  // From the ray to 0.4 m aside at 2 m is about 11 degrees. The controller isn't told of the move;
  // it has to read the position again.
  target.GetTransform()->SetPosition({0.4f, 1.5f, 2});
  frame();
  ASSERT_NE(engine::Time::frameCount() % 4, 0);
  EXPECT_GT(minor(), onRay) << "scored again off the ray between searches";

  device_->placed.clear();
  toSearch();
  // The search frame drops the target after its look test has run, so the score returns to the
  // maximum one frame later.
  frame();
  EXPECT_EQ(minor(), OrderKey::MaxValue().Minor) << "no target selected";
}

// Both halves enter the same state and run one update; the difference is the valid flag. An
// invalid placement ends in a request to switch items and must not reach the deploy state.
TEST_F(PlaceableDevices, ConfirmingDeploysAValidPlacementAndSwitchesBackFromAnInvalidOne) {
  Controller& t = Make();
  agent_->SetHeldController(&t);
  t.valid = false;
  t.SetStateFlag(0, 1);
  t.GetStateSlotC()->Enter();
  t.UpdateStates();
  ASSERT_TRUE(agent_->GetLastSwitchRequest());
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItemThen);
  EXPECT_NE(Current(t), t.GetDeployState());
  t.valid = true;
  t.GetStateSlotC()->Enter();
  t.UpdateStates();
  EXPECT_EQ(Current(t), t.GetDeployState());
}

// The marks lie at 0.3 s (lead), 1.3 s (lead plus half of 2 s) and 2.3 s (end). The steps add up
// to 0.35, 1.25, 1.35 and 2.4 s, so each mark is tested from just before or just after it.
TEST_F(PlaceableDevices, TheDeployRunsItsPhasesAndPlacesOnce) {
  device_->config.DeployLeadTime = 0.3f;
  device_->config.DeployTime = 2;
  device_->config.DeploySplit = 0.5f;
  Controller& t = Make();
  t.GetDeployState()->Enter();
  EXPECT_TRUE(t.IsBusy());
  ASSERT_EQ(Count(360), 1u);
  EXPECT_EQ(std::get<2>(Sent(360)[0]), 1) << "announced with mode 1";
  Step(0.35f);
  EXPECT_EQ(view_.shown, (std::vector<std::string>{"deploy start", "deploy 1"}));
  Step(0.9f);
  EXPECT_TRUE(Sent191().empty());
  Step(0.1f);
  ASSERT_EQ(Sent191().size(), 1u) << "after the lead and the first phase";
  EXPECT_EQ(Sent191()[0], (testing::RecordingChannels::Entry{191, 77, 701, 0}));
  EXPECT_EQ(Count(362), 1u) << "placed after 701";
  // Busy ends with the placement and not with the state, which is why running out the second phase
  // sends no cancel.
  EXPECT_FALSE(t.IsBusy());
  Step(1.05f);
  EXPECT_EQ(Current(t), t.GetDefaultState());
  EXPECT_EQ(Count(360), 1u) << "no cancel";
}

// There are two ways out of a busy deploy: entering another state, which must stay the current
// one, and losing validity, which leads back to the default state. Each sends one cancel.
TEST_F(PlaceableDevices, ADeployLeftEarlyOrMadeInvalidCancelsOnce) {
  Controller& t = Make();
  t.GetDeployState()->Enter();
  Step(0.1f);
  t.GetStateSlotC()->Enter();
  EXPECT_EQ(Current(t), t.GetStateSlotC()) << "left early: no return to the default state";
  ASSERT_EQ(Count(360), 2u);
  EXPECT_EQ(std::get<2>(Sent(360)[1]), 2) << "one cancel, mode 2";
  EXPECT_FALSE(t.IsBusy());
  t.CancelDeploy(true);
  EXPECT_EQ(Count(360), 2u) << "a second cancel does nothing";

  t.GetDeployState()->Enter();
  t.valid = false;
  Step();
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "invalid while busy";
  // Two entries from the first round, then one start and one cancel from the second.
  EXPECT_EQ(Count(360), 4u);
  EXPECT_EQ(Count(362), 0u);
}

// A refused request leaves the controller busy, so the same call can be made again and goes
// through once the view has nothing pending. Sending it is what ends the busy state.
TEST_F(PlaceableDevices, NoPlacementIsSentWhileOneIsPending) {
  Controller& t = Make();
  t.SetBusy(true);
  view_.pending = true;
  t.RequestPlacementDefault();
  EXPECT_EQ(Count(362), 0u);
  EXPECT_TRUE(t.IsBusy());
  view_.pending = false;
  t.RequestPlacementDefault();
  EXPECT_EQ(Count(362), 1u);
  EXPECT_FALSE(t.IsBusy());
}

// A split of 0.25 cuts the 4 s into 1 s and 3 s, and the countdown shows 4 x 0.5 = 2 s.
TEST_F(PlaceableDevices, TheOperateSplitsItsTimeAndAPromptWithoutATargetIsLogged) {
  device_->config.OperateTime = 4;
  device_->config.OperateSplit = 0.25f;
  device_->config.CountdownScale = 0.5f;
  Controller& t = Make();
  {
    kestrel::testing::LogCapture log;
    t.ShowOperatePrompt(1);
    EXPECT_TRUE(log.Contains("frame " + std::to_string(engine::Time::frameCount())));
  }
  std::vector<float> countdowns;
  std::function<void()> request;
  battle::BattleHints::GetInstance().SetTimedEntrySink([&](float d, std::function<void()> callback) {
    countdowns.push_back(d);
    request = std::move(callback);
  });
  Placed target(1, {0, 1.5f, 2});
  device_->placed = {&target};
  t.GetDefaultState()->Enter();
  t.OnOperatePressed();
  ASSERT_EQ(Current(t), t.GetOperateState());
  EXPECT_EQ(t.GetPendingTarget(), &target);
  EXPECT_EQ(Count(364), 1u) << "the operate start";
  // The countdown appears some frames after the press, so the test steps until it does and
  // measures the phases from there.
  for (int i = 0; i < 100 && countdowns.empty(); ++i) Step();
  ASSERT_EQ(countdowns, std::vector<float>{2.0f}) << "once switched";
  Step(0.95f);
  EXPECT_TRUE(Sent191().empty());
  Step(0.1f);
  ASSERT_EQ(Sent191().size(), 1u);
  EXPECT_EQ(std::get<2>(Sent191()[0]), 702) << "after 1 s";
  EXPECT_EQ(view_.shown.back(), "operate 2 30");
  // The time since the countdown is now 3.9 s, just short of the end; the next step takes it to
  // 4.1 s.
  Step(2.85f);
  EXPECT_EQ(Sent191().size(), 1u);
  Step(0.2f);
  ASSERT_EQ(Sent191().size(), 2u);
  EXPECT_EQ(std::get<2>(Sent191()[1]), 703) << "after 3 s more";
  EXPECT_EQ(Current(t), t.GetDefaultState());
  EXPECT_EQ(t.GetPendingTarget(), nullptr);
  ASSERT_TRUE(request);
  // The callback is run by hand after the operate has ended, and it still sends its request.
  request();
  EXPECT_EQ(Count(366), 1u) << "the countdown's request";
}

}  // namespace
}  // namespace kestrel::character
