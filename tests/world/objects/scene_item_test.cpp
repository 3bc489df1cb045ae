// The scout drone in a running battle: destroying and restoring it, its view
// from the scene prefab pool, retrieval, speed and disabling statuses, the
// camera shake under the server's control, the view timer's event, and the
// gauge of a car whose buff names a weapon.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "battle/session/BattleAgents.h"
#include "battle/session/CameraRig.h"
#include "config/ConfigTables.h"
#include "battle/commands/TargetInterfaces.h"
#include "config/SampleTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityWorldHost.h"
#include "world/objects/GameObjectPool.h"
#include "support/LogCapture.h"
#include "battle/BattleManager.h"
#include "battle/manager/CameraShakeSettings.h"
#include "engine/AnimationClip.h"
#include "ui/panels/hints/HintCenter.h"
#include "world/level/LevelFixture.h"
#include "world/objects/SceneItem.h"

namespace kestrel::world::testing {
namespace {

// Keeps the id of each hint shown, in order, so a test can compare the whole list and catch a
// repeated or unwanted hint; the flag passed with the request is ignored.
struct Hints final : ui::HintHandler {
  std::vector<int> shown;
  void Show(const ui::HintRequest& r, bool) override { shown.push_back(r.Id); }
};

// The default index 3 equals the owner slot in the id that Build() composes, so an unchanged
// Operator counts as the car's owner; a test sets 4 to get a stranger.
struct Operator final : IDroneOperator {
  int index = 3;
  bool busy = false;
  int GetPlayerIndex() const override { return index; }
  bool IsOperatorBusy() const override { return busy; }
};

// A player as its use messages name it: the agent of a character with the player's id.
struct PlayerCharacter final : battle::IBattleCharacter {
  int id = 0;
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
};
struct PlayerAgent final : battle::IBattleAgent {
  // Held by value and handed out by address, so the character pointer is good only while the agent
  // lives.
  PlayerCharacter character;
  explicit PlayerAgent(int id) { character.id = id; }
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return &character; }
};

// Sets up tables, settings, hint handler and listeners, but leaves the car to each test: Build()
// is a separate step so that a test can first change the tables the car is built from. View()
// needs a built car, and the view tests also activate it first. The destructor takes everything
// down in an order that keeps raw pointers to the car and to the fixture's members from outliving
// them.
class CarTest : public LevelTest {
 protected:
  static constexpr int kConfig = 301;  // a physics-object and a throwable row
  CarTest() {
    config::testing::LoadSampleTables();
    dir_.Write("settings/SceneSettings.asset",
               R"({"kind": "settings", "type": "SceneSettings", "name": "Scene", "fields": {"Effects": {"DestructionEffects": [{"Name": "", "Value": 1}]}}})");
    ui::HintCenter::RegisterHandler(hints, 0, false);
    // Event 23 goes to counters[0] and event 67 to counters[1], so events[0] and events[1] count
    // them in that order. The destructor repeats the same mapping, since each listener must be
    // removed from the id it was added to.
    for (int i : {23, 67}) EventMessenger::AddListener(EventIds::kValues[i], counters[i == 23 ? 0 : 1]);
    Context().ObjectDestroyed.Add(destroyed);
    // The battle clock starts at 1, and later times in the tests count from there: a view begun
    // now is 6.5 s old at LiveAt(7.5f).
    LiveAt(1);
  }
  ~CarTest() override {
    // View() gives the session a plain pointer to the car, so the focus is cleared before the car
    // is destroyed. The car in turn goes before the listeners, handlers and tables it was built
    // among.
    Session().SetFocus(nullptr);
    car.reset();
    for (int i : {23, 67}) EventMessenger::RemoveListener(EventIds::kValues[i], counters[i == 23 ? 0 : 1]);
    ui::HintCenter::ClearHandlers();
    config::ConfigTables::Clear();
  }
  // The second argument of Compose, 3, is what GetOwnerSlot() later returns. The assignment
  // constructs the new car before it destroys an old one, so a test that builds twice resets `car`
  // first; otherwise two cars with the same id would exist at once.
  void Build() {
    car = std::make_unique<SceneItem>(0, 1, ecs::PackedId(PackedIdUtil::Compose(9, 3, 0, 7)), kConfig, &tool);
  }
  // The focus is set before Attach, so the car is already the viewed object when it fills in the
  // pose. Tests pass this same pose on to the update and detach calls.
  void View() {
    Session().SetFocus(car.get());
    car->Attach(pose);
  }

  /// The car's buff (1) names weapon 7001: 3 rounds a magazine plus one chambered, 6 in all, a shot
  /// every 0.5 s, the refill after 1 x 2 s and firing again after (1 + 0.5) x 2 s; speed 50 percent.
  static void GiveTheCarAGauge() {
    // The row is changed in place in the shared table, so this must run before Build(). The change
    // lasts until the destructor clears the tables, and the next fixture loads fresh ones.
    config::ConfigTables::GetBuffTable()->GetRow(1)->SetEffectId(32);
    config::ConfigTables::GetBuffTable()->GetRow(1)->SetEffectParam(7001);
    config::WeaponRow weapon;
    weapon.SetId(7001);
    weapon.SetColumn19(3);
    weapon.SetReloadKind(1);
    weapon.SetTotalRounds(6);
    weapon.SetShotInterval(0.5f);
    weapon.SetEmptyReloadTime(1);
    weapon.SetReloadTailTime(0.5f);
    weapon.SetColumn33(2);
    AddRow(*config::ConfigTables::GetWeaponTable(), weapon);
    config::EquipmentRow equipment;
    equipment.SetId(7001);
    equipment.SetFactorPercent(50);
    AddRow(*config::ConfigTables::GetEquipmentTable(), equipment);
  }
  // Adds a row by copying the table out, appending, sorting by id and replacing the whole content,
  // so rows stay in ascending id order wherever the new id falls. Ids are not checked for
  // duplicates: a row with an existing id would stand beside the old one, in no fixed order.
  template <class Table, class Row>
  static void AddRow(Table& table, const Row& row) {
    std::vector<Row> rows;
    for (int i = 0; i < table.Count(); ++i) rows.push_back(table.At(i));
    rows.push_back(row);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.GetId() < b.GetId(); });
    table.SetRows(std::move(rows));
  }

  settings::ScoutDroneSettings tool;
  Hints hints_;
  // The hint center takes a shared_ptr, but hints_ is a plain member, so the deleter does nothing.
  // The fixture must therefore outlive the registration, which ClearHandlers() in the destructor
  // ends.
  std::shared_ptr<Hints> hints = std::shared_ptr<Hints>(&hints_, [](Hints*) {});
  int events[2] = {0, 0};
  // Each callback captures the fixture, and the same objects are passed to AddListener and
  // RemoveListener, so they are kept as members rather than made on the spot.
  Callback<> counters[2] = {Callback<>([this] { ++events[0]; }), Callback<>([this] { ++events[1]; })};
  std::vector<std::pair<int32_t, ecs::PackedId>> destroyedEvents;
  battle::ContextEvent<int32_t, ecs::PackedId>::HandlerType destroyed{
      [this](int32_t code, ecs::PackedId id) { destroyedEvents.emplace_back(code, id); }};
  battle::CameraPose pose;
  std::unique_ptr<SceneItem> car;
};

TEST_F(CarTest, AMissingRowOrToolLeavesTheCarUnbuilt) {
  kestrel::testing::LogCapture log;
  SceneItem noRow(0, 1, ecs::PackedId(1), 999, &tool);
  SceneItem noTool(0, 1, ecs::PackedId(2), kConfig, nullptr);
  EXPECT_FALSE(noRow.IsBuilt());
  EXPECT_FALSE(noTool.IsBuilt());
  // Each failed construction logs one such error: one for config 999, which has no row, and one
  // for the null settings.
  EXPECT_EQ(log.Count(engine::LogType::Error, "not built"), 2u) << log.Dump();
  Build();
  EXPECT_TRUE(car->IsBuilt());
  EXPECT_EQ(car->GetOwnerSlot(), 3);
  EXPECT_EQ(GameMain::GetInstance().FindObject(car->GetId()), car.get());
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  const ecs::EntityId entity = car->GetEntity();
  EXPECT_TRUE(world.IsAlive(entity)) << "the car's entity";
  // Release() ends the entity while the car object lives on; leaving the registry is tied to the
  // destruction of the object, which is why the two are checked apart.
  car->Release();
  EXPECT_FALSE(world.IsAlive(entity));
  car.reset();
  EXPECT_EQ(GameMain::GetInstance().FindObject(ecs::PackedId(PackedIdUtil::Compose(9, 3, 0, 7))), nullptr)
      << "the car leaves the registry when it goes";
}

TEST_F(CarTest, DestroyingWhileViewedHintsAndRestoringBringsTheViewBackHidden) {
  Build();
  car->Activate(0.5f);
  ASSERT_NE(car->GetViewComponent(), nullptr);
  const engine::Ref<engine::GameObject> viewObject = car->GetViewObject();
  EXPECT_FALSE(car->GetViewComponent()->IsShown()) << "not placed yet";
  // Activation alone creates the view but keeps it hidden; the first position shows it. The same
  // two steps apply again after a restore.
  car->SetPosition({0, 0, 1});
  EXPECT_TRUE(car->GetViewComponent()->IsShown());
  EXPECT_EQ(car->GetController(), &car->GetRemoteController());

  car->SetDestroyed(false);
  EXPECT_TRUE(destroyedEvents.empty()) << "the same value does nothing";

  // Without a viewer the context event still fires, but the hint and event 23 do not. The view
  // component and controller are gone as well, so callers must expect null from both getters while
  // the car is destroyed.
  car->SetDestroyed(true);  // nobody looks through it
  EXPECT_TRUE(hints_.shown.empty());
  EXPECT_EQ(events[0], 0);
  EXPECT_EQ(car->GetViewComponent(), nullptr);
  EXPECT_EQ(car->GetController(), nullptr);
  EXPECT_EQ(destroyedEvents, (std::vector<std::pair<int32_t, ecs::PackedId>>{{0, car->GetId()}}));
  ASSERT_TRUE(GameObjectPool::Instance());
  EXPECT_EQ(viewObject->transform()->parent(), GameObjectPool::Instance()->transform()) << "the view is pooled";

  car->SetDestroyed(false);
  ASSERT_NE(car->GetViewComponent(), nullptr);
  EXPECT_EQ(car->GetViewObject(), viewObject) << "the pooled view comes back";
  EXPECT_FALSE(viewObject->transform()->parent());
  EXPECT_FALSE(car->GetViewComponent()->IsShown()) << "hidden until placed again";
  EXPECT_EQ(car->GetController(), &car->GetRemoteController());

  // Now the car is the focus, so the same call also shows the hint and raises event 23.
  View();
  car->SetDestroyed(true);
  EXPECT_EQ(hints_.shown, std::vector<int>{SceneItem::kDestroyedHint});
  EXPECT_EQ(events[0], 1);
  car->SetDestroyed(true);
  EXPECT_EQ(events[0], 1) << "no second time";
}

TEST_F(CarTest, OnlyTheOwnerRetrievesAnActiveCarInReachAndInSight) {
  Build();
  car->SetPosition({0, 0, 1.5f});
  EXPECT_FALSE(car->CanRetrieve(3, {}, {0, 0, 1})) << "stowed";
  car->Activate(0);
  // Placed again after activation, so the checks below don't depend on whether Activate keeps an
  // earlier position.
  car->SetPosition({0, 0, 1.5f});
  EXPECT_TRUE(car->CanRetrieve(3, {}, {0, 0, 1}));
  EXPECT_FALSE(car->CanRetrieve(4, {}, {0, 0, 1})) << "another player";
  EXPECT_FALSE(car->CanRetrieve(3, {}, {0, 0, -1})) << "looking away";
  // The wall stands at z 0.75, halfway between the eye at the origin and the car at z 1.5, and
  // blocks the line between them.
  Ref<BoxCollider> wall = Box("wall", {0, 0, 0.75f}, {2, 2, 0.1f});
  EXPECT_FALSE(car->CanRetrieve(3, {}, {0, 0, 1})) << "behind a wall";
  // Removed at once, so the last refusal can only come from the destroyed flag and not from the
  // wall.
  engine::Object::DestroyImmediate(wall->gameObject().get());
  car->SetDestroyed(true);
  EXPECT_FALSE(car->CanRetrieve(3, {}, {0, 0, 1})) << "destroyed";
}

TEST_F(CarTest, StatusesSlowAndDisableTheCar) {
  Build();
  Operator owner;
  car->Activate(0);
  car->TakeLocalControl(SceneItem::kModeC);
  EXPECT_TRUE(car->GetLocalController().IsFreeMode());
  car->SetOperator(&owner, 1);
  EXPECT_TRUE(car->CanUseAction());
  EXPECT_FLOAT_EQ(car->GetMaxSpeed(), tool.MaxSpeed);
  car->GetStatus().SetValue(41, 1);
  EXPECT_FLOAT_EQ(car->GetMaxSpeed(), tool.MaxSpeed / 2);
  // Each status is set back to 0 before the next, which proves that either one disables the car by
  // itself.
  for (int key : {7, 26}) {
    car->GetStatus().SetValue(key, 1);
    EXPECT_TRUE(car->IsDisabled()) << key;
    EXPECT_FALSE(car->CanUseAction()) << key;
    car->GetStatus().SetValue(key, 0);
  }
  Operator other;
  other.index = 4;
  // A second argument of 0 lets go and 1 takes over. Letting go is ignored unless it comes from
  // the current operator, while taking over replaces whoever is there.
  car->SetOperator(&other, 0);
  EXPECT_EQ(car->GetOperator(), &owner) << "only the operator clears itself";
  car->SetOperator(&other, 1);
  EXPECT_FALSE(car->CanUseAction()) << "not the owner";
}

// The use messages set the operator: a player in control operates the car until that player lets go of it;
// another player's letting go leaves it operated.
TEST_F(CarTest, TheUseMessagesMakeThePlayerInControlTheOperator) {
  Build();
  PlayerAgent ownerAgent(3), otherAgent(4);
  int changes = 0;
  car->onOperatorChanged = [&] { ++changes; };
  car->Interact(&ownerAgent, SceneItem::kInControl);
  ASSERT_NE(car->GetOperator(), nullptr);
  EXPECT_EQ(car->GetOperator()->GetPlayerIndex(), 3);
  car->Interact(&otherAgent, SceneItem::kUseEnded);
  EXPECT_EQ(car->GetOperator()->GetPlayerIndex(), 3) << "only the operator lets go";
  // Codes 2 and 3 neither change the operator nor raise onOperatorChanged.
  car->Interact(&ownerAgent, 2);
  car->Interact(&ownerAgent, 3);
  EXPECT_EQ(car->GetOperator()->GetPlayerIndex(), 3) << "viewing through it keeps the control";
  car->Interact(&ownerAgent, SceneItem::kUseEnded);
  EXPECT_EQ(car->GetOperator(), nullptr);
  car->Interact(nullptr, SceneItem::kInControl);
  EXPECT_EQ(car->GetOperator(), nullptr) << "no agent, no operator";
  // Of the six messages only the owner's taking control and its final letting go count; the
  // stranger's release, the two viewing codes and the null agent change nothing.
  EXPECT_EQ(changes, 2);
}

TEST_F(CarTest, TheShakeRunsOnlyUnderTheServersControlForAFifthOfASecond) {
  Build();
  car->Activate(0);
  View();
  // A roll of 5 degrees gives the shake its cause; the same aim under local control must not start
  // one.
  car->SetAimRotation(engine::Quaternion::Euler(0, 0, 5));
  car->TakeLocalControl(SceneItem::kModeA);
  car->LateUpdatePose(pose);
  EXPECT_FALSE(car->IsShaking()) << "not while driven here";
  car->ReleaseToRemoteControl();
  car->LateUpdatePose(pose);
  EXPECT_TRUE(car->IsShaking());
  EXPECT_EQ(car->GetViewComponent()->shakes, 1);
  // Euler angles may come back as 0 to 360, so values above 180 are shifted down first: 358.5
  // becomes -1.5. The resulting roll must stay within 2 degrees although the aim rolls by 5.
  EXPECT_LE(std::fabs(pose.rotation.eulerAngles().z - 360 * (pose.rotation.eulerAngles().z > 180)), 2.0f);
  car->SetAimRotation(engine::Quaternion::identity());
  // Three frames of 0.1 s make 0.3 s, past the 0.2 s of the shake. The aim was levelled before,
  // and the count staying at 1 shows that no second shake began.
  for (int i = 0; i < 3; ++i) {
    Frame(0.1);
    car->LateUpdatePose(pose);
  }
  EXPECT_FALSE(car->IsShaking()) << "over after 0.2 s";
  EXPECT_EQ(car->GetViewComponent()->shakes, 1);
}

TEST_F(CarTest, ACarReactsToABlastNearItStrictlyAndEachTickRunsTheReactionOut) {
  dir_.Write("settings/CameraShakeSettings.asset",
             R"({"kind": "settings", "type": "CameraShakeSettings", "name": "Shake", "fields": {}})");
  battle::CameraShakeSettings* shake = battle::CameraShakeSettings::GetInstance();
  ASSERT_NE(shake, nullptr);
  shake->NearDistance = 5;
  shake->MiddleDistance = 10;
  shake->FarDistance = 20;
  // The first clip belongs to level 1, and its 0.5 s is the length of the reaction timed below.
  shake->ShakeClips = {engine::AnimationClip::Create("near", 0.5f), engine::AnimationClip::Create("middle", 0.5f),
                       nullptr};
  Build();
  Context().AddSelectableItem(car.get());
  battle::BattleManager::Begin();
  // A distance of 5 is well inside MiddleDistance, yet the level stays 0: the car reacts only
  // below NearDistance, so 4 gives level 1 and 5 gives nothing.
  battle::BattleManager::GetInstance()->UpdateDistanceLevels({5, 0, 0});
  EXPECT_EQ(car->GetShakeState().level, 0) << "exactly at the near distance: nothing";
  battle::BattleManager::GetInstance()->UpdateDistanceLevels({4, 0, 0});
  EXPECT_EQ(car->GetShakeState().level, 1);
  Frame(0.3);
  car->Tick();
  EXPECT_NEAR(car->GetShakeState().time, 0.3f, 1e-5f);
  // The time adds up to 0.6 s, more than the clip's 0.5 s, so this Tick resets the level to 0.
  Frame(0.3);
  car->Tick();
  EXPECT_EQ(car->GetShakeState().level, 0) << "past the clip's 0.5 s";
  // The context was given a plain pointer, so the car is taken out before the fixture destroys it.
  Context().RemoveSelectableItem(car.get());
  battle::BattleManager::End();
}

TEST_F(CarTest, TheViewEventComesOnceSevenSecondsIntoTheView) {
  Build();
  car->Activate(0);
  View();
  EXPECT_FALSE(car->GetViewComponent()->GetVisibilityMask() & character::DeviceItemView::kOutsideBit)
      << "hidden from its own viewer";
  EXPECT_TRUE(pose.ownSettings);
  LiveAt(7.5f);
  car->UpdatePose(pose);
  EXPECT_EQ(events[1], 0);
  // The view began at 1, so the event is due at 8: 7.5 is too early and 8.5 is past it. The second
  // update at the same time shows that it isn't raised again.
  LiveAt(8.5f);
  car->UpdatePose(pose);
  car->UpdatePose(pose);
  EXPECT_EQ(events[1], 1);
  car->Detach(pose);
  EXPECT_TRUE(car->GetViewComponent()->GetVisibilityMask() & character::DeviceItemView::kOutsideBit);
  EXPECT_EQ(car->GetViewComponent()->leaves, 1);
}

struct Target final : battle::IBattleObject {
  ecs::PackedId GetId() const override { return ecs::PackedId(77); }
  battle::BuffSet* GetBuffSet() override { return nullptr; }
};

struct AimedState final : character::DeviceControlState {
  using DeviceControlState::DeviceControlState;
  // GetActionTarget() is const but returns a non-const pointer, hence mutable. Tests compare only
  // the address of this object.
  mutable Target target;
  battle::IBattleObject* GetActionTarget() const override { return &target; }
};

TEST_F(CarTest, AWeaponBuffGivesTheCarAGaugeThatSetsItsSpeedAndRefillsOnTheBattleClock) {
  Build();
  EXPECT_EQ(car->GetGauge(), nullptr);
  EXPECT_EQ(car->GetGaugeValue(), 0);
  EXPECT_FALSE(car->IsDrivenByOwner()) << "only a car with a gauge";
  // Destroyed before the rebuild because both cars share one id, and because the gauge appears
  // only on a car built after the tables name a weapon.
  car.reset();

  GiveTheCarAGauge();
  Build();
  character::DeviceMagazine* gauge = car->GetGauge();
  ASSERT_NE(gauge, nullptr);
  // 3 in the magazine plus 1 chambered make 4, so a full gauge reads above its maximum of 3; the
  // spare rounds are 6 - 4 = 2.
  EXPECT_EQ(car->GetGaugeValue(), 4) << "a magazine and the chambered round";
  EXPECT_EQ(car->GetGaugeMax(), 3);
  EXPECT_EQ(gauge->GetSpare(), 2);
  EXPECT_FLOAT_EQ(car->GetMaxSpeed(), tool.MaxSpeed * 0.5f);

  // Engine time in frames of 0.1 s (a frame's step is capped).
  auto Run = [this](double seconds) {
    // Splits the time into steps of at most 0.1 s: 0.51 gives five full frames and one of 0.01.
    // The 1e-6 bound keeps a rounding leftover from adding another frame.
    for (; seconds > 1e-6; seconds -= 0.1) Frame(std::min(seconds, 0.1));
  };
  for (int shot = 0; shot < 4; ++shot) {
    ASSERT_TRUE(gauge->CanFire()) << shot;
    gauge->Consume();
    EXPECT_TRUE(gauge->InCooldown()) << shot;
    Run(0.51);
  }
  EXPECT_EQ(gauge->GetLoaded(), 0);
  EXPECT_TRUE(gauge->IsRefilling()) << "the last round starts a refill of the two spare ones";
  // Run() moved engine time only, so the refill began at battle time 1 and is due at 3: 2.9 still
  // finds the magazine empty, and 3.1 loads both rounds.
  LiveAt(2.9f);
  car->Tick();
  EXPECT_EQ(gauge->GetLoaded(), 0) << "1 x 2 s of battle time";
  LiveAt(3.1f);
  car->Tick();
  EXPECT_EQ(gauge->GetLoaded(), 2);
  EXPECT_EQ(gauge->GetSpare(), 0);
  EXPECT_FALSE(gauge->IsRefilling());
  EXPECT_FALSE(gauge->CanFire()) << "firing waits for the reload's end on engine time";
  // Engine time since the last shot is 0.51 + 2.0 = 2.51 s, short of the 3 s; the next 0.6 s
  // brings it to 3.11 s.
  Run(2.0);
  EXPECT_FALSE(gauge->CanFire()) << "3 s after the last shot";
  Run(0.6);
  EXPECT_TRUE(gauge->CanFire());
  gauge->Consume();
  Run(0.6);
  gauge->Consume();
  EXPECT_FALSE(gauge->IsRefilling()) << "without spare rounds the magazine stays empty";
  EXPECT_FALSE(gauge->CanFire());
}

TEST_F(CarTest, TheActionTargetIsTheOwnersDrivingStatesUnlessTheCarIsJammed) {
  GiveTheCarAGauge();
  Build();
  Operator owner;
  // Lives on the test's stack and so dies before the fixture's car; the switch to the idle state
  // at the end takes it out of the state machine in time.
  AimedState aimed(car->GetLocalController());
  car->Activate(0);
  car->GetLocalController().GetStateMachine().ChangeState(&aimed);
  car->SetOperator(&owner, 1);
  EXPECT_EQ(car->GetActionTarget(), nullptr) << "under the server's control";
  // Taking control leaves the state chosen above in place, so its target shows as soon as the
  // owner drives.
  car->TakeLocalControl(SceneItem::kModeA);
  EXPECT_TRUE(car->IsDrivenByOwner());
  EXPECT_EQ(car->GetActionTarget(), &aimed.target);
  ASSERT_NE(car->GetLocalController().GetWeapon(), nullptr) << "a car with a gauge drives a weapon";
  car->TakeLocalControl(SceneItem::kModeB);
  EXPECT_TRUE(car->GetLocalController().IsFixedMode());
  car->TakeLocalControl(SceneItem::kModeC);
  EXPECT_TRUE(car->GetLocalController().IsFreeMode());
  EXPECT_FALSE(car->GetLocalController().IsFixedMode());
  car->GetStatus().SetValue(26, 1);
  EXPECT_EQ(car->GetActionTarget(), nullptr) << "the post effect at full strength";
  // Cleared first, so the next refusal comes from the operator alone.
  car->GetStatus().SetValue(26, 0);
  Operator other;
  other.index = 4;
  car->SetOperatorRaw(&other);
  EXPECT_EQ(car->GetActionTarget(), nullptr) << "another operator";
  EXPECT_FALSE(car->IsDrivenByOwner());
  car->SetOperatorRaw(&owner);
  car->GetLocalController().GetIdleState().SwitchTo();
  EXPECT_EQ(car->GetActionTarget(), nullptr) << "the start state aims at nothing";
}

}  // namespace
}  // namespace kestrel::world::testing
