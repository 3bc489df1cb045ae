// The local player through the battle start with the sample loadout against a
// loopback battle peer: engine input (axes, keys, mouse) is all the test sets;
// the session runs the local agent, its held item reads the input, and the
// requests that leave arrive decoded at the peer.
#include <chrono>
#include <thread>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>

#include "battle/modes/ObjectiveController.h"
#include "battle/sensors/TriggerSensor.h"
#include "battle/session/InputState.h"
#include "character/CharacterFixture.h"
#include "presentation/items/ItemViewTypes.h"
#include "presentation/items/StowingEquipmentView.h"
#include "render/ModelLoader.h"
#include "render/models/ModelAsset.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/core/UseBindings.h"
#include "character/core/WeaponItem.h"
#include "battle/ObjectOwner.h"
#include "character/items/BuiltInControllers.h"
#include "character/core/CharacterComponents.h"
#include "character/OpeningFake.h"
#include "character/items/BarricadeController.h"
#include "character/items/ThrownChargeController.h"
#include "character/items/HeatChargeController.h"
#include "character/items/ScoutDroneController.h"
#include "character/items/ScoutDroneNotices.h"
#include "character/items/ShieldController.h"
#include "character/items/WireObstacleController.h"
#include "character/items/SupplyPackController.h"
#include "character/items/InterceptorController.h"
#include "character/items/SurfaceDeviceController.h"
#include "character/items/DeviceSupport.h"
#include "world/scene_objects/SupplyBoxes.h"
#include "settings/PlacedToolConfigs.h"
#include "settings/DeviceToolConfigs.h"
#include "world/scene_objects/Devices.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/PlacedDevices.h"
#include "character/items/PrimedThrowableController.h"
#include "character/items/QuickUseItemController.h"
#include "character/weapons/MeleeController.h"
#include "character/items/DualSightRifleController.h"
#include "character/operations/OperationButtons.h"
#include "presentation/items/WeaponViews.h"
#include "peers/ClientSightModes.h"
#include "character/items/WallReinforcementController.h"
#include "world/level/InteractPoint.h"
#include "character/items/ExplosiveController.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "world/objects/SceneItemToolItem.h"
#include "world/scene_objects/VolumeSensor.h"
#include "config/ConfigTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/operation_tables.gen.h"
#include "character/items/PlaceableDeviceItem.h"
#include "character/local_agent/LocalAgentFrameHooks.h"
#include "character/local_agent/ScreenButtonInputs.h"
#include "character/operations/ActionChannelButton.h"
#include "battle/DelayedCall.h"
#include "battle/routing/MessageRoutes.h"
#include "battle/systems/BattleHints.h"
#include "battle/BattleFlag.h"
#include "battle/BattleManager.h"
#include "battle/effects/Effects.h"
#include "peers/ObjectPlacements.h"
#include "peers/PeerDrone.h"
#include "peers/ClientQuickUses.h"
#include "peers/ClientThrownCharges.h"
#include "peers/ClientGunActions.h"
#include "peers/ClientGuns.h"
#include "peers/PeerMateDowned.h"
#include "peers/PeerPlayers.h"
#include "character/items/ReviveController.h"
#include "character/items/TwoSidedDeviceController.h"
#include "character/weapons/OperateController.h"
#include "character/weapons/WeaponVariants.h"
#include "world/level/OperableSite.h"
#include "world/scene_objects/SceneObjectView.h"
#include "net/battle/messages/messages_devices.gen.h"
#include "net/battle/messages/messages_events.gen.h"
#include "peers/PeerPlayers.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "session/AssetProvider.h"
#include "session/PreloadList.h"
#include "settings/PlaceableDeviceConfig.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/sound_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "settings/ToolAssets.h"
#include "settings/PlacedToolConfigs.h"
#include "support/AssetTableSource.h"
#include "core/PackedIdUtil.h"
#include "character/items/ThrownProjectileControllers.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/AgentOperation.h"
#include "character/operations/OperationSlots.h"
#include "character/operations/PanelOperation.h"
#include "character/weapons/WeaponController.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchInput.h"
#include "engine/Behaviour.h"
#include "bot/BattleView.h"
#include "bot/Bot.h"
#include "bot/BotPlan.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "world/BattleServerFixture.h"
#include "battle/context/SceneObjectFactory.h"
#include "engine/physics/Rigidbody.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "world/scene_objects/ObjectFactory.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/walls/WallBlockOwner.h"
#include "world/GameLayers.h"
#include "world/GameMain.h"
#include "world/queries/PhysicsQuery.h"
#include "character/items/TargetDeviceController.h"
#include "world/queries/PrefabCaches.h"
#include "world/scene_objects/ThrownObjects.h"
#include "ecs/instances/GameComponents.h"
#include "world/scene_objects/SceneObjectWrapper.h"
#include "world/scene_objects/SpawnedPhysicsObject.h"
#include "engine/SerializedAsset.h"
#include "engine/physics/Physics.h"
#include "world/level/LevelComponents.h"

namespace kestrel::world {
namespace {

namespace key = engine::KeyCode;
using engine::Input;

std::string ClassOf(const character::ActionState* s) {
  if (!s) return "none";
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*s).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(*s).name();
  std::free(name);
  return out.substr(out.rfind("::") + 2);
}

class LocalPlayerTest : public character::testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    // As the program wires it: no control view headless, the agent reads the engine's input.
    character::LocalCharacterAgent::SetEditorKeyboardEnabled(true);
    // The sample battle settings' acceleration (the fixture's own settings have none).
    savedAcceleration_ = Settings().AccelerationSettings.Acceleration;
    Settings().AccelerationSettings.Acceleration = 10;
    floor_ = engine::GameObject::Create("Floor");
    floor_->transform()->SetPosition({0, -0.5f, 0});
    floor_->transform()->SetLocalScale({50, 1, 50});
    floor_->AddComponent<engine::BoxCollider>();
    engine::Physics::SyncTransforms();
    // The thrown grenade's scene object as the program makes it: its view and its body by the sample rows' paths.
    grenadeView_ = engine::GameObject::Create("GrenadeView");
    grenadeView_->SetActive(false);
    grenadeView_->AddComponent<world::PhysicsObjectView>();
    render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + "objects/grenade", grenadeView_, 0);
    grenadeBody_ = MakeGrenadeBody();
    render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + "items/grenade", grenadeBody_, 0);
    world::ObjectFactory::Install();
    BeforeStart();
    server_.Connect();
    Session().SetLocalPlayerId(1);
    Session().CreateLocalCharacter(Spawn(1, PrimaryEquipment(), SecondEquipment(), Entries()));
    agent_ = dynamic_cast<character::LocalCharacterAgent*>(Context().GetLocalAgent());
    ASSERT_NE(agent_, nullptr) << "the battle start makes the local agent";
    {
      kestrel::testing::LogCapture quiet;  // the start's views and participant records are not made here
      Session().Start(now_);
    }
    Input::SetCursorLocked(true);
  }
  /// Runs with the tables loaded, before the local character is made.
  virtual void BeforeStart() {}
  /// The thrown grenade's body prefab (inactive).
  virtual engine::Ref<engine::GameObject> MakeGrenadeBody() {
    engine::Ref<engine::GameObject> body = engine::GameObject::Create("GrenadeBody");
    body->SetActive(false);
    body->AddComponent<engine::Rigidbody>();
    body->AddComponent<engine::SphereCollider>();
    body->AddComponent<world::PhysicsObjectBody>();
    return body;
  }
  /// The character's entries (none: only the loadout and the fixed items).
  virtual std::vector<int32_t> Entries() const { return {}; }
  /// The first loadout place's equipment (the sample rifle).
  virtual int32_t PrimaryEquipment() const { return 1001; }
  /// The second loadout place's equipment (the sample grenade).
  virtual int32_t SecondEquipment() const { return 1002; }
  void TearDown() override {
    Input::Reset();
    engine::TouchInput::Reset();
    battle::InputState::GetInstance().ResetAll();
    Session().Release();
    // As the battle's end does it: the recorded commands go while the objects they act on are still kept.
    Session().ClearTimeline();
    battle::SceneObjectFactory::SetMaker({});
    world::SceneObjectStore::Clear();
    render::PrefabRegistry::Clear();
    if (render::ObjectPool::HasInstance()) engine::Object::DestroyImmediate(render::ObjectPool::GetInstance()->gameObject());
    engine::Object::DestroyImmediate(grenadeView_.get());
    engine::Object::DestroyImmediate(grenadeBody_.get());
    character::LocalCharacterAgent::SetEditorKeyboardEnabled(false);
    Settings().AccelerationSettings.Acceleration = savedAcceleration_;
    engine::Object::Destroy(floor_);
    AgentWorld::TearDown();
  }
  /// One battle frame as the main game runs it: the session's update, then the input reset.
  void Frame(const std::function<void()>& input = {}) {
    AdvanceEngineTime(kStep);
    // Key and wheel events belong to the engine frame they are set in, as the host sets them.
    if (input) input();
    now_ += kStep;
    Session().GetClock().SetTime(now_);
    Session().Update();
    battle::InputState::GetInstance().ResetFrame();
    server_.Pump([] { return true; });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  /// A key pressed for one frame and released the next.
  void Tap(int k) {
    Frame([k] { Input::SetKey(k, true); });
    Frame([k] { Input::SetKey(k, false); });
  }
  void Wheel() {
    Frame([] { Input::SetMouseScrollDelta({0, 1}); });
  }
  // The peer reads on its own thread: what was sent is counted only once it has all arrived.
  std::map<uint32_t, int> Decoded() {
    EXPECT_TRUE(server_.Settle()) << "the peer took in every request sent";
    std::map<uint32_t, int> ids;
    for (const auto& r : server_.Received()) {
      EXPECT_NE(r.message, nullptr) << "the peer could not decode message " << r.id;
      ++ids[r.id];
    }
    return ids;
  }
  static settings::BattleSettings& Settings() {
    return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
  }
  character::Character& Own() { return *agent_->GetCharacterRef(); }

  static constexpr float kStep = 1.0f / 30;
  testing::BattleServer server_;
  character::LocalCharacterAgent* agent_ = nullptr;
  float now_ = 10;
  engine::Ref<engine::GameObject> floor_;
  engine::Ref<engine::GameObject> grenadeView_, grenadeBody_;
  float savedAcceleration_ = 0;
};

TEST_F(LocalPlayerTest, EveryItemOfTheSampleLoadoutGetsTheControllerOfItsKind) {
  Frame();  // the agent's first frame in the started battle gives its items their controllers
  character::Character& c = Own();
  ASSERT_NE(c.GetLoadoutEquipment1(), nullptr);
  ASSERT_NE(c.GetLoadoutEquipment2(), nullptr);
  auto* rifle = agent_->GetPrimarySlotController();
  auto* grenade = agent_->GetAlternateSlotController();
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(grenade, nullptr);
  EXPECT_NE(dynamic_cast<character::WeaponController*>(rifle), nullptr);
  EXPECT_NE(dynamic_cast<character::ThrowableKind26Controller*>(grenade), nullptr);
  ASSERT_NE(c.GetFixedEquipment3(), nullptr);
  EXPECT_NE(dynamic_cast<character::BodyOverrideController*>(
                agent_->FindController(c.GetFixedEquipment3()->GetSlotId())),
            nullptr);
  for (character::Equipment* fixed : {c.GetFixedEquipment4(), c.GetFixedEquipment5()}) {
    ASSERT_NE(fixed, nullptr);
    EXPECT_NE(dynamic_cast<character::BuiltInItemController*>(agent_->FindController(fixed->GetSlotId())), nullptr)
        << "fixed item " << fixed->GetEquipmentId();
  }
  EXPECT_EQ(agent_->DescribeControllers().size(), 5u);
}

TEST_F(LocalPlayerTest, TheLocalCharacterAnswersOtherTeamsSensorsAndOwnTeamsIgnoreIt) {
  Frame();  // the agent's first battle frame gives it its movement controller
  ASSERT_NE(agent_->GetController(), nullptr);
  world::CharacterSensorContact::Attach(*agent_);
  world::CharacterSensorContact::Attach(*agent_);
  engine::Ref<engine::GameObject> object = agent_->gameObject();
  EXPECT_TRUE(object->CompareTag(world::VolumeSensor::kCharacterTag));
  ASSERT_EQ(object->GetComponents<world::CharacterSensorContact>().size(), 1u) << "once per object";
  engine::Ref<world::CharacterSensorContact> contact = object->GetComponent<world::CharacterSensorContact>();
  const int32_t team = Own().GetTeamId();
  EXPECT_EQ(contact->GetContactTeam(), team);

  const config::PhysicsObjectRow* row = config::ConfigTables::GetPhysicsObjectTable()->GetRow(303);
  world::VolumeSensor mate(ecs::PackedId(PackedIdUtil::Compose(15, 2, 0, 7)), row, team);
  world::VolumeSensor opponent(ecs::PackedId(PackedIdUtil::Compose(15, 3, 0, 7)), row, team + 1);
  engine::Collider& body = *agent_->GetController();
  const int before = world::CharacterSensorContact::TotalTouches();
  EXPECT_EQ(mate.CheckContact(body), team) << "a mate's sensor learns only the team";
  EXPECT_EQ(contact->GetTouches(), 0);
  EXPECT_EQ(opponent.CheckContact(body), team + 1) << "the character answers with the device's team";
  EXPECT_EQ(contact->GetTouches(), 1);
  EXPECT_EQ(world::CharacterSensorContact::TotalTouches(), before + 1);
}

TEST_F(LocalPlayerTest, EngineInputMovesAimsFiresReloadsAndCrouchesThroughTheSession) {
  Frames(30);  // the hands take up the rifle
  auto* rifle = dynamic_cast<character::WeaponController*>(agent_->GetPrimarySlotController());
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(agent_->GetHeldController(), rifle) << ClassOf(agent_->GetHeldController()
                                                               ? agent_->GetHeldController()->GetStateMachine().GetCurrent()
                                                               : nullptr);
  EXPECT_GE(Session().GetLocalAgentFrames(), 30u) << "the session's update runs the local agent";
  EXPECT_EQ(agent_->GetFrameCount(), Session().GetLocalAgentFrames());

  // Walk forward.
  const engine::Vector3 start = Own().GetPosition();
  Input::SetAxis("Vertical", 1);
  Frames(60);
  Input::SetAxis("Vertical", 0);
  Frames(5);
  const engine::Vector3 walked = Own().GetPosition();
  EXPECT_GT((walked - start).magnitude(), 1.0f) << "the stick moved the character";
  // Turn a quarter to the right (the look axes times 2 are degrees a frame): the view and the aim turn,
  // and forward is now along +x.
  Input::SetAxis("Mouse X", 0.75f);
  Frames(60);
  Input::SetAxis("Mouse X", 0);
  Frames(2);
  EXPECT_NEAR(Own().GetViewRotation().eulerAngles().y, 90, 1) << "the look turned the view";
  EXPECT_NEAR(Own().GetAimAngles().y, 90, 1) << "and the aim with it";
  Input::SetAxis("Vertical", 1);
  Frames(30);
  Input::SetAxis("Vertical", 0);
  Frames(5);
  const engine::Vector3 turned = Own().GetPosition();
  EXPECT_GT(turned.x - walked.x, 0.5f) << "forward follows the view";
  EXPECT_LT(std::abs(turned.z - walked.z), 0.2f);

  // Aim with the wheel, fire a burst, lower the aim.
  auto* weapon = dynamic_cast<character::WeaponItem*>(&rifle->GetItem());
  ASSERT_NE(weapon, nullptr);
  const std::optional<int32_t> before = weapon->GetTotalRounds();
  ASSERT_TRUE(before.has_value());
  bool settled = false;
  const float hipSpread = rifle->GetSpread(settled);
  Wheel();
  Frames(10);
  EXPECT_TRUE(agent_->IsAiming());
  // The sample rifle has an aim state: the hands raise the sight and the aim narrows the spread.
  EXPECT_EQ(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponAimState");
  EXPECT_TRUE(rifle->IsAiming());
  EXPECT_FLOAT_EQ(rifle->GetAimWeight(), 1.0f) << "0.2 s of blend in 10 frames";
  EXPECT_LT(rifle->GetSpread(settled), hipSpread);
  // The left button is the cancelling phase: held, it lowers the toggled aim; let go, the toggle raises it again.
  Input::SetMouseButton(0, true);
  Frames(10);
  EXPECT_NE(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponAimState");
  Input::SetMouseButton(0, false);
  Frames(10);
  EXPECT_EQ(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponAimState");
  // The right one fires.
  Input::SetMouseButton(1, true);
  Frames(30);
  Input::SetMouseButton(1, false);
  Frames(10);
  const std::optional<int32_t> after = weapon->GetTotalRounds();
  ASSERT_TRUE(after.has_value());
  EXPECT_LT(*after, *before) << "the burst used rounds";
  Wheel();
  Frames(10);
  EXPECT_FALSE(agent_->IsAiming());
  EXPECT_FALSE(rifle->IsAiming());
  EXPECT_FLOAT_EQ(rifle->GetAimWeight(), 0.0f);

  // Reload.
  Tap(key::R);
  Frames(90);
  EXPECT_GT(*weapon->GetTotalRounds(), *after) << "the reload filled the magazine; state "
                                               << ClassOf(rifle->GetStateMachine().GetCurrent());

  // Crouch and stand.
  Tap(key::C);
  Frames(20);
  const int32_t crouched = agent_->GetMotionState();
  Tap(key::C);
  Frames(20);
  EXPECT_NE(crouched, 1) << "C crouches";
  EXPECT_EQ(agent_->GetMotionState(), 1) << "C again stands";

  // What left on the battle channel, as the peer decoded it, by kind (once the last report has arrived).
  server_.Of<net::BattleMessage3>(2);
  const std::map<uint32_t, int> ids = Decoded();
  const auto count = [&ids](uint32_t id) { return ids.count(id) ? ids.at(id) : 0; };
  std::string seen;
  for (const auto& [id, n] : ids) seen += " " + std::to_string(id) + "x" + std::to_string(n);
  SCOPED_TRACE("decoded:" + seen);
  EXPECT_GT(count(net::BattleMessage1::MessageId), 0) << "pose reports while walking and turning";
  EXPECT_GE(count(net::BattleMessage3::MessageId), 2) << "the crouch and the stand are reported";
  EXPECT_EQ(count(net::BattleMessage19::MessageId), *before - *after) << "one shot request per round used";
  EXPECT_GE(count(net::BattleMessage411::MessageId), 1) << "the reload's phases are reported";
  EXPECT_EQ(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponReadyState");
}

// The control view's reload and action buttons write flags of their own; the agent hands them to the held
// weapon as its reload and quick action (a strike with the gun), each in the frame it is set.
TEST_F(LocalPlayerTest, TheScreensReloadAndActionButtonsReachTheHeldWeapon) {
  Frames(30);
  auto* rifle = dynamic_cast<character::WeaponController*>(agent_->GetPrimarySlotController());
  ASSERT_NE(rifle, nullptr);
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  auto* weapon = dynamic_cast<character::WeaponItem*>(&rifle->GetItem());
  ASSERT_NE(weapon, nullptr);
  const std::optional<int32_t> full = weapon->GetTotalRounds();
  Input::SetMouseButton(2, true);
  Frames(20);
  Input::SetMouseButton(2, false);
  Frames(10);
  const std::optional<int32_t> fired = weapon->GetTotalRounds();
  ASSERT_TRUE(fired.has_value());
  ASSERT_LT(*fired, *full) << "the first fire control used rounds";

  Frame([] { battle::InputState::GetInstance().ReloadRequest = true; });
  Frames(90);
  EXPECT_GT(*weapon->GetTotalRounds(), *fired) << "the reload button reloads; state "
                                               << ClassOf(rifle->GetStateMachine().GetCurrent());
  ASSERT_EQ(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponReadyState");

  const int quick = character::QuickActionPresses();
  Frame([] { battle::InputState::GetInstance().ActionRequest = true; });
  EXPECT_EQ(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponStrikeState") << "the quick action strikes";
  EXPECT_EQ(character::QuickActionPresses(), quick + 1);
  Frames(60);
  EXPECT_EQ(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponReadyState") << "and the strike ends";
  // A frame without the button passes nothing.
  Frame();
  EXPECT_EQ(character::QuickActionPresses(), quick + 1);

  // The peer reads on its own thread: wait until both reports are in (or the wait runs out).
  std::map<uint32_t, int> ids;
  server_.Pump([&] {
    ids = Decoded();
    return ids.count(net::BattleMessage411::MessageId) && (ids.count(37) || ids.count(155));
  });
  EXPECT_TRUE(ids.count(net::BattleMessage411::MessageId)) << "the reload's phases are reported";
  EXPECT_TRUE(ids.count(37) || ids.count(155)) << "the strike is reported";
}

TEST_F(LocalPlayerTest, TheGrenadeButtonHeldTakesTheGrenadeAndItsReleaseThrowsIt) {
  // What the program's hook does once the agent is ready: the panel gets the buttons of the loadout.
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);  // the hands take up the rifle
  character::EquipmentController* rifle = agent_->GetPrimarySlotController();
  auto* grenade = dynamic_cast<character::ThrownProjectileController*>(agent_->GetAlternateSlotController());
  ASSERT_NE(grenade, nullptr);
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  // The panel's source of the grenade's button, as the screen's button hands it the finger.
  character::PanelOperation* button = nullptr;
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
    auto* shown = dynamic_cast<character::PanelOperation*>(agent_->GetOperation(kind));
    auto* item = shown ? dynamic_cast<character::ItemSlotOperation*>(&shown->GetButton()) : nullptr;
    if (item && item->GetController() == grenade) button = shown;
  }
  ASSERT_NE(button, nullptr) << "the battle start shows the grenade's button";
  ASSERT_NE(dynamic_cast<character::TimedUseBinding*>(grenade->GetStateSlotB()), nullptr)
      << "a thrown item's button gives it the timed binding";
  EXPECT_TRUE(button->GetButton().TakesHold());
  const int32_t count = grenade->GetItem().GetUseCount();
  // Finger down: the hands take the grenade and hold it ready to throw while the finger stays.
  Frame([button] { button->Press(); });
  Frames(60);
  EXPECT_EQ(agent_->GetHeldController(), grenade);
  const std::string held = ClassOf(grenade->GetStateMachine().GetCurrent());
  EXPECT_TRUE(held == "ThrowHoldState" || held == "ThrowPrepareState") << held;
  EXPECT_TRUE(server_.Of<net::BattleMessage179>(0).empty()) << "nothing thrown while held";
  // Finger up (then the click the screen's button also hears): the throw; the grenade is the loadout item
  // in hand now, so the hands stay on its slot.
  Frame([button] {
    button->Release();
    button->Click();
  });
  Frames(90);
  const auto thrown = server_.Of<net::BattleMessage179>(1);
  ASSERT_EQ(thrown.size(), 1u) << "the thrown object's launch reaches the peer";
  EXPECT_EQ(agent_->GetHeldController(), grenade);
  const std::string after = ClassOf(grenade->GetStateMachine().GetCurrent());
  EXPECT_TRUE(after != "ThrowReleaseState" && after != "ThrowHoldState" && after != "ThrowPrepareState")
      << "the throw is over: " << after;
  EXPECT_LE(grenade->GetItem().GetUseCount(), count);
  EXPECT_EQ(server_.Of<net::BattleMessage460>(1).size(), 1u) << "the hand change to the grenade is reported";
  // The slot key takes the rifle back.
  Tap(key::Slash);
  Frames(60);
  EXPECT_EQ(agent_->GetHeldController(), rifle);
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
}

// The thrown grenade with the sample data's own body: its pose goes to the server each frame it moves,
// and once it has come to rest on the floor nothing more is sent for it.
class LocalPlayerWithSampleGrenadeBodyTest : public LocalPlayerTest {
 protected:
  engine::Ref<engine::GameObject> MakeGrenadeBody() override {
    engine::RegisterPhysicsComponents();
    world::RegisterLevelComponents();
    auto asset = engine::SerializedAsset::ReadFile(std::string(KESTREL_DATA_DIR) +
                                                   "/Resources/prefabs/sceneobjects/items/grenade.prefab");
    if (!asset) return LocalPlayerTest::MakeGrenadeBody();
    engine::Ref<engine::GameObject> body = asset->Instantiate().at(0);
    body->SetActive(false);
    return body;
  }
  size_t PoseReports() { return server_.Of<net::BattleMessage431>(0).size(); }
  /// The server's count once every report sent so far has arrived.
  size_t ArrivedPoseReports() {
    EXPECT_TRUE(server_.Settle());
    return PoseReports();
  }
};

TEST_F(LocalPlayerWithSampleGrenadeBodyTest, TheThrownGrenadeReportsItsPoseWhileItMovesAndNothingOnceAtRest) {
  ASSERT_NE(grenadeBody_->GetComponent<world::PhysicsObjectBody>(), nullptr) << "the sample body prefab loads";
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  auto* grenade = dynamic_cast<character::ThrownProjectileController*>(agent_->GetAlternateSlotController());
  ASSERT_NE(grenade, nullptr);
  character::PanelOperation* button = nullptr;
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
    auto* shown = dynamic_cast<character::PanelOperation*>(agent_->GetOperation(kind));
    auto* item = shown ? dynamic_cast<character::ItemSlotOperation*>(&shown->GetButton()) : nullptr;
    if (item && item->GetController() == grenade) button = shown;
  }
  ASSERT_NE(button, nullptr);
  Frame([button] { button->Press(); });
  Frames(60);  // held, aim unchanged: no pose of the object yet
  EXPECT_EQ(PoseReports(), 0u);
  Frame([button] {
    button->Release();
    button->Click();
  });
  Frames(15);
  ASSERT_EQ(server_.Of<net::BattleMessage179>(1).size(), 1u) << "thrown";
  EXPECT_GT(server_.Of<net::BattleMessage431>(1).size(), 0u) << "the flight is reported";
  Frames(150);  // 5 s: long since landed
  const size_t settled = ArrivedPoseReports();
  Frames(90);
  EXPECT_EQ(ArrivedPoseReports(), settled) << "a grenade at rest sends no pose";
  // The flight and the short slide: a frame's report at most, far fewer than one for every frame here.
  EXPECT_LT(settled, 120u);
}

TEST_F(LocalPlayerTest, ASlotButtonSwitchesTheHandsOnlyToAControllerThatCanBeUsedNow) {
  Frames(30);  // the hands take up the rifle
  character::EquipmentController* rifle = agent_->GetPrimarySlotController();
  character::EquipmentController* grenade = agent_->GetAlternateSlotController();
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(grenade, nullptr);
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  const battle::InputState& in = battle::InputState::GetInstance();
  // While the character is blocked nothing can be used: the grenade's button asks for nothing.
  Own().SetBlockedState(1);
  Frame([&] {
    agent_->RequestAlternateSlot();
    EXPECT_FALSE(in.AlternateSlotRequest) << "blocked";
  });
  Frames(30);
  EXPECT_EQ(agent_->GetHeldController(), rifle);
  Own().SetBlockedState(0);
  // Free again: the tap takes the grenade.
  Frame([&] {
    agent_->RequestAlternateSlot();
    EXPECT_TRUE(in.AlternateSlotRequest);
  });
  Frames(60);
  EXPECT_EQ(agent_->GetHeldController(), grenade);
  // The slot key asks without the check.
  Tap(key::Slash);
  Frames(60);
  EXPECT_EQ(agent_->GetHeldController(), rifle);
}

TEST_F(LocalPlayerTest, ThePlayerBackAtTheRoundStartAfterItsDeathHoldsTheRifleAgain) {
  Frames(30);
  ASSERT_EQ(agent_->GetHeldController(), agent_->GetPrimarySlotController());
  // Killed: the character goes down (the down item in hand), the session lets the local agent go, and the
  // next round's start has the player back.
  agent_->OnDeath(0, 0, 0, 0, {});
  Session().DetachLocalPlayer();
  ASSERT_EQ(Context().GetLocalAgent(), nullptr);
  Session().OnStartMessage(static_cast<uint32_t>((now_ + 1) * 1000));
  auto* back = dynamic_cast<character::LocalCharacterAgent*>(Context().GetLocalAgent());
  ASSERT_NE(back, nullptr) << "the round start makes a new local agent";
  Frames(30);
  ASSERT_NE(back->GetPrimarySlotController(), nullptr);
  EXPECT_EQ(back->GetHeldController(), back->GetPrimarySlotController()) << "the hands went back to the rifle";
}

// Killed with the finger still on the grenade's button: the agent goes while the grenade's timed use runs,
// and its controllers take that use off the agent as they go.
TEST_F(LocalPlayerTest, AnAgentThatGoesWhileItsGrenadeIsHeldOnItsButtonGoesCleanly) {
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  character::EquipmentController* grenade = agent_->GetAlternateSlotController();
  ASSERT_NE(grenade, nullptr);
  character::PanelOperation* button = nullptr;
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
    auto* shown = dynamic_cast<character::PanelOperation*>(agent_->GetOperation(kind));
    auto* item = shown ? dynamic_cast<character::ItemSlotOperation*>(&shown->GetButton()) : nullptr;
    if (item && item->GetController() == grenade) button = shown;
  }
  ASSERT_NE(button, nullptr);
  Frame([button] { button->Press(); });
  Frames(20);
  ASSERT_EQ(agent_->GetHeldController(), grenade) << "the grenade is in hand, held on its button";
  kestrel::testing::LogCapture log;
  agent_->OnDeath(0, 0, 0, 0, {});
  Session().DetachLocalPlayer();
  agent_ = nullptr;
  Frames(10);
  EXPECT_EQ(Context().GetLocalAgent(), nullptr);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(LocalPlayerTest, TheOwnGrenadeStaysTheClientsOwnAfterADeathJustAfterTheThrowAndIdsStayUnique) {
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  // The grenade's panel button of the agent pressed and let go, as the screen's button does.
  auto throwGrenade = [&](character::LocalCharacterAgent& agent) {
    character::OperationSlots::CreateForLoadout(agent);
    Frames(60);
    if (agent.GetHeldController() != agent.GetPrimarySlotController()) {
      Tap(key::Slash);  // the button's press takes the grenade from the rifle
      Frames(60);
    }
    ASSERT_EQ(agent.GetHeldController(), agent.GetPrimarySlotController());
    character::PanelOperation* button = nullptr;
    for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
      auto* shown = dynamic_cast<character::PanelOperation*>(agent.GetOperation(kind));
      auto* item = shown ? dynamic_cast<character::ItemSlotOperation*>(&shown->GetButton()) : nullptr;
      if (item && item->GetController() == agent.GetAlternateSlotController()) button = shown;
    }
    ASSERT_NE(button, nullptr);
    Frame([button] { button->Press(); });
    Frames(60);
    const auto launches = [&] {
      size_t n = 0;
      for (const auto& r : server_.Received()) n += r.id == net::BattleMessage179::MessageId;
      return n;
    };
    const size_t before = launches();
    Frame([button] {
      button->Release();
      button->Click();
    });
    // Until the launch leaves: the death comes right after it.
    for (int i = 0; i < 90 && launches() == before; ++i) Frame();
  };
  throwGrenade(*agent_);
  const auto thrown = server_.Of<net::BattleMessage179>(1);
  ASSERT_EQ(thrown.size(), 1u);
  const ecs::PackedId first(thrown[0].Data.ObjectId.value);
  ASSERT_NE(world::GameMain::GetInstance().FindObject(first), nullptr) << "the throw made the object here";
  world::ThrowableObjectWrapper::ResetRemoteFlights();
  const int objects = Context().WorldObjectCount();
  {
    kestrel::testing::LogCapture log;
    // Killed while the grenade flies: the local agent goes, then the server's answers for the throw arrive.
    agent_->OnDeath(0, 0, 0, 0, {});
    Session().DetachLocalPlayer();
    net::BattleMessage201 taken;
    taken.Data.Field1.value = true;
    taken.Data.Field2.value = first.value;
    taken.Data.Field4.value = 1;
    ASSERT_TRUE(server_.Deliver(taken));
    net::BattleMessage432 made;
    made.Data.Field1.value = 1;
    made.Data.Field2.value = true;
    made.Data.Field3.ObjectId.value = first.value;
    ASSERT_TRUE(server_.Deliver(made));
    Frames(30);
    EXPECT_EQ(log.Errors(), 0u) << log.Dump();
    EXPECT_EQ(Context().WorldObjectCount(), objects) << "the own grenade is not made a second time";
    EXPECT_EQ(world::ThrowableObjectWrapper::GetRemoteFlights().thrown, 0) << "nor taken for another player's";
  }
  // Back for the next round: a new agent, whose next grenade has an id of its own.
  Session().OnStartMessage(static_cast<uint32_t>((now_ + 1) * 1000));
  auto* back = dynamic_cast<character::LocalCharacterAgent*>(Context().GetLocalAgent());
  ASSERT_NE(back, nullptr);
  throwGrenade(*back);
  const auto again = server_.Of<net::BattleMessage179>(2);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_NE(again[1].Data.ObjectId.value, first.value);
}

TEST_F(LocalPlayerTest, TheBotSeesTheLoadoutButtonsOfTheShownControlViewAsTheyAreEachFrame) {
  Frames(30);
  engine::Ref<engine::GameObject> view = engine::GameObject::Create("BattleControlView(Clone)");
  engine::Ref<engine::GameObject> panel = engine::GameObject::Create("Panel");
  panel->transform()->SetParent(view->transform(), false);
  auto Button = [](const char* name, const engine::Ref<engine::GameObject>& under) {
    engine::Ref<engine::GameObject> b = engine::GameObject::Create(name);
    b->transform()->SetParent(under->transform(), false);
    return b;
  };
  engine::Ref<engine::GameObject> first = Button("WeaponSlot1", panel), second = Button("WeaponSlot2", view);
  using Seen = std::pair<engine::GameObject*, engine::GameObject*>;
  auto seen = [] {
    const bot::BotView v = bot::ObserveLocalCharacter();
    return Seen{v.slotButtons[0].get(), v.slotButtons[1].get()};
  };
  EXPECT_EQ(seen(), Seen(first.get(), second.get()));
  EXPECT_EQ(seen(), Seen(first.get(), second.get())) << "the next frame sees the same buttons";
  second->SetActive(false);
  EXPECT_EQ(seen(), Seen(first.get(), nullptr)) << "a hidden button is not seen";
  second->SetActive(true);
  first->transform()->SetParent(view->transform()->parent(), false);
  EXPECT_EQ(seen(), Seen(nullptr, second.get())) << "a button taken out of the view is not seen";
  second->SetName("Other");
  EXPECT_EQ(seen().second, nullptr) << "nor a renamed one";
  engine::Object::DestroyImmediate(first.get());
  engine::Ref<engine::GameObject> again = Button("WeaponSlot1", panel), renamedBack = Button("WeaponSlot2", panel);
  EXPECT_EQ(seen(), Seen(again.get(), renamedBack.get())) << "new buttons of those names are found";
  engine::Object::DestroyImmediate(view.get());
  EXPECT_EQ(seen(), Seen(nullptr, nullptr)) << "no view shown";
}

TEST_F(LocalPlayerTest, TheBotAimingAtAPointBelowTheEyesLooksDownTheWayTheItemsProbe) {
  Frames(30);
  // A point on the floor 3 m ahead and 2 m to the side: well below the eyes.
  bot::BotPlan plan;
  plan.jitter = 0;
  bot::BotStep aim;
  aim.kind = bot::StepKind::Aim;
  aim.at = {2, 0, 3};
  aim.tolerance = 1;
  aim.seconds = 3;
  plan.steps = {aim};
  bot::Bot player(std::move(plan), 1);
  for (int i = 0; i < 120 && !player.Finished(); ++i) Frame([&] { player.Frame(bot::ObserveLocalCharacter(), kStep); });
  player.ReleaseAll();
  Frame();
  ASSERT_TRUE(player.Finished()) << "the aim came within its tolerance";
  const engine::Vector3 eye = agent_->GetViewPointRef();
  const engine::Vector3 wanted = (engine::Vector3(2, 0, 3) - eye).normalized();
  // What the items aim with: the character's aim direction and the aim rotation the placement probe turns.
  const engine::Vector3 direction = Own().GetAimDirection();
  const engine::Vector3 probe = Own().GetAimRotationRef() * engine::Vector3::forward();
  EXPECT_LT(agent_->GetUpwardPitch(), 0) << "the view pitch reads downward";
  EXPECT_LT(direction.y, 0) << "aim direction " << direction.x << ", " << direction.y << ", " << direction.z;
  EXPECT_LT(probe.y, 0) << "probe " << probe.x << ", " << probe.y << ", " << probe.z;
  EXPECT_GT(engine::Vector3::Dot(direction, wanted), 0.99f) << "the aim meets the point";
  EXPECT_GT(engine::Vector3::Dot(probe, wanted), 0.99f) << "the probe meets the point";
}

// The operation panel's button as the screen has it: a graphic that hands the finger to the panel's source.
class PanelButton : public engine::Behaviour,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler {
 public:
  void OnPointerDown(engine::PointerEventData&) override {
    if (source) source->Press();
  }
  void OnPointerUp(engine::PointerEventData&) override {
    if (source) source->Release();
  }
  void OnPointerClick(engine::PointerEventData&) override {
    if (source) source->Click();
  }
  character::IOperationSource* source = nullptr;
};

TEST_F(LocalPlayerTest, TheBotPlaysTheDefaultPlanAndThePeerDecodesWhatItsItemsSend) {
  character::OperationSlots::CreateForLoadout(*agent_);
  std::string error;
  std::optional<bot::BotPlan> plan = bot::LoadBotPlan(std::string(KESTREL_DATA_DIR) + "/bots/default.json", error);
  ASSERT_TRUE(plan) << error;
  bot::Bot player(std::move(*plan), 7);
  // A screen with the grenade's panel button where a finger finds it.
  engine::Ref<engine::GameObject> canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::RectTransform::Of(canvas)->SetSizeDelta({1920, 1080});
  engine::Ref<engine::GameObject> slot = engine::GameObject::Create("Slot2");
  slot->transform()->SetParent(canvas->transform(), false);
  engine::RectTransform::Of(slot)->SetSizeDelta({120, 120});
  engine::RectTransform::Of(slot)->SetAnchoredPosition({700, -300});
  slot->AddComponent<engine::Image>();
  engine::Ref<PanelButton> button = slot->AddComponent<PanelButton>();
  Frame();  // the agent's first frame gives the items their controllers
  auto* rifle = dynamic_cast<character::WeaponController*>(agent_->GetPrimarySlotController());
  auto* grenade = dynamic_cast<character::ThrownProjectileController*>(agent_->GetAlternateSlotController());
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(grenade, nullptr);
  for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
    auto* shown = dynamic_cast<character::PanelOperation*>(agent_->GetOperation(kind));
    auto* item = shown ? dynamic_cast<character::ItemSlotOperation*>(&shown->GetButton()) : nullptr;
    if (item && item->GetController() == grenade) button->source = shown;
  }
  ASSERT_NE(button->source, nullptr);
  const int32_t grenades = grenade->GetItem().GetUseCount();
  const engine::Vector3 start = Own().GetPosition();
  float travelled = 0;
  engine::Vector3 last = start;
  int magazineLow = 1000;
  for (int i = 0; i < 1200 && !player.Finished(); ++i) {
    Frame([&] {
      bot::BotView view = bot::ObserveLocalCharacter();
      view.throwButton = slot;
      player.Frame(view, kStep);
      engine::TouchInput::Process();
      if (view.magazine >= 0) magazineLow = std::min(magazineLow, view.magazine);
    });
    travelled += (Own().GetPosition() - last).magnitude();
    last = Own().GetPosition();
  }
  EXPECT_TRUE(player.Finished()) << "step " << player.StepIndex();
  player.ReleaseAll();
  engine::TouchInput::Process();
  Frames(30);
  EXPECT_EQ(player.Stats().stepsSkipped, 5)
      << "only the objective, place, take-back, drone and lob steps: this battle has no objective point, and this "
         "character has no entries, so no device to place or throw and no drone";
  EXPECT_EQ(player.Stats().dronesPlaced, 0);
  EXPECT_GT(travelled, 3.0f) << "the route moved the character";

  // What the peer decoded, by kind, once the throw's launch is in.
  server_.Of<net::BattleMessage179>(1);
  const std::map<uint32_t, int> ids = Decoded();
  const auto count = [&ids](uint32_t id) { return ids.count(id) ? ids.at(id) : 0; };
  std::string seen;
  for (const auto& [id, n] : ids) seen += " " + std::to_string(id) + "x" + std::to_string(n);
  SCOPED_TRACE("decoded:" + seen);
  EXPECT_GT(count(net::BattleMessage1::MessageId), 10) << "pose reports along the route";
  EXPECT_GE(count(net::BattleMessage3::MessageId), 2) << "the crouch and the stand";
  EXPECT_GT(count(net::BattleMessage19::MessageId), 0) << "shots";
  EXPECT_GE(count(net::BattleMessage411::MessageId), 1) << "the reload's phases";
  EXPECT_EQ(count(net::BattleMessage179::MessageId), 1) << "one grenade thrown";
  EXPECT_GE(count(net::BattleMessage460::MessageId), 4) << "the two switches and the throw's hand changes";
  // The magazine ran empty and the reload filled it; the grenade left the hand; the rifle is back, ready.
  EXPECT_EQ(magazineLow, 0);
  auto* weapon = dynamic_cast<character::WeaponItem*>(&rifle->GetItem());
  ASSERT_NE(weapon, nullptr);
  EXPECT_GT(rifle->GetAmmoBlock().First, 0);
  EXPECT_LE(grenade->GetItem().GetUseCount(), grenades);
  EXPECT_EQ(agent_->GetHeldController(), rifle);
  // The plan raises the sight once and never lowers it: the rifle is back with its sight up.
  EXPECT_EQ(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponAimState");
  EXPECT_EQ(ClassOf(grenade->GetStateMachine().GetCurrent()), "ItemStowedState");
  engine::Object::DestroyImmediate(canvas.get());
}

// Every item kind the registry knows, in a real battle start: the loadout's second item (the grenade's
// row, with its side rows) is of the kind, with the rows and the tool config that kind reads; it gets
// its item and the controller class of its kind, and the start logs no error of its own.
// The kinds as the program registers them: the character's, then the world's tools over them.
void RegisterEveryItemKind() {
  character::RegisterItemKinds();
  world::RegisterSceneItemTools();
  world::RegisterVolumeSensorItem();
}

std::vector<std::string> EveryItemKind() {
  RegisterEveryItemKind();
  std::vector<std::string> stems = character::ItemClasses::Stems();
  character::ItemClasses::Clear();
  stems.push_back("NoClasses");  // a kind the tables name that no class serves
  return stems;
}

constexpr int32_t kKindItem = 1002;
// The variant tool's companion: the sample sensor, which the loadout does not hold, with a sound row.
constexpr int32_t kCompanion = 1006;

// What a kind reads beside the item's equipment rows: its weapon row (by the item's id), the row of its
// weapon family that names the weapon row, and the tool config of its class.
struct KindRows {
  bool weapon = false;
  enum Family { kNone, kAlternate, kMounted, kTwoMode } family = kNone;
  std::function<std::unique_ptr<engine::Object>()> toolConfig;
  /// The sound row of the item the kind makes beside it.
  bool companionSounds = false;
  /// The item's physics object names the companion as the item it makes beside it.
  bool companionOfObject = false;
  /// The character item that gives the kind's item its use count (its row names the item).
  int32_t countEntry = 0;
  /// A model the kind's settings name, under the item model folder.
  const char* model = nullptr;
  /// The error the kind logs all the same, and why.
  const char* expectedError = nullptr;
};

template <class T>
std::function<std::unique_ptr<engine::Object>()> ToolConfig() {
  return [] { return std::make_unique<T>(); };
}

constexpr const char* kVariantModel = "items/variant";
// The sample's character item of the grenade's equipment, with 3 uses.
constexpr int32_t kGrenadePackEntry = 31;

// No table links a charge to its trigger item, nor the board to its breaker: those kinds log it.
constexpr const char* kNoTriggerItem = "has no trigger item";

const KindRows& RowsOfKind(const std::string& stem) {
  static const std::map<std::string, KindRows> kinds = [] {
    std::map<std::string, KindRows> k;
    for (const char* s : {"Rifle", "ExtraWeapon", "HeldReport", "HeldVariant", "WeaponRow", "WeaponValueTool"})
      k[s].weapon = true;
    const auto family = [&](const char* s, KindRows::Family f) {
      k[s].weapon = true;
      k[s].family = f;
    };
    for (const char* s : {"AltWeapon", "Melee"}) family(s, KindRows::kAlternate);
    family("Mounted", KindRows::kMounted);
    for (const char* s : {"Linked", "SightRifle"}) family(s, KindRows::kTwoMode);
    k["Interceptor"].toolConfig = ToolConfig<settings::InterceptorConfig>();
    for (const char* s : {"SupplyPack", "SupplyPackUse"}) k[s].toolConfig = ToolConfig<settings::SupplyPackConfig>();
    k["WireObstacle"].toolConfig = ToolConfig<settings::WireObstacleConfig>();
    k["VariantTool"].toolConfig = [] {
      auto variant = std::make_unique<settings::VariantToolSettings>();
      variant->CompanionEquipmentId = kCompanion;
      variant->VariantPrefabs.fill(kVariantModel);
      return std::unique_ptr<engine::Object>(std::move(variant));
    };
    k["VariantTool"].companionSounds = true;
    k["VariantTool"].model = kVariantModel;
    for (const char* s : {"SubItemTool", "SubItemToolB"}) {
      k[s].companionOfObject = true;
      k[s].companionSounds = true;
    }
    // A drone's cars are one per use: its character item (3 uses) gives the count.
    k["ScoutDrone"].countEntry = kGrenadePackEntry;
    k["ScoutDrone"].toolConfig = ToolConfig<settings::ScoutDroneSettings>();
    for (const char* s : {"HeatCharge", "PlantedCharge", "ThrownCharge", "ThrownChargeKind31"})
      k[s].expectedError = kNoTriggerItem;
    k["Barricade"].expectedError = "has no linked item";
    return k;
  }();
  static const KindRows none;
  auto it = kinds.find(stem);
  return it == kinds.end() ? none : it->second;
}

// A copy of a table with one more row: the row `from` under the key `to`, changed by `change`.
template <class Table>
std::shared_ptr<Table> WithRowCopy(const std::shared_ptr<Table>& table, int32_t from, int32_t to,
                                   const std::function<void(typename Table::Row&)>& change = {}) {
  if (!table || !table->GetRow(from)) return table;
  auto copy = std::make_shared<Table>(*table);
  typename Table::Row row = *table->GetRow(from);
  row.SetId(to);
  if (change) change(row);
  std::vector<typename Table::Row>& rows = copy->Rows();
  rows.insert(std::find_if(rows.begin(), rows.end(), [to](const auto& r) { return r.GetId() > to; }), row);
  return copy;
}

class LocalPlayerOfEveryKindTest : public LocalPlayerTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void BeforeStart() override {
    RegisterEveryItemKind();
    using config::ConfigTables;
    std::shared_ptr<config::EquipmentTable> equipment = ConfigTables::GetEquipmentTable();
    ASSERT_NE(equipment, nullptr);
    auto changed = std::make_shared<config::EquipmentTable>(*equipment);
    for (config::EquipmentRow& row : changed->Rows())
      if (row.GetId() == kKindItem) row.SetClassName(GetParam());
    ConfigTables::SetEquipmentTable(changed);
    const KindRows& rows = RowsOfKind(GetParam());
    const auto weaponOfItem = [](auto& row) { row.SetWeaponId(kKindItem); };
    if (rows.weapon) ConfigTables::SetWeaponTable(WithRowCopy(ConfigTables::GetWeaponTable(), 1001, kKindItem));
    if (rows.family == KindRows::kAlternate)
      ConfigTables::SetConfigTable91(WithRowCopy<config::ConfigTable91>(ConfigTables::GetConfigTable91(), 1001, kKindItem, weaponOfItem));
    if (rows.family == KindRows::kMounted)
      ConfigTables::SetConfigTable92(WithRowCopy<config::ConfigTable92>(ConfigTables::GetConfigTable92(), 1003, kKindItem, weaponOfItem));
    if (rows.family == KindRows::kTwoMode)
      ConfigTables::SetConfigTable95(WithRowCopy<config::ConfigTable95>(ConfigTables::GetConfigTable95(), 1005, kKindItem, weaponOfItem));
    if (rows.companionSounds)
      ConfigTables::SetConfigTable42(WithRowCopy(ConfigTables::GetConfigTable42(), 1001, kCompanion));
    if (rows.companionOfObject) {
      const int32_t object = ConfigTables::GetEquipmentTableB()->GetRow(kKindItem)->GetPhysicsObjectId();
      auto objects = std::make_shared<config::PhysicsObjectTable>(*ConfigTables::GetPhysicsObjectTable());
      for (config::PhysicsObjectRow& row : objects->Rows())
        if (row.GetId() == object) row.SetColumn6(kCompanion);
      ConfigTables::SetPhysicsObjectTable(objects);
    }
    // Every kind starts with an asset source; a tool kind finds its config under the item's path.
    assets_ = std::make_shared<kestrel::testing::AssetTableSource>();
    if (rows.countEntry) {
      const config::ConfigRow77* entry = ConfigTables::GetConfigTable77()->GetRow(rows.countEntry);
      ASSERT_NE(entry, nullptr);
      ASSERT_EQ(entry->GetEquipmentId(), kKindItem);
      assets_->assets["Characters/Entries/" + entry->GetAssetName()] = engine::Ref<engine::Object>(&countEntry_);
    }
    if (rows.model) {
      model_ = engine::GameObject::Create("VariantModel");
      model_->SetActive(false);
      assets_->assets[std::string(session::ConfigAssetPreloader::kModelFolder) + rows.model] =
          engine::Ref<engine::Object>(model_.get());
    }
    if (rows.toolConfig) {
      toolConfig_ = rows.toolConfig();
      assets_->assets["ToolConfigs/tools/kind"] = engine::Ref<engine::Object>(toolConfig_.get());
      auto side = std::make_shared<config::EquipmentTableB>(*ConfigTables::GetEquipmentTableB());
      for (config::EquipmentRowB& row : side->Rows())
        if (row.GetId() == kKindItem) row.SetToolConfigPath("tools/kind");
      ConfigTables::SetEquipmentTableB(side);
    }
    session::AssetProvider::GetInstance().SetSource(assets_);
    log_.emplace();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    if (model_) engine::Object::DestroyImmediate(model_);
  }
  std::vector<int32_t> Entries() const override {
    const int32_t entry = RowsOfKind(GetParam()).countEntry;
    return entry ? std::vector<int32_t>{entry} : std::vector<int32_t>{};
  }
  // What the start logs for the fixture itself, whatever the kind: the sample's prefabs, models, item animations and
  // effects are not in its asset table.
  static bool FromTheFixture(const std::string& line) {
    for (const char* fixture : {"no agent prefab", "there is no appearance model", "there is no view prefab",
                                "camera bone missing", "Effects/BulletHole", "Effects/Impact_Default",
                                "the animation asset"})
      if (line.find(fixture) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> KindErrors() const {
    std::vector<std::string> out;
    std::istringstream lines(log_->Dump());
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("0:", 0) == 0 && !FromTheFixture(line)) out.push_back(line);
    return out;
  }
  std::shared_ptr<kestrel::testing::AssetTableSource> assets_;
  std::unique_ptr<engine::Object> toolConfig_;
  // The character item's descriptor: its component sets the loadout item's count from the row.
  character::TraitAsset7 countEntry_;
  engine::Ref<engine::GameObject> model_;
  std::optional<kestrel::testing::LogCapture> log_;
};

TEST_P(LocalPlayerOfEveryKindTest, TheLoadoutItemOfTheKindGetsItsItemAndControllerClasses) {
  const std::string& stem = GetParam();
  Frame();  // the agent's first frame in the started battle gives its items their controllers
  const character::ItemClass* kind = character::ItemClasses::Find(stem);
  character::Equipment* item = Own().GetLoadoutEquipment2();
  if (!kind) {
    EXPECT_EQ(item, nullptr) << "no item is made of a kind without classes";
    EXPECT_GE(log_->Count(engine::LogType::Error, stem), 1u) << "the error names the kind";
    return;
  }
  ASSERT_NE(item, nullptr) << "the item of kind " << stem;
  EXPECT_EQ(item->GetConfig()->GetClassName(), stem);
  character::EquipmentController* controller = agent_->FindController(item->GetSlotId());
  ASSERT_NE(controller, nullptr) << "the controller of kind " << stem;
  ASSERT_TRUE(kind->MakeController && kind->MakeItem && kind->MakeRemote) << stem;
  // The class the kind makes, against a controller made of it aside (and let go at once).
  std::unique_ptr<character::EquipmentController> made = kind->MakeController(*agent_, *item);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::string(typeid(*controller).name()), std::string(typeid(*made).name())) << stem;
  if (auto* drone = dynamic_cast<SceneItemToolItem*>(item)) {
    EXPECT_EQ(drone->GetSceneItems().size(), 3u) << "one car per use its character item gives";
  }
  // With the rows and the config it reads, the kind logs no error (the one it must log aside).
  std::vector<std::string> errors = KindErrors();
  if (const char* expected = RowsOfKind(stem).expectedError) {
    const auto known = [expected](const std::string& e) { return e.find(expected) != std::string::npos; };
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), known)) << stem << ": " << log_->Dump();
    errors.erase(std::remove_if(errors.begin(), errors.end(), known), errors.end());
  }
  EXPECT_TRUE(errors.empty()) << stem << ": " << ::testing::PrintToString(errors);
}

// The same start played by the bot through the engine's input for a few hundred frames: the route, the
// rifle's bursts and reload, the hands switched to the kind's item and back. Whatever the kind's item
// sends on the way, the peer decodes, and the kind logs nothing more than its start did.
// A kind whose controller has no state that takes its item into the hands is never switched to: its
// slot key would ask the hands for a switch with no target state.
std::string KindPlan(bool switchToTheKind) {
  const std::string switches = switchToTheKind ? R"(
  {"do": "switch", "slot": 2, "seconds": 1.5},
  {"do": "wait", "seconds": 0.5},
  {"do": "switch", "slot": 1, "seconds": 1.5},)"
                                               : "";
  return R"({"name": "kind", "steps": [
  {"do": "walk", "move": [0, 1], "seconds": 1},
  {"do": "aim", "at": [0, 1.5, 40], "tolerance": 2, "seconds": 0.5},
  {"do": "fire", "bursts": 2, "burst": 0.3, "pause": 0.15, "seconds": 1.2},
  {"do": "reload", "until": "full", "seconds": 2.5},)" +
         switches + R"(
  {"do": "fire", "bursts": 1, "burst": 0.3, "seconds": 0.6}]})";
}

TEST_P(LocalPlayerOfEveryKindTest, TheBotPlaysTheStartWithTheKindsItemAndThePeerDecodesEveryRequest) {
  const std::string& stem = GetParam();
  Frame();
  const size_t startErrors = KindErrors().size();
  character::Equipment* item = Own().GetLoadoutEquipment2();
  character::EquipmentController* controller = item ? agent_->FindController(item->GetSlotId()) : nullptr;
  auto* rifle = dynamic_cast<character::WeaponController*>(agent_->GetPrimarySlotController());
  ASSERT_NE(rifle, nullptr);
  std::string error;
  const bool held = controller && controller->GetPrimaryState();
  std::optional<bot::BotPlan> plan = bot::ParseBotPlan(KindPlan(held), error);
  ASSERT_TRUE(plan) << error;
  bot::Bot player(std::move(*plan), 3);
  const engine::Vector3 start = Own().GetPosition();
  bool heldKind = false;
  for (int i = 0; i < 400 && !player.Finished(); ++i) {
    Frame([&] {
      bot::BotView view = bot::ObserveLocalCharacter();
      player.Frame(view, kStep);
    });
    heldKind = heldKind || (controller && agent_->GetHeldController() == controller);
  }
  EXPECT_TRUE(player.Finished()) << stem << ": step " << player.StepIndex();
  player.ReleaseAll();
  Frames(10);
  EXPECT_GT((Own().GetPosition() - start).magnitude(), 0.5f) << stem;
  const std::map<uint32_t, int> ids = Decoded();  // every request decoded, or it fails here
  const auto count = [&ids](uint32_t id) { return ids.count(id) ? ids.at(id) : 0; };
  EXPECT_GT(count(net::BattleMessage1::MessageId), 5) << stem << ": pose reports along the walk";
  EXPECT_GT(count(net::BattleMessage19::MessageId), 0) << stem << ": the rifle's shots";
  EXPECT_GE(count(net::BattleMessage411::MessageId), 1) << stem << ": the reload";
  if (controller) EXPECT_EQ(agent_->FindController(item->GetSlotId()), controller) << stem << ": its controller kept";
  if (held) EXPECT_TRUE(heldKind) << stem << ": the hands took the kind's item";
  // Back on the rifle, unless the kind's item in hand refuses the slot keys (the viewer is left by its own event).
  if (agent_->GetHeldController() != controller || agent_->HeldAllowsSlotSwitch())
    EXPECT_EQ(agent_->GetHeldController(), rifle) << stem << ": the hands back on the rifle";
  EXPECT_EQ(KindErrors().size(), startErrors) << stem << ": " << log_->Dump();
}

INSTANTIATE_TEST_SUITE_P(Kinds, LocalPlayerOfEveryKindTest, ::testing::ValuesIn(EveryItemKind()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The panel's button whose item controller is a `C`: the controller, the shown button and the panel kind
// it sits in (null and -1 without one).
template <class C>
struct PanelItem {
  C* controller = nullptr;
  character::PanelOperation* button = nullptr;
  int kind = -1;
  explicit PanelItem(character::LocalCharacterAgent& agent) {
    for (int k = 0; k <= character::LocalCharacterAgent::kLastPanelSlot; ++k) {
      auto* shown = dynamic_cast<character::PanelOperation*>(agent.GetOperation(k));
      auto* item = shown ? dynamic_cast<character::ItemSlotOperation*>(&shown->GetButton()) : nullptr;
      if (auto* c = item ? dynamic_cast<C*>(item->GetController()) : nullptr) controller = c, button = shown, kind = k;
    }
  }
};

// The second sample character's board entry: the board and its breaker come from the sample rows, the
// board's panel button is held and let go, and let go while the board comes into the hands it goes on to
// fix the board across the opening in reach.
class LocalPlayerWithBoardTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    boardConfig_.ActionTimeA = 0.5f;
    boardConfig_.ApproachTime = 0.1f;
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/board_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/board"] = engine::Ref<engine::Object>(&boardConfig_);
    assets->assets["ToolConfigs/tools/breaker"] = engine::Ref<engine::Object>(&breakerConfig_);
    session::AssetProvider::GetInstance().SetSource(assets);
    log_.emplace();
    LocalPlayerTest::SetUp();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    if (opening_) engine::Object::DestroyImmediate(opening_.get());
  }
  std::vector<int32_t> Entries() const override { return {kBoardEntry}; }
  static constexpr int32_t kBoardEntry = 90;

  character::TraitAsset5 kit_;
  settings::ToolAssetC boardConfig_;
  settings::ToolAssetG breakerConfig_;
  std::optional<kestrel::testing::LogCapture> log_;
  engine::Ref<engine::GameObject> opening_;
};

TEST_F(LocalPlayerWithBoardTest, TheBoardsButtonLetGoWhileItComesIntoTheHandsFixesItAcrossTheOpeningInReach) {
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::BarricadeController> panel(*agent_);
  character::BarricadeController* board = panel.controller;
  character::PanelOperation* button = panel.button;
  ASSERT_NE(board, nullptr) << "the board has its controller and a button on the panel";
  ASSERT_NE(board->GetItem().GetLinkedItem(), nullptr) << "the breaker its physics object names";
  EXPECT_EQ(board->GetItem().GetLinkedItem()->GetEquipmentId(), 1061);
  EXPECT_NE(board->GetLinkedController(), nullptr);
  EXPECT_EQ(log_->Count(engine::LogType::Error, "has no linked item"), 0u);
  EXPECT_NE(dynamic_cast<character::TimedUseBinding*>(board->GetStateSlotB()), nullptr)
      << "the board's button gives it the timed binding";
  const config::EquipmentRow* row = board->GetItem().GetConfig();
  ASSERT_NE(row, nullptr);
  EXPECT_FLOAT_EQ(board->GetItem().GetDrawTimes(nullptr, false).First, row->GetTakeOutTime())
      << "the board comes into the hands in its row's take-out time";
  ASSERT_GT(row->GetTakeOutTime(), 0.2f);

  opening_ = engine::GameObject::Create("Opening");
  auto* opening = opening_->AddComponent<character::testing::Opening>().get();
  opening->id = 77;
  opening->point = agent_->GetCharacterRef()->GetPosition();
  board->OnTargetEnter(opening_.get());
  // Held a few frames and let go while the board comes into the hands: the equip goes on to the operation.
  Frame([&] { button->Press(); });
  Frames(3);
  Frame([&] { button->Release(); });
  bool operated = false;
  for (int i = 0; i < 60 && !operated; ++i) {
    Frame();
    operated = board->GetStateMachine().GetCurrent() == board->GetOperateState();
  }
  EXPECT_TRUE(operated) << ClassOf(board->GetStateMachine().GetCurrent());
  EXPECT_EQ(opening->started, std::vector<bool>{true}) << "the opening hears the operation start";
}

// The second sample character's thrown charge: its trigger item comes from the sample rows, its button is held
// and let go to throw it, and the trigger it then shows sits in the charge's own panel slot (the charge's entry
// index counts the character's other entries, which the panel does not).
class LocalPlayerWithThrownChargeTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/thrown_kit"] = engine::Ref<engine::Object>(&kit_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  std::vector<int32_t> Entries() const override { return {90, kChargeEntry}; }
  static constexpr int32_t kChargeEntry = 91;
  character::TraitAsset5 kit_;
};

TEST_F(LocalPlayerWithThrownChargeTest, ItsTriggerIsTheSampleTriggerItemAndShowsInTheChargesOwnPanelSlot) {
  kestrel::testing::LogCapture log;
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::ThrownChargeController> panel(*agent_);
  character::ThrownChargeController* charge = panel.controller;
  const int slot = panel.kind;
  ASSERT_NE(charge, nullptr) << "the thrown charge has its controller and a button on the panel";
  ASSERT_NE(charge->GetItem().GetLinkedItem(), nullptr);
  EXPECT_EQ(charge->GetItem().GetLinkedItem()->GetEquipmentId(), 1063);
  ASSERT_NE(charge->GetTriggerController(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "has no trigger item"), 0u);
  EXPECT_NE(dynamic_cast<character::TimedUseBinding*>(charge->GetStateSlotB()), nullptr)
      << "the charge's button is held and let go to throw it";
  EXPECT_EQ(charge->GetPanelSlot(), slot) << "the charge shows its trigger where its own button is";
}

// Thrown, then set off by its trigger: the server's answer (the throw taken, the charge released a moment after
// it went off) takes the charge out of the world, and the item is back from its charge-out state.
TEST_F(LocalPlayerWithThrownChargeTest, TheServersReleaseAfterTheTriggerTakesTheChargeOutOfTheWorld) {
  kestrel::testing::LogCapture log;
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::ThrownChargeController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr);
  character::ThrownChargeController& charge = *panel.controller;
  const auto slotButton = [&] { return dynamic_cast<character::PanelOperation*>(agent_->GetOperation(panel.kind)); };
  Frame([&] { slotButton()->Press(); });
  Frames(12);
  Frame([&] { slotButton()->Release(); });
  for (int i = 0; i < 120 && charge.GetStateMachine().GetCurrent() != charge.GetChargeOutState(); ++i) Frame();
  ASSERT_EQ(charge.GetStateMachine().GetCurrent(), charge.GetChargeOutState()) << ClassOf(charge.GetStateMachine().GetCurrent());
  const std::vector<net::BattleMessage200> launched = server_.Of<net::BattleMessage200>(1);
  ASSERT_EQ(launched.size(), 1u);
  const ecs::PackedId id(launched[0].Data.ObjectId.value);
  ASSERT_EQ(charge.GetChargeId(), id);
  ASSERT_NE(Context().FindWorldObject(id), nullptr);

  // The trigger operation (the slot's button now): the hands go to the trigger item, which reports it.
  Frames(24);
  ASSERT_TRUE(charge.CanTrigger());
  Frame([&] { charge.RequestTrigger(); });
  const auto reported = [&] {
    for (const auto& r : server_.Received())
      if (r.id == net::BattleMessage31::MessageId) return true;
    return false;
  };
  for (int i = 0; i < 90 && !reported(); ++i) Frame();
  const std::vector<net::BattleMessage31> triggered = server_.Of<net::BattleMessage31>(1);
  ASSERT_EQ(triggered.size(), 1u);

  // The server's side as the loopback match plays it (only its answers to the client: no other player is here).
  peers::ClientThrownCharges charges;
  peers::PeerPlayers players{7, 0, 1, 1001};
  for (const auto& m : charges.Launched(launched[0])) ASSERT_TRUE(server_.Deliver(*m));
  charges.Triggered(triggered[0], players, 0);
  // The hands reach the trigger and press it; the charge's object stays until the server releases it.
  Frames(45);
  EXPECT_NE(Context().FindWorldObject(id), nullptr);
  for (const auto& m : charges.Step(peers::ClientThrownCharges::kReleaseAfter)) ASSERT_TRUE(server_.Deliver(*m));
  for (int i = 0; i < 90 && Context().FindWorldObject(id); ++i) Frame();
  EXPECT_EQ(Context().FindWorldObject(id), nullptr) << "the release takes the charge out of the world";
  Frames(30);
  EXPECT_NE(charge.GetStateMachine().GetCurrent(), charge.GetChargeOutState());
  EXPECT_FALSE(charge.HasCharge());
  // (The fixture loads no pooled view of the grenade family, which its own error names.)
  EXPECT_EQ(log.Count(engine::LogType::Error, "refused"), 0u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "already"), 0u) << log.Dump();
}

// The hatchet kit's weapon of its alternate row: its panel button is held and let go; the hands take it, swing
// it once (the swing's action, its hit test reported to the server, the hit or miss action) and go back to
// the rifle. The swing does not repeat while the button rests.
class LocalPlayerWithHatchetTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/hatchet_kit"] = engine::Ref<engine::Object>(&kit_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  std::vector<int32_t> Entries() const override { return {kHatchetEntry}; }
  static constexpr int32_t kHatchetEntry = 7620;
  character::TraitAsset5 kit_;
};

TEST_F(LocalPlayerWithHatchetTest, ItsButtonLetGoSwingsItOnceAndTheHandsGoBackToTheRifle) {
  kestrel::testing::LogCapture log;
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  character::EquipmentController* rifle = agent_->GetPrimarySlotController();
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  const PanelItem<character::MeleeController> panel(*agent_);
  character::MeleeController* hatchet = panel.controller;
  ASSERT_NE(hatchet, nullptr) << "the hatchet has its controller and a button on the panel";
  ASSERT_NE(dynamic_cast<character::AltWeaponItem*>(&hatchet->GetItem()), nullptr);
  ASSERT_NE(hatchet->GetMeleeItem()->GetConfigRow91(), nullptr) << "its alternate row, by its equipment id";
  EXPECT_EQ(hatchet->GetMeleeItem()->GetWeaponRow(), config::ConfigTables::GetWeaponTable()->GetRow(20000))
      << "the weapon row its alternate row names";
  EXPECT_NE(dynamic_cast<character::TimedUseBinding*>(hatchet->GetStateSlotB()), nullptr)
      << "the button is held and let go to swing";

  Frame([&] { panel.button->Press(); });
  Frames(3);
  Frame([&] { panel.button->Release(); });
  bool swung = false;
  for (int i = 0; i < 90 && !swung; ++i) {
    Frame();
    swung = hatchet->GetStateMachine().GetCurrent() == hatchet->GetAttackState();
  }
  ASSERT_TRUE(swung) << ClassOf(hatchet->GetStateMachine().GetCurrent());
  for (int i = 0; i < 120 && agent_->GetHeldController() != rifle; ++i) Frame();
  EXPECT_EQ(agent_->GetHeldController(), rifle) << "the hands go back to the rifle after the swing";
  Frames(60);
  const std::vector<net::BattleMessage155> tests = server_.Of<net::BattleMessage155>(1);
  ASSERT_EQ(tests.size(), 1u) << "one hit test reported";
  EXPECT_LE(tests[0].Data.Field3, 2);
  const auto actions = [&](uint32_t code) {
    int n = 0;
    for (const auto& r : server_.Received())
      if (const auto* m = dynamic_cast<const net::BattleMessage193*>(r.message.get())) n += m->Data.ActionCode == code;
    return n;
  };
  // The hit or miss action follows the hit test on the wire.
  server_.Pump([&] { return actions(41) + actions(42) >= 1; });
  EXPECT_EQ(actions(40), 1) << "one swing";
  EXPECT_EQ(actions(41) + actions(42), 1) << "its hit or its miss";
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

// The charge kit's entries: the heat charge and the charge that sticks where it lands both have their controllers
// and panel buttons, and each item links the sample trigger item its rows name (a heat charge without it could
// never be set off).
class LocalPlayerWithChargeKitTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/heat_kit"] = engine::Ref<engine::Object>(&heat_);
    assets->assets["Characters/Entries/linked_kit"] = engine::Ref<engine::Object>(&linked_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  std::vector<int32_t> Entries() const override { return {7700, 7710}; }
  character::TraitAsset5 heat_, linked_;
};

TEST_F(LocalPlayerWithChargeKitTest, BothChargesHaveTheirControllersButtonsAndTheSampleTrigger) {
  kestrel::testing::LogCapture log;
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::HeatChargeController> heat(*agent_);
  const PanelItem<character::ThrownChargeKind31Controller> sticking(*agent_);
  ASSERT_NE(heat.controller, nullptr);
  ASSERT_NE(sticking.controller, nullptr);
  EXPECT_NE(dynamic_cast<character::HeatChargeItem*>(&heat.controller->GetItem()), nullptr);
  for (character::EquipmentController* c : {static_cast<character::EquipmentController*>(heat.controller),
                                            static_cast<character::EquipmentController*>(sticking.controller)}) {
    ASSERT_NE(c->GetItem().GetLinkedItem(), nullptr) << c->GetItem().GetEquipmentId();
    EXPECT_EQ(c->GetItem().GetLinkedItem()->GetEquipmentId(), 1063);
  }
  EXPECT_EQ(sticking.controller->GetObjectKind(), 31);
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

// The shield character's entry: the shield's panel button is held until the hands show a free spot in
// front and let go there; the shield goes down on that spot as a scene object of its own, which the client
// reports and the server's placement notice then shows without making it twice. With a wall in the way no
// spot shows, and a let-go places nothing and keeps the shield.
class LocalPlayerWithShieldTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    for (settings::DeviceCheckBox& box : config_.CheckBoxes) box = {{{0, 0.5f, 1.2f}, {1, 1, 0.3f}}, kWallLayers};
    config_.PlaceTime = 0.5f;
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/shield_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/shield"] = engine::Ref<engine::Object>(&config_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
    view_ = engine::GameObject::Create("ShieldView");
    view_->SetActive(false);
    view_->AddComponent<world::AnchoredDeviceView>();
    render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + "objects/shield", view_, 0);
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(view_.get());
    if (wall_) engine::Object::DestroyImmediate(wall_.get());
  }
  std::vector<int32_t> Entries() const override { return {2000}; }
  /// The layers the shield's boxes test (and find the ground on): walls, cover, floors.
  static constexpr int32_t kWallLayers = (1 << 0) | (1 << 14) | (1 << 18) | (1 << 24);

  /// Held until the aim shows a free spot (at most 2 s), let go, then up to 2 s for the place.
  void HoldAndLetGo(character::ShieldController& shield, character::PanelOperation& button) {
    Frame([&] { button.Press(); });
    for (int i = 0; i < 60; ++i) {
      Frame();
      if (shield.GetStateMachine().GetCurrent() == shield.GetStateSlotC() && shield.GetLastValidPosition()) {
        shown_ = true;
        break;
      }
    }
    Frame([&] { button.Release(); });
    for (int i = 0; i < 60 && shield.GetItemCount() > 0; ++i) Frame();
  }

  character::TraitAsset5 kit_;
  settings::ShieldConfig config_;
  engine::Ref<engine::GameObject> view_;
  engine::Ref<engine::GameObject> wall_;
  bool shown_ = false;
};

TEST_F(LocalPlayerWithShieldTest, LetGoOnTheFreeSpotInFrontItGoesDownThereAsItsOwnReportedObject) {
  kestrel::testing::LogCapture log;
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::ShieldController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr) << "the shield has its controller and a button on the panel";
  character::ShieldController& shield = *panel.controller;
  EXPECT_NE(dynamic_cast<character::TimedUseBinding*>(shield.GetStateSlotB()), nullptr)
      << "the shield's button is held and let go to set it down";
  const int uses = shield.GetItemCount();
  ASSERT_GT(uses, 0);
  const engine::Vector3 at = agent_->GetCharacterRef()->GetPosition();
  const engine::Quaternion view = agent_->GetCharacterRef()->GetViewRotation();
  HoldAndLetGo(shield, *panel.button);
  EXPECT_TRUE(shown_) << "the hands show the free spot in front";
  EXPECT_EQ(shield.GetItemCount(), uses - 1) << ClassOf(shield.GetStateMachine().GetCurrent());

  const std::vector<net::BattleMessage362> placed = server_.Of<net::BattleMessage362>(1);
  ASSERT_EQ(placed.size(), 1u) << "the client reports what it placed";
  const ecs::PackedId id(placed[0].Data.Field1.value);
  EXPECT_EQ(PackedIdUtil::GetKind(id.value), static_cast<uint32_t>(character::ShieldController::kObjectKind));
  EXPECT_EQ(PackedIdUtil::GetSlot(id.value), shield.GetItem().GetSlotId());
  battle::IWorldObject* object = Context().FindWorldObject(id);
  ASSERT_NE(object, nullptr) << "the client made the shield's object itself";
  EXPECT_NE(dynamic_cast<world::AnchoredDevice*>(object), nullptr);
  const engine::Vector3 expected = at + view * config_.PreviewOffset;
  const net::NetVector3& where = placed[0].Data.Field4.Field2;
  EXPECT_NEAR(where.X.value, expected.x, 0.05f);
  EXPECT_NEAR(where.Z.value, expected.z, 0.05f) << "on the spot in front, at the preview's offset";

  // The server's notice shows it to everyone; the client keeps the one it made.
  peers::ObjectPlacements placements;
  const peers::ObjectPlacements::Answer shown = placements.Place(placed[0], 1);
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  for (const auto& m : shown.messages) ASSERT_TRUE(server_.Deliver(*m));
  Frames(10);
  EXPECT_EQ(Context().FindWorldObject(id), object);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
}

TEST_F(LocalPlayerWithShieldTest, WithAWallInFrontNoSpotShowsAndTheLetGoPlacesNothing) {
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::ShieldController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr);
  character::ShieldController& shield = *panel.controller;
  const int uses = shield.GetItemCount();
  wall_ = engine::GameObject::Create("Wall");
  wall_->SetLayer(14);
  const engine::Quaternion view = agent_->GetCharacterRef()->GetViewRotation();
  wall_->transform()->SetPosition(agent_->GetCharacterRef()->GetPosition() + view * engine::Vector3{0, 1, 1.2f});
  wall_->transform()->SetRotation(view);
  wall_->AddComponent<engine::BoxCollider>()->SetSize({6, 2, 0.4f});
  engine::Physics::SyncTransforms();
  HoldAndLetGo(shield, *panel.button);
  EXPECT_FALSE(shown_);
  EXPECT_EQ(shield.GetItemCount(), uses) << "the shield is kept";
  Frames(10);
  EXPECT_TRUE(server_.Of<net::BattleMessage362>(0).empty()) << "nothing reported";
}

// The fourth sample character's kit: the primed grenade and the wall brace from the sample rows.
class LocalPlayerWithGrenadeAndBraceTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/primed_kit"] = engine::Ref<engine::Object>(&primedKit_);
    assets->assets["Characters/Entries/brace_kit"] = engine::Ref<engine::Object>(&braceKit_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  std::vector<int32_t> Entries() const override { return {2501, 2502}; }
  character::TraitAsset5 primedKit_, braceKit_;
};

TEST_F(LocalPlayerWithGrenadeAndBraceTest, TheirButtonsGiveTheirUsesAndTheBraceHearsAWallPointThroughItsCollider) {
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::PrimedThrowableController> primed(*agent_);
  ASSERT_NE(primed.controller, nullptr) << "the primed grenade has its controller and a button on the panel";
  EXPECT_NE(dynamic_cast<character::TimedUseBinding*>(primed.controller->GetStateSlotB()), nullptr)
      << "the grenade's button is held to prime it and let go to throw it";
  const PanelItem<character::WallReinforcementController> brace(*agent_);
  ASSERT_NE(brace.controller, nullptr) << "the wall brace has its controller and a button on the panel";
  auto* braceBinding = dynamic_cast<character::TimedUseBinding*>(brace.controller->GetStateSlotB());
  ASSERT_NE(braceBinding, nullptr) << "the brace's button is held to take it up and let go to work on the wall";
  ASSERT_TRUE(braceBinding->Use());
  braceBinding->Confirm();
  EXPECT_EQ(brace.controller->GetStateFlag(0), 1) << "the release sets the flag the brace's equip goes on with";

  // A wall point a metre ahead at the feet, reported by the sensor as the collider it met.
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("BracePoint");
  engine::Ref<world::InteractPoint> point = object->AddComponent<world::InteractPoint>();
  point->maxAngle = 90;
  engine::Ref<engine::BoxCollider> box = object->AddComponent<engine::BoxCollider>();
  box->SetIsTrigger(true);
  object->transform()->SetPosition(Own().GetPosition() + engine::Vector3(0, 0.3f, 1.0f));
  engine::Collider* collider = box.get();
  character::InteractTarget* found = nullptr;
  EXPECT_FALSE(brace.controller->FindInteractTarget(found));
  brace.controller->OnTriggerEnter(std::any(collider));
  EXPECT_TRUE(brace.controller->FindInteractTarget(found));
  EXPECT_EQ(found, static_cast<character::InteractTarget*>(point.get()));
  brace.controller->OnTriggerExit(std::any(collider));
  EXPECT_FALSE(brace.controller->FindInteractTarget(found));
  engine::Object::DestroyImmediate(object);
}

// The fourth sample character's quick-use item: its panel button is the quick use itself. The rifle stays the
// slot item: the use plays in the hands' state machine, tells the server the pose it starts from, and the
// hands are back on the rifle once it is over.
class LocalPlayerWithQuickUseTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/quick_tag_kit"] = engine::Ref<engine::Object>(&kit_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  std::vector<int32_t> Entries() const override { return {2800}; }
  character::TraitAsset5 kit_;
};

TEST_F(LocalPlayerWithQuickUseTest, ItsButtonUsesItInOneMotionTellsTheServerAndTheHandsKeepTheRifle) {
  kestrel::testing::LogCapture log;
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  auto* rifle = agent_->GetPrimarySlotController();
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  const PanelItem<character::QuickUseItemController> quick(*agent_);
  ASSERT_NE(quick.controller, nullptr) << "the quick-use item has its controller and a button on the panel";
  EXPECT_NE(dynamic_cast<character::DirectUseBinding*>(quick.controller->GetStateSlotB()), nullptr)
      << "its press is handed over as the quick use";

  const int begun = character::QuickUseItemController::UsesBegun();
  Frame([&] { quick.button->Click(); });
  EXPECT_EQ(character::QuickUseItemController::UsesBegun(), begun + 1);
  EXPECT_EQ(Own().GetActionId(), character::QuickUseItemController::kQuickUseAction);
  const character::ActionState* using_ = agent_->GetHeldController()->GetStateMachine().GetCurrent();
  EXPECT_NE(dynamic_cast<const character::QuickUseState*>(using_), nullptr) << ClassOf(using_);
  // A second press while the use plays does nothing.
  Frame([&] { quick.button->Click(); });
  EXPECT_EQ(character::QuickUseItemController::UsesBegun(), begun + 1);

  Frames(10);
  EXPECT_EQ(rifle->GetStateMachine().GetCurrent(), using_) << "the use lasts its 0.8 s";
  Frames(30);
  EXPECT_EQ(agent_->GetHeldController(), rifle) << "the hands kept the rifle";
  EXPECT_EQ(ClassOf(rifle->GetStateMachine().GetCurrent()), "WeaponReadyState");
  EXPECT_EQ(ClassOf(quick.controller->GetStateMachine().GetCurrent()), "QuickUseStowedState");

  const auto poses = server_.Of<net::BattleMessage550>(1);
  ASSERT_EQ(poses.size(), 1u) << "one pose for one use";
  peers::ClientQuickUses uses;
  EXPECT_TRUE(uses.Take(poses.front())) << "the server takes the pose the use starts from";
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The wire obstacle is laid on the free floor in front; unlike the shield, the client makes no object for it.
class LocalPlayerWithWireTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    config_.PlaceTime = 0.5f;
    config_.PlaceOffset = {0, 0, 1.2f};
    config_.CheckBox = {{0, 0.35f, 1.2f}, {1.6f, 0.5f, 0.6f}, (1 << 0) | (1 << 14) | (1 << 18) | (1 << 24)};
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/wire_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/wire"] = engine::Ref<engine::Object>(&config_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
    view_ = engine::GameObject::Create("WireView");
    view_->SetActive(false);
    view_->AddComponent<world::AnchoredDeviceView>();
    render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + "objects/wire", view_, 0);
    // What the server's notice makes: the laid wire's physics row names this prefab.
    laid_ = engine::GameObject::Create("LaidWire");
    laid_->SetActive(false);
    laid_->AddComponent<world::PhysicsObjectBody>();
    // As the sample prefab: the body's entity is what the server's removal reaches.
    ecs::RegisterAuthoredComponents();
    laid_->AddComponent<ecs::EntityBehaviour>();
    render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + "objects/wire_laid",
                                     laid_, 0);
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(view_.get());
    engine::Object::DestroyImmediate(laid_.get());
  }
  std::vector<int32_t> Entries() const override { return {2050}; }

  character::TraitAsset5 kit_;
  settings::WireObstacleConfig config_;
  engine::Ref<engine::GameObject> view_;
  engine::Ref<engine::GameObject> laid_;
};

TEST_F(LocalPlayerWithWireTest, LetGoOnTheFreeFloorItIsReportedAndThePeersNoticePutsItIntoTheWorld) {
  kestrel::testing::LogCapture log;
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::WireObstacleController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr) << "the wire has its controller and a button on the panel";
  character::WireObstacleController& wire = *panel.controller;
  EXPECT_NE(dynamic_cast<character::TimedUseBinding*>(wire.GetStateSlotB()), nullptr);
  const int uses = wire.GetItemCount();
  ASSERT_GT(uses, 0);
  const engine::Vector3 at = agent_->GetCharacterRef()->GetPosition();
  const engine::Quaternion view = agent_->GetCharacterRef()->GetViewRotation();
  Frame([&] { panel.button->Press(); });
  bool aimed = false;
  for (int i = 0; i < 60 && !aimed; ++i) {
    Frame();
    aimed = wire.GetStateMachine().GetCurrent() == wire.GetStateSlotC();
  }
  ASSERT_TRUE(aimed) << "the hands aim the wire";
  Frames(5);
  Frame([&] { panel.button->Release(); });
  for (int i = 0; i < 60 && wire.GetItemCount() == uses; ++i) Frame();
  EXPECT_EQ(wire.GetItemCount(), uses - 1) << ClassOf(wire.GetStateMachine().GetCurrent());

  const std::vector<net::BattleMessage362> placed = server_.Of<net::BattleMessage362>(1);
  ASSERT_EQ(placed.size(), 1u) << "the client reports the placement";
  const ecs::PackedId id(placed[0].Data.Field1.value);
  EXPECT_EQ(PackedIdUtil::GetKind(id.value), static_cast<uint32_t>(character::WireObstacleController::kObjectKind));
  EXPECT_EQ(PackedIdUtil::GetSlot(id.value), wire.GetItem().GetSlotId());
  EXPECT_EQ(Context().FindWorldObject(id), nullptr) << "the client does not make the wire itself";
  const engine::Vector3 expected = at + view * config_.PlaceOffset;
  const net::NetVector3& where = placed[0].Data.Field4.Field2;
  EXPECT_NEAR(where.X.value, expected.x, 0.3f);
  EXPECT_NEAR(where.Z.value, expected.z, 0.3f) << "on the floor in front";

  peers::ObjectPlacements placements;
  const peers::ObjectPlacements::Answer shown = placements.Place(placed[0], 1);
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  for (const auto& m : shown.messages) server_.Peer().Send(*m);
  // The notice comes over the loopback socket: frames until it is in (a busy machine needs more).
  world::SpawnedPhysicsObject* laid = nullptr;
  kestrel::testing::PumpUntil([&] { Frame(); }, [&] {
    laid = dynamic_cast<world::SpawnedPhysicsObject*>(Context().FindWorldObject(id));
    return laid != nullptr;
  });
  ASSERT_NE(laid, nullptr) << "the peer's notice puts the wire into the world";
  EXPECT_EQ(laid->GetRowId(), battle::routing::MessageRoutes::kSpawnValueKind28);
  ASSERT_NE(laid->GetBody(), nullptr);
  EXPECT_TRUE(laid->GetBody()->gameObject()->activeSelf());
  EXPECT_NEAR(laid->GetBody()->transform()->position().z, where.Z.value, 0.01f);

  // Only the notice's object flag decides; the optional id list does not.
  const auto notice = [&](uint16_t slot, bool present, bool withList) {
    net::BattleMessage363 m = *std::static_pointer_cast<net::BattleMessage363>(shown.messages[0]);
    m.Data.ObjectId.value = PackedIdUtil::Compose(28, PackedIdUtil::GetOwner(id.value), 0, slot);
    m.Data.Field5.value = present;
    if (withList) {
      m.Data.Field3 = net::NetArray<net::NetU64>{net::NetU64{id.value}};
    } else {
      m.Data.Field3.reset();
    }
    server_.Peer().Send(m);
    return ecs::PackedId(m.Data.ObjectId.value);
  };
  const ecs::PackedId gone = notice(40, false, true);
  const ecs::PackedId bare = notice(41, true, false);
  // Both were sent in order, so once the second is in, the first has been taken too.
  kestrel::testing::PumpUntil([&] { Frame(); }, [&] { return Context().FindWorldObject(bare) != nullptr; });
  EXPECT_EQ(Context().FindWorldObject(gone), nullptr) << "a notice that the object is gone makes none";
  EXPECT_NE(Context().FindWorldObject(bare), nullptr) << "an object without the id list is still made";

  // Taken back: the server's removal (368, given back) reaches the laid wire through its entity.
  const ecs::IdIndexPair key(id, 0);
  ASSERT_NE(Context().FindPartEntity(key), ecs::EntityId{}) << "the wire's entity is filed under its id";
  engine::Ref<engine::GameObject> body = laid->GetBody()->gameObject();
  const int withdrawn = world::SpawnedPhysicsObject::WithdrawnCount();
  net::BattleMessage366 recall;
  recall.Data.Field1.value = id.value;
  const peers::ObjectPlacements::Answer removed = placements.Recall(recall, 1);
  ASSERT_TRUE(removed.error.empty()) << removed.error;
  for (const auto& m : removed.messages) server_.Peer().Send(*m);
  kestrel::testing::PumpUntil([&] { Frame(); }, [&] { return Context().FindWorldObject(id) == nullptr; });
  EXPECT_EQ(Context().FindWorldObject(id), nullptr) << "the server's removal takes the wire out of the world";
  EXPECT_FALSE(body->activeInHierarchy()) << "its body goes back to the pool";
  EXPECT_EQ(Context().FindPartEntity(key), ecs::EntityId{});
  EXPECT_EQ(world::SpawnedPhysicsObject::WithdrawnCount(), withdrawn + 1);
  EXPECT_NE(Context().FindWorldObject(bare), nullptr) << "the other wire stays";
  // A second removal of the same id finds nothing and changes nothing.
  for (const auto& m : removed.messages) server_.Peer().Send(*m);
  server_.Peer().Send(*std::static_pointer_cast<net::BattleMessage363>(shown.messages[0]));
  kestrel::testing::PumpUntil([&] { Frame(); }, [&] { return Context().FindWorldObject(id) != nullptr; });
  ASSERT_NE(Context().FindWorldObject(id), nullptr) << "laid again after the stale removal";
  EXPECT_EQ(world::SpawnedPhysicsObject::WithdrawnCount(), withdrawn + 1);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
}

// The supply pack is set down on the free floor in front as the client's own supply box, which the
// character keeps and whose view shows the box's pieces.
class LocalPlayerWithSupplyPackTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    config_.PlaceTime = 0.5f;
    config_.PlaceOffset = {0, 0, 1.0f};
    config_.CheckBox = {{0, 0.3f, 1.0f}, {0.7f, 0.5f, 0.5f}, (1 << 0) | (1 << 14) | (1 << 18) | (1 << 24)};
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/supply_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/supply"] = engine::Ref<engine::Object>(&config_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
    view_ = engine::GameObject::Create("SupplyView");
    view_->SetActive(false);
    auto* box = view_->AddComponent<world::SupplyBoxView>().get();
    for (int i = 0; i < world::SupplyBoxModel::kInitialPieces; ++i) {
      engine::Ref<engine::GameObject> piece = engine::GameObject::Create("Piece" + std::to_string(i));
      piece->transform()->SetParent(view_->transform());
      piece->SetActive(false);
      box->pieceObjects.push_back(piece);
    }
    render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + "objects/supply", view_, 0);
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(view_.get());
  }
  std::vector<int32_t> Entries() const override { return {5200}; }

  character::TraitAsset5 kit_;
  settings::SupplyPackConfig config_;
  engine::Ref<engine::GameObject> view_;
};

TEST_F(LocalPlayerWithSupplyPackTest, LetGoOnTheFreeFloorItBecomesTheClientsSupplyBoxShowingItsPieces) {
  kestrel::testing::LogCapture log;
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::SupplyPackController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr) << "the pack has its controller and a button on the panel";
  character::SupplyPackController& pack = *panel.controller;
  const int uses = pack.GetItemCount();
  ASSERT_GT(uses, 0);
  const engine::Vector3 at = agent_->GetCharacterRef()->GetPosition();
  const engine::Quaternion view = agent_->GetCharacterRef()->GetViewRotation();
  Frame([&] { panel.button->Press(); });
  bool aimed = false;
  for (int i = 0; i < 60 && !aimed; ++i) {
    Frame();
    aimed = pack.GetStateMachine().GetCurrent() == pack.GetStateSlotC();
  }
  ASSERT_TRUE(aimed) << "the hands aim the pack";
  Frames(5);
  Frame([&] { panel.button->Release(); });
  for (int i = 0; i < 60 && pack.GetItemCount() == uses; ++i) Frame();
  EXPECT_EQ(pack.GetItemCount(), uses - 1) << ClassOf(pack.GetStateMachine().GetCurrent());

  const std::vector<net::BattleMessage362> placed = server_.Of<net::BattleMessage362>(1);
  ASSERT_EQ(placed.size(), 1u) << "the client reports what it placed";
  const ecs::PackedId id(placed[0].Data.Field1.value);
  EXPECT_EQ(PackedIdUtil::GetKind(id.value), static_cast<uint32_t>(character::SupplyPackController::kObjectKind));
  EXPECT_EQ(PackedIdUtil::GetSlot(id.value), pack.GetItem().GetSlotId());
  auto* box = dynamic_cast<world::SupplyBoxWrapper*>(Context().FindWorldObject(id));
  ASSERT_NE(box, nullptr) << "the client made the pack's supply box itself";
  const engine::Vector3 expected = at + view * config_.PlaceOffset;
  const net::NetVector3& where = placed[0].Data.Field4.Field2;
  EXPECT_NEAR(where.X.value, expected.x, 0.3f);
  EXPECT_NEAR(where.Z.value, expected.z, 0.3f) << "on the floor in front";
  ASSERT_NE(box->GetLinkedViewObject(), nullptr);
  EXPECT_EQ(agent_->GetCharacterRef()->GetLinkedPlacedObject(), box->GetLinkedViewObject())
      << "the character keeps the box's view";

  peers::ObjectPlacements placements;
  const peers::ObjectPlacements::Answer shown = placements.Place(placed[0], 1);
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  for (const auto& m : shown.messages) ASSERT_TRUE(server_.Deliver(*m));
  EXPECT_EQ(placements.PlacedBy(1, character::SupplyPackController::kObjectKind), 1);
  // The view shows its pieces once its first refresh is due (the app ticks the delayed calls each frame).
  for (int i = 0; i < 60; ++i) {
    Frame();
    battle::DelayedCall::Tick();
  }
  EXPECT_EQ(Context().FindWorldObject(id), box) << "the notice keeps the client's own box";
  auto* boxView = dynamic_cast<world::SupplyBoxView*>(box->GetSupplyModel()->GetView());
  ASSERT_NE(boxView, nullptr);
  EXPECT_EQ(boxView->GetShownPieces(), world::SupplyBoxModel::kInitialPieces);
  int active = 0;
  for (const auto& piece : boxView->pieceObjects) active += piece && piece->activeSelf() ? 1 : 0;
  EXPECT_EQ(active, world::SupplyBoxModel::kInitialPieces);
  // One piece taken: the first piece object goes out.
  box->TakePiece();
  boxView->Refresh();
  EXPECT_FALSE(boxView->pieceObjects[0]->activeSelf());
  EXPECT_TRUE(boxView->pieceObjects[1]->activeSelf());
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
}

// The interceptor is mounted on the wall the character faces; the server's notice makes the mounted object.
class LocalPlayerWithInterceptorTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    config_.PlaceTime = 0.5f;
    config_.SurfaceMask = (1 << 0) | (1 << 14);
    config_.BlockingMask = 1 << 18;
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/interceptor_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/interceptor"] = engine::Ref<engine::Object>(&config_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
    mounted_ = engine::GameObject::Create("MountedInterceptor");
    mounted_->SetActive(false);
    mounted_->AddComponent<world::PhysicsObjectBody>();
    render::PrefabRegistry::Register(
        std::string(world::PhysicsObjectUtil::kPrefabFolder) + "objects/interceptor_mounted", mounted_, 0);
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(mounted_.get());
    if (wall_) engine::Object::DestroyImmediate(wall_.get());
  }
  std::vector<int32_t> Entries() const override { return {5210}; }
  /// A wall across the view, its face `distance` in front of the character.
  void WallAhead(float distance) {
    const engine::Quaternion view = agent_->GetCharacterRef()->GetViewRotation();
    wall_ = engine::GameObject::Create("Wall");
    wall_->SetLayer(14);
    wall_->transform()->SetPosition(agent_->GetCharacterRef()->GetPosition() + view * engine::Vector3{0, 1, distance + 0.2f});
    wall_->transform()->SetRotation(view);
    wall_->AddComponent<engine::BoxCollider>()->SetSize({6, 3, 0.4f});
    engine::Physics::SyncTransforms();
  }

  character::TraitAsset5 kit_;
  settings::InterceptorConfig config_;
  engine::Ref<engine::GameObject> mounted_;
  engine::Ref<engine::GameObject> wall_;
};

TEST_F(LocalPlayerWithInterceptorTest, HeldAtTheWallInFrontItIsMountedThereAndTheServersNoticeMakesTheObject) {
  kestrel::testing::LogCapture log;
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::InterceptorController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr) << "the interceptor has its controller and a button on the panel";
  character::InterceptorController& device = *panel.controller;
  const int uses = device.GetItemCount();
  ASSERT_GT(uses, 0);
  WallAhead(1.2f);
  Frame([&] { panel.button->Press(); });
  bool aimed = false;
  for (int i = 0; i < 60 && !aimed; ++i) {
    Frame();
    aimed = device.GetStateMachine().GetCurrent() == device.GetStateSlotC();
  }
  ASSERT_TRUE(aimed) << "the hands aim the interceptor";
  Frames(5);
  Frame([&] { panel.button->Release(); });
  for (int i = 0; i < 90 && device.GetItemCount() == uses; ++i) Frame();
  EXPECT_EQ(device.GetItemCount(), uses - 1) << ClassOf(device.GetStateMachine().GetCurrent());
  EXPECT_FALSE(device.IsFloorMode()) << "the aim meets the wall, not the floor";

  const std::vector<net::BattleMessage362> placed = server_.Of<net::BattleMessage362>(1);
  ASSERT_EQ(placed.size(), 1u) << "the client reports the mounting";
  const ecs::PackedId id(placed[0].Data.Field1.value);
  EXPECT_EQ(PackedIdUtil::GetKind(id.value), static_cast<uint32_t>(character::InterceptorController::kObjectKind));
  EXPECT_EQ(Context().FindWorldObject(id), nullptr) << "the client does not make the interceptor itself";
  const engine::Quaternion view = agent_->GetCharacterRef()->GetViewRotation();
  const engine::Vector3 face = agent_->GetCharacterRef()->GetPosition() + view * engine::Vector3{0, 0, 1.2f};
  const net::NetVector3& where = placed[0].Data.Field4.Field2;
  EXPECT_NEAR(where.X.value, face.x, 0.05f);
  EXPECT_NEAR(where.Z.value, face.z, 0.05f) << "on the wall's face";

  peers::ObjectPlacements placements;
  const peers::ObjectPlacements::Answer shown = placements.Place(placed[0], 1);
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  for (const auto& m : shown.messages) server_.Peer().Send(*m);
  world::SpawnedPhysicsObject* made = nullptr;
  kestrel::testing::PumpUntil([&] { Frame(); }, [&] {
    made = dynamic_cast<world::SpawnedPhysicsObject*>(Context().FindWorldObject(id));
    return made != nullptr;
  });
  ASSERT_NE(made, nullptr) << "the peer's notice puts the interceptor into the world";
  EXPECT_EQ(made->GetRowId(), battle::routing::MessageRoutes::kSpawnValueKind38);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
}

TEST_F(LocalPlayerWithInterceptorTest, WithNothingInReachTheLetGoMountsNothing) {
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::InterceptorController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr);
  character::InterceptorController& device = *panel.controller;
  const int uses = device.GetItemCount();
  // The wall is past the rays' reach and the aim is level: no floor under it either.
  WallAhead(config_.RayDistance + 1);
  Frame([&] { panel.button->Press(); });
  Frames(20);
  Frame([&] { panel.button->Release(); });
  Frames(40);
  EXPECT_EQ(device.GetItemCount(), uses) << "the interceptor is kept";
  EXPECT_TRUE(server_.Of<net::BattleMessage362>(0).empty()) << "nothing reported";
}

// The surface device goes down on the free spot in front as the client's own object.
class LocalPlayerWithSurfaceDeviceTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    config_.PlaceTime = 0.5f;
    config_.CheckBox = {{{0, 0.5f, 1.0f}, {0.6f, 1.0f, 0.3f}}, (1 << 0) | (1 << 14) | (1 << 18) | (1 << 24)};
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/surface_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/surface"] = engine::Ref<engine::Object>(&config_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
    view_ = engine::GameObject::Create("SurfaceView");
    view_->SetActive(false);
    view_->AddComponent<world::ModeThrowableView>();
    view_->AddComponent<world::PhysicsObjectBody>();
    // The pool takes the object's view by its physics row, the thrown wrapper by its throwable row.
    for (const char* path : {"objects/surface", "items/surface"})
      render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + path, view_, 0);
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(view_.get());
  }
  std::vector<int32_t> Entries() const override { return {5220}; }

  character::TraitAsset5 kit_;
  settings::DeviceToolConfig config_;
  engine::Ref<engine::GameObject> view_;
};

TEST_F(LocalPlayerWithSurfaceDeviceTest, LetGoOnTheFreeSpotInFrontItGoesDownAsItsOwnReportedObject) {
  kestrel::testing::LogCapture log;
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::SurfaceDeviceController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr) << "the device has its controller and a button on the panel";
  character::SurfaceDeviceController& device = *panel.controller;
  const int uses = device.GetItemCount();
  ASSERT_GT(uses, 0);
  Frame([&] { panel.button->Press(); });
  bool aimed = false;
  for (int i = 0; i < 60 && !aimed; ++i) {
    Frame();
    aimed = device.GetStateMachine().GetCurrent() == device.GetStateSlotC();
  }
  ASSERT_TRUE(aimed) << "the hands aim the device; " << ClassOf(device.GetStateMachine().GetCurrent());
  Frames(5);
  EXPECT_TRUE(device.IsPlacementValid()) << "a free spot in front";
  Frame([&] { panel.button->Release(); });
  std::string seen;
  for (int i = 0; i < 90 && device.GetItemCount() == uses; ++i) {
    Frame();
    const std::string now = ClassOf(device.GetStateMachine().GetCurrent()) + "/" +
                            std::to_string(character::GetDevicePhase());
    if (seen.find(now) == std::string::npos) seen += now + " ";
  }
  EXPECT_EQ(device.GetItemCount(), uses - 1) << seen << log.Dump();

  const std::vector<net::BattleMessage362> placed = server_.Of<net::BattleMessage362>(1);
  ASSERT_EQ(placed.size(), 1u) << "the client reports what it placed";
  const ecs::PackedId id(placed[0].Data.Field1.value);
  EXPECT_EQ(PackedIdUtil::GetKind(id.value), static_cast<uint32_t>(character::SurfaceDeviceController::kObjectKind));
  EXPECT_NE(Context().FindWorldObject(id), nullptr) << "the client made the device's object itself";
  peers::ObjectPlacements placements;
  const peers::ObjectPlacements::Answer shown = placements.Place(placed[0], 1);
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

TEST_F(LocalPlayerWithSurfaceDeviceTest, WhileTheDevicePhaseIsNotNoneThePlacementIsAbandonedAndNothingIsReported) {
  kestrel::testing::LogCapture log;
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::SurfaceDeviceController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr);
  character::SurfaceDeviceController& device = *panel.controller;
  const int uses = device.GetItemCount();
  // The phase is the battle's objective state: another device of the side is being placed.
  character::SetDevicePhase(1);
  ASSERT_EQ(character::GetDevicePhase(), 1);
  Frame([&] { panel.button->Press(); });
  Frames(20);
  Frame([&] { panel.button->Release(); });
  Frames(40);
  EXPECT_EQ(device.GetItemCount(), uses) << "the device is kept";
  EXPECT_TRUE(server_.Of<net::BattleMessage362>(0).empty()) << "nothing reported";
  EXPECT_NE(log.Dump().find("the device phase is 1; the placement is abandoned"), std::string::npos) << log.Dump();
  character::SetDevicePhase(0);
}

TEST_F(LocalPlayerWithSurfaceDeviceTest, ADeviceDroppedAtTheFeetIsPickedUpOnlyOnceTheCharacterWalkedOffAndCameBack) {
  kestrel::testing::LogCapture log;
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  // The character's sensor as the sample agent carries it: it hears item triggers as their own kind.
  engine::Ref<engine::GameObject> sensor = engine::GameObject::Create("Sensor");
  sensor->transform()->SetParent(agent_->transform(), false);
  engine::Ref<battle::TriggerSensorHost> host = sensor->AddComponent<battle::TriggerSensorHost>();
  host->sensedLayers = host->secondKindLayers = 1 << world::GameLayers::kBoardTrigger;
  agent_->SetUpSensor();
  const PanelItem<character::SurfaceDeviceController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr);
  character::SurfaceDeviceController& device = *panel.controller;
  // Drop every use, so the idle state looks for the device to take back.
  while (device.GetItemCount() > 0) Frame([&] { device.DeployDirect(); });
  ASSERT_EQ(character::GetDevicePhase(), 5);
  Frames(10);
  // The character's sensor hears the trigger the dropped device's view carries.
  auto* dropped = dynamic_cast<world::ModeThrowable*>(battle::ObjectiveController::GetInstance()->GetDevice());
  ASSERT_NE(dropped, nullptr) << "the dropped device is the battle's objective device";
  engine::Ref<engine::GameObject> shown = dropped->GetModeModel()->GetViewObject();
  ASSERT_NE(shown, nullptr);
  engine::GameObject* trigger = shown->GetComponent<world::ModeThrowableView>()->GetTargetTrigger();
  ASSERT_NE(trigger, nullptr) << "its view carries the device trigger";
  host->OnTriggerEnter(*trigger->GetComponent<engine::BoxCollider>());
  const character::DeviceTargetTracker& tracker = device.GetTracker();
  ASSERT_NE(tracker.GetTarget(), nullptr) << "the trigger names the device the character stands at";
  const std::optional<ecs::PackedId> id = tracker.GetTargetId();
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(PackedIdUtil::GetKind(id->value), static_cast<uint32_t>(character::SurfaceDeviceController::kObjectKind));
  EXPECT_EQ(Context().FindWorldObject(*id), static_cast<battle::IWorldObject*>(dropped));
  const engine::Vector3 at = tracker.GetTarget()->transform()->position();
  auto flat = [&] {
    engine::Vector3 d = Own().GetPosition() - at;
    d.y = 0;
    return d.magnitude();
  };
  ASSERT_LE(flat(), 1.0f);
  EXPECT_TRUE(server_.Of<net::BattleMessage366>(0).empty()) << "just dropped: not taken back at once";

  Input::SetAxis("Vertical", -1);
  for (int i = 0; i < 120 && flat() <= 2.3f; ++i) Frame();
  Input::SetAxis("Vertical", 0);
  ASSERT_GT(flat(), 2.0f) << "the character walked off";
  EXPECT_FALSE(device.IsDropped()) << "beyond the leave distance the device may be taken back";
  EXPECT_TRUE(server_.Of<net::BattleMessage366>(0).empty()) << "too far to take it";
  Input::SetAxis("Vertical", 1);
  for (int i = 0; i < 120 && server_.Of<net::BattleMessage366>(0).empty(); ++i) Frame();
  Input::SetAxis("Vertical", 0);
  const std::vector<net::BattleMessage366> recalls = server_.Of<net::BattleMessage366>(1);
  ASSERT_EQ(recalls.size(), 1u) << "back at the device the client takes it back; at " << flat() << log.Dump();
  EXPECT_EQ(recalls[0].Data.Field1.value, id->value);
  EXPECT_EQ(server_.Of<net::BattleMessage659>(1).size(), 1u);
  EXPECT_EQ(character::GetDevicePhase(), 0);
  Frames(5);
  EXPECT_EQ(server_.Of<net::BattleMessage366>(0).size(), 1u) << "taken back once";
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The target device of the sample rows, and an opponent's objective device standing in front of the player.
class LocalPlayerWithTargetDeviceTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    config_.OperationTime = 0.5f;
    config_.PlaceTime = 0.2f;
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/target_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/target"] = engine::Ref<engine::Object>(&config_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
    battle::routing::MessageRoutes::Install(server_.Client());
    server_.Client().SetSession(&Session());
    view_ = engine::GameObject::Create("DeviceView");
    view_->SetActive(false);
    view_->AddComponent<world::ModeThrowableView>();
    view_->AddComponent<world::PhysicsObjectBody>();
    for (const char* path : {"objects/surface", "items/surface"})
      render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + path, view_, 0);
    // The anchor model of the sample tool config: the character stands 0.9 m in front of the device.
    anchors_ = engine::GameObject::Create("TargetAnchors");
    engine::Ref<engine::GameObject> root = engine::GameObject::Create("Root");
    root->transform()->SetParent(anchors_->transform(), false);
    engine::Ref<engine::GameObject> front = engine::GameObject::Create("Front");
    front->transform()->SetParent(root->transform(), false);
    front->transform()->SetLocalPosition({0, 0, -0.9f});
    engine::Ref<world::AnchorSet> set = anchors_->AddComponent<world::AnchorSet>();
    set->root = root->transform();
    set->anchors = {front->transform()};
    world::PrefabCacheA::Preload(character::TargetDeviceController::kObjectKind, set);
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(view_.get());
    engine::Object::DestroyImmediate(anchors_.get());
  }
  std::vector<int32_t> Entries() const override { return {8100}; }
  /// The opponent's device, as the server's notice of it makes it, at `at` in front of the player.
  world::ModeThrowable* PlaceOpponentDevice(engine::Vector3 at) {
    const ecs::PackedId id(PackedIdUtil::Compose(character::TargetDeviceController::kObjectKind, 5, 1, 5220));
    battle::IWorldObject* made = world::ObjectFactory::Create(id, at, engine::Quaternion::identity(), 5220, 2);
    auto* device = dynamic_cast<world::ModeThrowable*>(made);
    if (!device) return nullptr;
    Context().AddWorldObject(made);
    return device;
  }
  bool Offered(const character::TargetDeviceController& t) const {
    return t.GetOperation() &&
           agent_->GetChannelRequester(character::LocalCharacterAgent::kActionChannel) == t.GetOperation();
  }

  character::TraitAsset5 kit_;
  settings::DeviceToolConfig config_;
  engine::Ref<engine::GameObject> view_;
  engine::Ref<engine::GameObject> anchors_;
};

TEST_F(LocalPlayerWithTargetDeviceTest, LookingAtThePlacedDeviceInFrontOffersItsWorkOnTheActionKeyOnlyWhileItIsPlaced) {
  kestrel::testing::LogCapture log;
  character::OperationSlots::CreateForLoadout(*agent_);
  engine::Ref<engine::GameObject> sensor = engine::GameObject::Create("Sensor");
  sensor->transform()->SetParent(agent_->transform(), false);
  engine::Ref<battle::TriggerSensorHost> host = sensor->AddComponent<battle::TriggerSensorHost>();
  host->sensedLayers = host->secondKindLayers = 1 << world::GameLayers::kBoardTrigger;
  agent_->SetUpSensor();
  Frames(30);
  character::TargetDeviceController* target = nullptr;
  for (const auto& [slot, controller] : agent_->GetEquipmentControllers())
    if (auto* t = dynamic_cast<character::TargetDeviceController*>(controller)) target = t;
  ASSERT_NE(target, nullptr) << "the sample rows' target device has its controller";

  world::ModeThrowable* device = PlaceOpponentDevice(Own().GetPosition() + engine::Vector3{0, 0, 1.4f});
  ASSERT_NE(device, nullptr);
  engine::Ref<engine::GameObject> shown = device->GetModeModel()->GetViewObject();
  ASSERT_NE(shown, nullptr);
  engine::GameObject* trigger = shown->GetComponent<world::ModeThrowableView>()->GetTargetTrigger();
  ASSERT_NE(trigger, nullptr);
  host->OnTriggerEnter(*trigger->GetComponent<engine::BoxCollider>());
  ASSERT_EQ(target->GetTracker().GetTargetId(), std::optional<ecs::PackedId>(device->GetId()));
  Frames(5);
  EXPECT_FALSE(Offered(*target)) << "not while no device is placed";

  net::BattleMessage655 placed;
  placed.Data.Field1 = 3;
  ASSERT_TRUE(server_.Deliver(placed));
  for (int i = 0; i < 30 && character::GetDevicePhase() != 3; ++i) Frame();
  ASSERT_EQ(character::GetDevicePhase(), 3) << "the server's objective value: placed";
  // Looking down at the device brings it into reach.
  Input::SetAxis("Mouse Y", -0.5f);
  for (int i = 0; i < 90 && !Offered(*target); ++i) Frame();
  Input::SetAxis("Mouse Y", 0);
  ASSERT_TRUE(Offered(*target)) << "the work is offered on the action key; pitch " << Own().GetAimAngles().x
                                << log.Dump();

  // The server's objective value moves on (the device worked by someone else): no longer offered.
  net::BattleMessage655 gone;
  gone.Data.Field1 = 4;
  ASSERT_TRUE(server_.Deliver(gone));
  for (int i = 0; i < 30 && Offered(*target); ++i) Frame();
  EXPECT_FALSE(Offered(*target)) << "only a placed device is worked";
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

TEST_F(LocalPlayerWithTargetDeviceTest, TheActionKeyWorksThePlacedDeviceForItsTimeAndReportsTheFinishedWork) {
  kestrel::testing::LogCapture log;
  // As the program wires it: the action button after the input step.
  auto savedStep = character::LocalAgentFrameHooks::InputStep();
  character::LocalAgentFrameHooks::InputStep() = [](character::LocalCharacterAgent& a) {
    character::ActionChannelButton::Poll(a);
  };
  character::OperationSlots::CreateForLoadout(*agent_);
  engine::Ref<engine::GameObject> sensor = engine::GameObject::Create("Sensor");
  sensor->transform()->SetParent(agent_->transform(), false);
  engine::Ref<battle::TriggerSensorHost> host = sensor->AddComponent<battle::TriggerSensorHost>();
  host->sensedLayers = host->secondKindLayers = 1 << world::GameLayers::kBoardTrigger;
  agent_->SetUpSensor();
  Frames(30);
  character::TargetDeviceController* target = nullptr;
  for (const auto& [slot, controller] : agent_->GetEquipmentControllers())
    if (auto* t = dynamic_cast<character::TargetDeviceController*>(controller)) target = t;
  ASSERT_NE(target, nullptr);
  world::ModeThrowable* device = PlaceOpponentDevice(Own().GetPosition() + engine::Vector3{0, 0, 1.4f});
  ASSERT_NE(device, nullptr);
  engine::GameObject* trigger =
      device->GetModeModel()->GetViewObject()->GetComponent<world::ModeThrowableView>()->GetTargetTrigger();
  ASSERT_NE(trigger, nullptr);
  host->OnTriggerEnter(*trigger->GetComponent<engine::BoxCollider>());
  net::BattleMessage655 placed;
  placed.Data.Field1 = 3;
  ASSERT_TRUE(server_.Deliver(placed));
  Input::SetAxis("Mouse Y", -0.5f);
  for (int i = 0; i < 120 && !Offered(*target); ++i) Frame();
  Input::SetAxis("Mouse Y", 0);
  ASSERT_TRUE(Offered(*target));

  Tap(key::F);
  for (int i = 0; i < 150 && character::GetDevicePhase() != 2; ++i) Frame();
  EXPECT_EQ(character::GetDevicePhase(), 2) << "working; " << ClassOf(target->GetStateMachine().GetCurrent());
  EXPECT_EQ(agent_->GetHeldController(), target) << "the hands work the device";
  for (int i = 0; i < 150 && character::GetDevicePhase() != 4; ++i) Frame();
  EXPECT_EQ(character::GetDevicePhase(), 4) << "worked once its time has run";
  const std::vector<net::BattleMessage653> values = server_.Of<net::BattleMessage653>(2);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].Data.Field1.value, 2u);
  EXPECT_EQ(values[1].Data.Field1.value, 4u);
  bool reported = false;
  for (const net::BattleMessage463& e : server_.Of<net::BattleMessage463>(1)) {
    const auto& ints = e.Data.Field2.IntArgs;
    reported |= e.Data.Field1.value == 2 && ints && ints->GetCount() == 1 && ints->Items()[0].value == 0;
  }
  EXPECT_TRUE(reported) << "the finished work is reported (463 kind 2 [0])";
  character::LocalAgentFrameHooks::InputStep() = savedStep;
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The sample character's charge entry gives the player the device its panel shows.
class LocalPlayerWithChargeTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    // The entry's descriptor and the charge's tool config, as the sample data has them.
    config_.DeployTime = 0.3f;
    config_.DeployLeadTime = 0.05f;
    config_.ProbeDistance = 12;
    config_.SurfaceMask = 1 << 14;
    config_.SurfaceKinds = {2};
    config_.NearJoinKinds = {2};
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/charge_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/charge"] = engine::Ref<engine::Object>(&config_);
    preview_ = engine::GameObject::Create("PreviewPrefab");
    preview_->SetActive(false);
    assets->assets[settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.PlacementPreviewPrefab] =
        engine::Ref<engine::Object>(preview_.get());
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(preview_.get());
  }
  std::vector<int32_t> Entries() const override { return {63}; }
  /// A wall block 3 m ahead that answers as a destructible wall's block does: by its kind-2 id.
  engine::Ref<engine::GameObject> BlockAhead() {
    engine::Ref<engine::GameObject> wall = engine::GameObject::Create("Block");
    wall->SetLayer(14);
    wall->transform()->SetPosition({0, 1.5f, 3});
    wall->AddComponent<engine::BoxCollider>()->SetSize({4, 3, 0.2f});
    block_ = std::make_unique<WallBlockOwner::Block>(ecs::PackedId(PackedIdUtil::ComposeNoSlot(2, 17, 0)), wall);
    wall->AddComponent<battle::ObjectOwner>()->SetObject(block_.get());
    engine::Physics::SyncTransforms();
    return wall;
  }
  /// The panel's buttons made, the rifle in the hands: the charge's controller, its button in `button_`.
  character::ExplosiveController* PanelCharge() {
    character::OperationSlots::CreateForLoadout(*agent_);
    Frames(30);
    character::ExplosiveController* charge = nullptr;
    for (int kind = 0; kind <= character::LocalCharacterAgent::kLastPanelSlot; ++kind) {
      auto* shown = dynamic_cast<character::PanelOperation*>(agent_->GetOperation(kind));
      auto* item = shown ? dynamic_cast<character::ItemSlotOperation*>(&shown->GetButton()) : nullptr;
      auto* controller = item ? dynamic_cast<character::ExplosiveController*>(item->GetController()) : nullptr;
      if (controller) charge = controller, button_ = shown;
    }
    return charge;
  }
  /// The charge's button held a third of a second and let go, then the deploy's time.
  void PressAndLetGo() {
    Frame([&] { button_->Press(); });
    Frames(10);
    Frame([&] { button_->Release(); });
    Frames(45);
  }

  character::TraitAsset5 kit_;
  settings::ExplosiveConfig config_;
  std::unique_ptr<WallBlockOwner::Block> block_;
  character::PanelOperation* button_ = nullptr;
  engine::Ref<engine::GameObject> preview_;
};

TEST_F(LocalPlayerWithChargeTest, ItsButtonHeldAndLetGoSticksTheChargeOnTheBlockAheadAndAsksTheServerToPlaceIt) {
  engine::Ref<engine::GameObject> wall = BlockAhead();
  character::ExplosiveController* charge = PanelCharge();
  ASSERT_NE(charge, nullptr) << "the charge has its controller and a button on the panel";
  ASSERT_TRUE(button_->GetButton().TakesHold()) << "a placed device's button is held and let go";
  const int32_t charges = charge->GetItem().GetUseCount();
  auto* item = dynamic_cast<character::PlaceableItemBase*>(&charge->GetItem());
  ASSERT_NE(item, nullptr);
  Frame([&] { button_->Press(); });
  Frames(10);
  // While held on a free spot of the block, the preview of the settings' prefab shows there, sized to
  // the tool config's bounds.
  ASSERT_TRUE(item->GetPreview()) << "made from the battle settings' prefab";
  EXPECT_TRUE(item->GetPreview()->activeSelf());
  EXPECT_NEAR(item->GetPreview()->transform()->position().z, 3.0f, 0.2f) << "on the block ahead";
  Frame([&] { button_->Release(); });
  Frames(45);
  EXPECT_FALSE(item->GetPreview()->activeSelf()) << "hidden once placed";
  // The placement under the spawn id composed for the item's next object, stuck on the block.
  const std::vector<net::BattleMessage362> placed = server_.Of<net::BattleMessage362>(1);
  ASSERT_EQ(placed.size(), 1u);
  const uint64_t id = placed[0].Data.Field1.value;
  EXPECT_EQ(PackedIdUtil::GetKind(id), 24u) << "the placed device's kind";
  EXPECT_EQ(id & 0xFFFF, charge->GetItem().GetSlotId()) << "under the item's slot";
  ASSERT_TRUE(placed[0].Data.Field3);
  EXPECT_EQ(placed[0].Data.Field3->value, block_->GetId().value) << "the block the charge sticks to";
  EXPECT_LE(charge->GetItem().GetUseCount(), charges);
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
  EXPECT_EQ(agent_->GetHeldController(), agent_->GetPrimarySlotController())
      << "the hands go back to the rifle once the charge is placed; held "
      << ClassOf(agent_->GetHeldController() ? agent_->GetHeldController()->GetStateMachine().GetCurrent() : nullptr)
      << ", charge " << ClassOf(charge->GetStateMachine().GetCurrent());
  engine::Object::DestroyImmediate(wall.get());
}

TEST_F(LocalPlayerWithChargeTest, TheUseKeyAtThePlacedChargeTakesItBackAndTheServersRemovalLetsItGo) {
  // As the program wires them: the action button after the input step, the countdown run out headless.
  auto savedStep = character::LocalAgentFrameHooks::InputStep();
  character::LocalAgentFrameHooks::InputStep() = [](character::LocalCharacterAgent& a) {
    character::ActionChannelButton::Poll(a);
  };
  battle::BattleHints::GetInstance().SetTimedEntrySink([](float seconds, std::function<void()> callback) {
    battle::DelayedCall::Run(std::move(callback), seconds);
  });
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  engine::Ref<engine::GameObject> wall = BlockAhead();
  character::ExplosiveController* charge = PanelCharge();
  ASSERT_NE(charge, nullptr);
  auto* device = dynamic_cast<character::PlaceableDeviceItem*>(&charge->GetItem());
  ASSERT_NE(device, nullptr);
  auto* rifle = agent_->GetPrimarySlotController();
  PressAndLetGo();
  // The server's side, as the loopback match answers: the object shown to everyone, then its removal.
  peers::ObjectPlacements placements;
  const std::vector<net::BattleMessage362> placed = server_.Of<net::BattleMessage362>(1);
  ASSERT_EQ(placed.size(), 1u);
  const peers::ObjectPlacements::Answer shown = placements.Place(placed[0], 1);
  ASSERT_TRUE(shown.error.empty()) << shown.error;
  for (const auto& m : shown.messages) ASSERT_TRUE(server_.Deliver(*m));
  const auto tick = [] { battle::DelayedCall::Tick(); };
  for (int i = 0; i < 60 && !agent_->GetChannelRequester(character::LocalCharacterAgent::kActionChannel); ++i) Frame(tick);
  ASSERT_EQ(device->GetPlacedObjects().size(), 1u) << "the server's notice gave the item its object";
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  ASSERT_NE(agent_->GetChannelRequester(character::LocalCharacterAgent::kActionChannel), nullptr)
      << "with the rifle in the hands and the charge ahead, the action button offers to take it back";
  {
    // The button names the charge's take-back operation as its row has it, and the prompt ranks by
    // that row's priority.
    const bot::BotView shown = bot::ObserveLocalCharacter();
    const auto operations = config::ConfigTables::GetTimedOperationTable();
    const config::TimedOperationRow* row = operations ? operations->GetRow(shown.actionOperation) : nullptr;
    ASSERT_NE(row, nullptr) << "operation " << shown.actionOperation;
    EXPECT_EQ(shown.actionCaption, "Take back");
    EXPECT_EQ(shown.actionIcon, "take_back");
    EXPECT_NE(row->GetColumn5(), 0) << "shown as available";
    const auto* offered = dynamic_cast<const character::OfferedOperation*>(
        agent_->GetChannelRequester(character::LocalCharacterAgent::kActionChannel));
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->GetMajor(), row->GetOperationValue());
  }

  Frame([] { Input::SetKey(key::F, true); });
  Frame([&] {
    Input::SetKey(key::F, false);
    tick();
  });
  // The countdown runs out within the frames; the request may reach the peer only after them.
  for (int i = 0; i < 120 && server_.Of<net::BattleMessage366>(0).empty(); ++i) Frame(tick);
  const std::vector<net::BattleMessage366> recalls = server_.Of<net::BattleMessage366>(1);
  ASSERT_EQ(recalls.size(), 1u) << "the countdown's end asks the server to take the charge back";
  EXPECT_EQ(recalls[0].Data.Field1.value, placed[0].Data.Field1.value);
  const peers::ObjectPlacements::Answer removed = placements.Recall(recalls[0], 1);
  ASSERT_TRUE(removed.error.empty()) << removed.error;
  for (const auto& m : removed.messages) ASSERT_TRUE(server_.Deliver(*m));
  for (int i = 0; i < 60 && !device->GetPlacedObjects().empty(); ++i) Frame(tick);
  EXPECT_TRUE(device->GetPlacedObjects().empty()) << "the server's removal takes the object from the item";
  Frames(30);
  EXPECT_EQ(agent_->GetHeldController(), rifle) << "the hands are back on the rifle";
  const auto operateCodes = [&] {
    int n = 0;
    for (const auto& r : server_.Received())
      if (const auto* m = dynamic_cast<const net::BattleMessage191*>(r.message.get()))
        n += m->Data.Field2 == character::PlaceableDeviceController::kOperatePhaseCode ||
             m->Data.Field2 == character::PlaceableDeviceController::kOperateDoneCode;
    return n;
  };
  server_.Pump([&] { return operateCodes() >= 2; });  // the last report may still be on its way
  EXPECT_EQ(operateCodes(), 2) << "both phases of the take-back told";
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
  battle::BattleHints::GetInstance().SetTimedEntrySink({});
  character::LocalAgentFrameHooks::InputStep() = savedStep;
  battle::DelayedCall::Clear();
  server_.Client().SetSession(nullptr);
  engine::Object::DestroyImmediate(wall.get());
}

}  // namespace
}  // namespace kestrel::world

namespace kestrel::world {
namespace {

// The second character's bolt gun: a round goes into the chamber after each shot, an emptied gun takes one
// from the spare rounds, and the reload loads the magazine one round at a time.
class LocalPlayerWithBoltGunTest : public LocalPlayerTest {
 protected:
  int32_t PrimaryEquipment() const override { return 2700; }
  /// Frames until the gun's state is `name` (at most `limit`); false when it never is.
  bool FramesUntil(character::WeaponController& gun, const std::string& name, int limit = 60) {
    for (int i = 0; i < limit; ++i) {
      if (ClassOf(gun.GetStateMachine().GetCurrent()) == name) return true;
      Frame();
    }
    return ClassOf(gun.GetStateMachine().GetCurrent()) == name;
  }
  void Shoot() {
    Input::SetMouseButton(1, true);  // with the sight up the right button fires
    Frames(2);
    Input::SetMouseButton(1, false);
    Frame();
  }
};

TEST_F(LocalPlayerWithBoltGunTest, ItChambersAfterEachShotTakesASpareRoundOnceEmptyAndReloadsRoundByRound) {
  kestrel::testing::LogCapture log;
  Frames(30);
  auto* gun = dynamic_cast<character::WeaponController*>(agent_->GetPrimarySlotController());
  ASSERT_NE(gun, nullptr);
  auto* item = dynamic_cast<character::WeaponItem*>(&gun->GetItem());
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->GetLoaded(), 4);
  ASSERT_TRUE(item->GetAmmoFlag()) << "it starts with a round in the chamber";
  // The test battle has no mode row that limits the rounds: the spare rounds are unlimited and stay so.
  ASSERT_LT(item->GetSpare(), 0);
  Wheel();
  ASSERT_TRUE(FramesUntil(*gun, "WeaponAimState"));

  // A shot leaves the chamber empty: the next round comes from the magazine, then the sight goes up again.
  Shoot();
  ASSERT_TRUE(FramesUntil(*gun, "WeaponPhaseState9", 10));
  ASSERT_TRUE(FramesUntil(*gun, "WeaponPhaseState11", 30));
  EXPECT_EQ(item->GetLoaded(), 3);
  EXPECT_TRUE(item->GetAmmoFlag());
  EXPECT_TRUE(FramesUntil(*gun, "WeaponAimState", 30)) << "the player still wants the sight up";

  // Empty it, the chambered round too: the hands take a round from the spare rounds by themselves.
  for (int i = 0; i < 8 && (item->GetLoaded() > 0 || item->GetAmmoFlag()); ++i) {
    Shoot();
    for (int f = 0; f < 40 && ClassOf(gun->GetStateMachine().GetCurrent()) != "WeaponAimState" &&
                    ClassOf(gun->GetStateMachine().GetCurrent()) != "WeaponPhaseState5";
         ++f)
      Frame();
    if (ClassOf(gun->GetStateMachine().GetCurrent()) == "WeaponPhaseState5") break;
  }
  ASSERT_TRUE(FramesUntil(*gun, "WeaponPhaseState5", 10)) << ClassOf(gun->GetStateMachine().GetCurrent());
  ASSERT_TRUE(FramesUntil(*gun, "WeaponPhaseState13", 40));
  EXPECT_EQ(item->GetLoaded(), 0);
  EXPECT_TRUE(item->GetAmmoFlag());
  EXPECT_LT(item->GetSpare(), 0);
  Frames(15);

  // The reload key: one round, then the loading loop until the magazine is full.
  Tap(key::R);
  ASSERT_TRUE(FramesUntil(*gun, "WeaponPhaseState2", 5)) << ClassOf(gun->GetStateMachine().GetCurrent());
  ASSERT_TRUE(FramesUntil(*gun, "WeaponPhaseState3", 30));
  ASSERT_TRUE(FramesUntil(*gun, "WeaponPhaseState12", 60));
  EXPECT_EQ(item->GetLoaded(), 4);
  EXPECT_LT(item->GetSpare(), 0);
  Frames(15);

  // What the server makes of the actions the client reported; the last ones may still be on their way
  // through the loopback socket.
  const auto received = [&] {
    peers::ClientGunActions got;
    for (const auto& r : server_.Received())
      if (const auto* m = dynamic_cast<const net::BattleMessage411*>(r.message.get())) got.Take(*m);
    return got.Tally();
  };
  server_.Pump([&] { return received().roundsLoaded >= 4; });
  peers::ClientGunActions actions;
  for (const net::BattleMessage411& m : server_.Of<net::BattleMessage411>(1)) actions.Take(m);
  const peers::ClientGunActions::Counts tally = actions.Tally();
  EXPECT_EQ(tally.fromMagazine, 4) << "the first shot's round and three more";
  EXPECT_EQ(tally.fromSpare, 1);
  EXPECT_EQ(tally.roundsLoaded, 4);
  EXPECT_EQ(tally.magazines, 0);
  EXPECT_EQ(tally.refused, 0);
  for (const net::BattleMessage63& m : server_.Of<net::BattleMessage63>(1)) actions.TakeAim(m);
  EXPECT_GE(actions.Tally().aimed, 1);
}

// The second character's loadout: the rifle and the bolt gun, whose model carries a stowing view.
class LocalPlayerWithTwoGunsTest : public LocalPlayerTest {
 protected:
  int32_t SecondEquipment() const override { return 2700; }
  void BeforeStart() override {
    // The two guns' models from their sample files, as the client's start reads them.
    presentation::RegisterItemViewTypes();
    render::ModelLoader::SetInstantiator([this](const std::string& path, int) -> engine::Ref<engine::GameObject> {
      if (path != "models/items/rifle" && path != "models/items/boltgun") return nullptr;
      std::ifstream in(std::string(KESTREL_DATA_DIR) + "/Resources/" + path + ".model");
      std::stringstream text;
      text << in.rdbuf();
      models_.push_back(render::ModelAsset::Parse(text.str(), path));
      if (!models_.back()) return nullptr;
      return engine::Ref<engine::GameObject>(engine::Object::Instantiate(models_.back()->prefab).get());
    });
    auto& views = Settings().CharacterViews;
    savedPositions_ = views.StowPositions;
    savedAngles_ = views.StowAngles;
    views.StowPositions.fill({0.1f, 1.2f, -0.2f});
    views.StowAngles.fill({0, 0, 80});
  }
  void TearDown() override {
    Settings().CharacterViews.StowPositions = savedPositions_;
    Settings().CharacterViews.StowAngles = savedAngles_;
    LocalPlayerTest::TearDown();
    render::ModelLoader::SetInstantiator(nullptr);
    models_.clear();
  }
  std::array<engine::Vector3, 5> savedPositions_{}, savedAngles_{};
  std::vector<std::unique_ptr<render::ModelAsset>> models_;
};

TEST_F(LocalPlayerWithTwoGunsTest, TheGunPutAwayRidesToItsStowedPoseOnTheViewsItemObjectAndComesBackOutInHand) {
  Frames(30);
  character::EquipmentController* rifle = agent_->GetPrimarySlotController();
  character::EquipmentController* bolt = agent_->GetAlternateSlotController();
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(bolt, nullptr);
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  auto* stowing = bolt->GetItem().GetLinkedAs<presentation::StowingEquipmentView>();
  ASSERT_NE(stowing, nullptr) << "the bolt gun's model carries the stowing view";
  character::ICharacterView* view = Own().GetView();
  ASSERT_NE(view, nullptr);
  const engine::Ref<engine::Transform> body = view->GetItemRoot();
  const engine::Ref<engine::GameObject> itemObject = view->GetModelObject();
  ASSERT_NE(itemObject, nullptr);
  ASSERT_NE(itemObject->transform(), body) << "the stow motion must not sit on the view's own object";
  EXPECT_EQ(stowing->transform()->parent(), itemObject->transform()) << "the item object carries the model";
  presentation::StowMotion* stow = stowing->GetStow();
  ASSERT_NE(stow, nullptr);
  EXPECT_EQ(stow->gameObject(), itemObject);
  ASSERT_NE(stow->GetAnchor(), nullptr);
  const auto stowedAt = [&] { return stow->GetAnchor()->TransformPoint(stow->TargetPose.Position); };
  const engine::Vector3 bodyAt = body->position();

  // Put away from the start: the move settles on the stowed pose; the body stays where it is.
  Frames(30);
  EXPECT_EQ(stow->State, presentation::StowMotion::kSettled);
  EXPECT_TRUE(stow->Stowed);
  EXPECT_LT(engine::Vector3::Distance(stowing->transform()->position(), stowedAt()), 0.001f);
  EXPECT_GT(engine::Vector3::Distance(stowing->transform()->position(), bodyAt), 0.5f);
  EXPECT_EQ(body->position(), bodyAt);
  EXPECT_EQ(rifle->GetItem().GetLinkedAs<presentation::EquipmentView>()->transform()->parent(), body)
      << "the rifle in hand is not on the item object";

  // The slot key: the bolt gun comes out of the stow into the hand.
  Tap(key::Slash);
  Frames(60);
  ASSERT_EQ(agent_->GetHeldController(), bolt);
  EXPECT_EQ(stow->State, presentation::StowMotion::kIdle);
  EXPECT_FALSE(stow->Stowed);
  EXPECT_LT(engine::Vector3::Distance(stowing->transform()->position(), bodyAt), 0.001f);

  // And back: stowed again from the hand.
  Tap(key::Slash);
  Frames(60);
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  EXPECT_EQ(stow->State, presentation::StowMotion::kSettled);
  EXPECT_LT(engine::Vector3::Distance(stowing->transform()->position(), stowedAt()), 0.001f);
}

// The two-sight rifle in the first loadout place: the panel's sight switch, its model's scoped view from the
// sample file, and the switches the server receives.
class LocalPlayerWithTwoSightRifleTest : public LocalPlayerTest {
 protected:
  int32_t PrimaryEquipment() const override { return 5100; }
  void BeforeStart() override {
    presentation::RegisterItemViewTypes();
    render::ModelLoader::SetInstantiator([this](const std::string& path, int) -> engine::Ref<engine::GameObject> {
      if (path != "models/items/scoped_rifle") return nullptr;
      std::ifstream in(std::string(KESTREL_DATA_DIR) + "/Resources/" + path + ".model");
      std::stringstream text;
      text << in.rdbuf();
      models_.push_back(render::ModelAsset::Parse(text.str(), path));
      if (!models_.back()) return nullptr;
      return engine::Ref<engine::GameObject>(engine::Object::Instantiate(models_.back()->prefab).get());
    });
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    render::ModelLoader::SetInstantiator(nullptr);
    models_.clear();
  }
  /// The panel's sight switch; null when the panel shows none.
  character::PanelOperation* SightButton() {
    for (int k = 0; k <= character::LocalCharacterAgent::kLastPanelSlot; ++k) {
      auto* shown = dynamic_cast<character::PanelOperation*>(agent_->GetOperation(k));
      if (shown && dynamic_cast<character::SightSwitchButton*>(&shown->GetButton())) return shown;
    }
    return nullptr;
  }
  bool FramesUntil(character::EquipmentController& gun, const std::string& name, int limit = 60) {
    for (int i = 0; i < limit && ClassOf(gun.GetStateMachine().GetCurrent()) != name; ++i) Frame();
    return ClassOf(gun.GetStateMachine().GetCurrent()) == name;
  }
  std::vector<std::unique_ptr<render::ModelAsset>> models_;
};

TEST_F(LocalPlayerWithTwoSightRifleTest, ThePanelsSwitchTakesTheScopedSightAndBackTellingTheServerEachTime) {
  kestrel::testing::LogCapture log;
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  auto* rifle = dynamic_cast<character::DualSightRifleController*>(agent_->GetPrimarySlotController());
  ASSERT_NE(rifle, nullptr) << "the two-sight rifle has its own controller";
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  character::LinkedWeaponItem& item = rifle->GetSightItem();
  ASSERT_EQ(item.GetMode(), 0);
  character::PanelOperation* button = SightButton();
  ASSERT_NE(button, nullptr) << "the panel shows the sight switch beside the loadout's items";

  // The model's copy keeps its scoped view's designer values, each pointing at the copy's own objects.
  auto* view = item.GetLinkedAs<presentation::ScopedWeaponView>();
  ASSERT_NE(view, nullptr) << "the rifle's model carries the scoped view";
  ASSERT_NE(view->EffectRoot, nullptr);
  EXPECT_EQ(view->EffectRoot->parent(), view->transform());
  ASSERT_EQ(view->ScopeHiddenObjects.size(), 1u);
  EXPECT_EQ(view->ScopeHiddenObjects[0]->transform()->parent(), view->transform());
  EXPECT_TRUE(view->ScopeHiddenObjects[0]->activeSelf()) << "a rifle without a third part shows its own sight";
  ASSERT_EQ(view->Objects.size(), 1u);
  EXPECT_EQ(view->Objects[0]->transform()->parent(), view->transform());

  // To the scoped sight: the switch state sets the mode at once, runs its time and returns to slot C.
  const float plainFactor = rifle->GetAimFactor(1);
  Frame([&] { button->Click(); });
  ASSERT_TRUE(FramesUntil(*rifle, "DualSightRifleOnState", 5)) << ClassOf(rifle->GetStateMachine().GetCurrent());
  EXPECT_EQ(item.GetMode(), 1);
  EXPECT_EQ(rifle->GetAimFlag(), 1);
  EXPECT_EQ(plainFactor, 1.0f);
  ASSERT_TRUE(FramesUntil(*rifle, "DualSightRifleDirectState", 90));
  EXPECT_FALSE(Own().IsViewInFirstMode()) << "the player's character shows its own view";
  EXPECT_TRUE(view->IsScoping()) << "the scoped sight is up in the player's own view";

  // And back from slot C with the same button.
  Frame([&] { button->Click(); });
  ASSERT_TRUE(FramesUntil(*rifle, "DualSightRifleOffState", 5)) << ClassOf(rifle->GetStateMachine().GetCurrent());
  EXPECT_EQ(item.GetMode(), 0);
  ASSERT_TRUE(FramesUntil(*rifle, "DualSightRifleDirectState", 90));
  Frames(5);
  EXPECT_FALSE(view->IsScoping()) << "the plain sight again";

  // The second switch may still be on its way over the loopback socket.
  kestrel::testing::PumpUntil([&] { Frame(); }, [&] { return server_.Of<net::BattleMessage191>(1).size() >= 2; });
  const auto switches = server_.Of<net::BattleMessage191>(1);
  ASSERT_EQ(switches.size(), 2u);
  peers::ClientSightModes sights;
  for (const net::BattleMessage191& m : switches) EXPECT_TRUE(sights.Take(m));
  EXPECT_EQ(sights.Tally().on, 1);
  EXPECT_EQ(sights.Tally().off, 1);
  EXPECT_EQ(sights.ModeOf(item.GetSlotId()), 0);
  for (const auto& r : server_.Received()) EXPECT_NE(r.message, nullptr) << "undecodable message " << r.id;
  // The test battle has no asset source for the weapon view's effects; nothing else may fail.
  EXPECT_EQ(log.Count(engine::LogType::Error), log.Count(engine::LogType::Error, "asset provider has no asset source"))
      << log.Dump();
}


// With the aim held through a switch to the scoped sight, the aim comes back at once in that sight: the weight
// fades in over the scoped sight's own aim time, and the scoped view raises the battle's equipment flag; the
// aim lowered, both go.
TEST_F(LocalPlayerWithTwoSightRifleTest, TheAimHeldThroughTheSwitchFadesInTheScopedSightAndRaisesTheBattleFlag) {
  kestrel::testing::LogCapture log;
  if (!battle::BattleManager::GetInstance()) battle::BattleManager::Begin();
  battle::BattleFlagBroadcaster* flag = battle::BattleFlagBroadcaster::OfManager();
  ASSERT_NE(flag, nullptr) << "the battle manager keeps the equipment flag";
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  auto* rifle = dynamic_cast<character::DualSightRifleController*>(agent_->GetPrimarySlotController());
  ASSERT_NE(rifle, nullptr);
  character::LinkedWeaponItem& item = rifle->GetSightItem();
  auto* view = item.GetLinkedAs<presentation::ScopedWeaponView>();
  ASSERT_NE(view, nullptr);
  character::PanelOperation* button = SightButton();
  ASSERT_NE(button, nullptr);
  Wheel();
  Frames(10);
  ASSERT_FLOAT_EQ(Own().GetWeight(), 1.0f) << "the plain sight's aim is up";
  EXPECT_EQ(flag->IsOn(), 0) << "the plain sight raises no flag";

  Frame([&] { button->Click(); });
  ASSERT_TRUE(FramesUntil(*rifle, "DualSightRifleOnState", 10)) << ClassOf(rifle->GetStateMachine().GetCurrent());
  EXPECT_FLOAT_EQ(Own().GetWeight(), 0.0f) << "the switch lowered the aim";
  ASSERT_TRUE(FramesUntil(*rifle, "DualSightRifleReadyState", 90)) << "the held aim comes back in the scoped sight";
  ASSERT_TRUE(agent_->IsAiming());
  // The scoped sight's aim time (0.3 s in its row, the plain sight's is 0.2 s).
  float rising = 0;
  int frames = 0;
  for (; frames < 60 && Own().GetWeight() < 1.0f; ++frames) {
    Frame();
    if (frames == 5) rising = Own().GetWeight();
  }
  EXPECT_FLOAT_EQ(Own().GetWeight(), 1.0f) << "the weight reached the full aim";
  EXPECT_NEAR(rising, 6 * kStep / 0.3f, 0.06f) << "the fade runs over the scoped sight's time";
  EXPECT_TRUE(view->IsScoping());
  view->UpdateScope();  // the view's own frame step (the test runs the battle's frames only)
  EXPECT_EQ(flag->IsOn(), 1) << "the scoped aim raises the battle's equipment flag";
  EXPECT_EQ(flag->GetState().team, Own().GetTeamId());

  Wheel();
  Frames(30);
  EXPECT_FLOAT_EQ(Own().GetWeight(), 0.0f);
  view->UpdateScope();
  EXPECT_EQ(flag->IsOn(), 0) << "the lowered aim drops the flag";
  EXPECT_EQ(log.Count(engine::LogType::Error), log.Count(engine::LogType::Error, "asset provider has no asset source"))
      << log.Dump();
}

// The gun operator's entry and a mounted gun of the map in front of the character, answered by the loopback
// match's gun keeping: the action button offers the gun, the walk-on asks for it (400) and tells the server
// when it is on (404), the trigger fires the gun's own weapon row, and the leave button asks to leave (402),
// whose answer brings the rifle back. A gun another player holds is refused: the item turns back, logged.
class LocalPlayerWithGunTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/operate_kit"] = engine::Ref<engine::Object>(&kit_);
    // The gun's shots strike the map: their impact plays the default effect.
    impact_ = engine::GameObject::Create("Impact_Default");
    assets->assets[std::string(battle::EffectFactory::kPrefabPrefix) + battle::BattleManager::kDefaultImpactEffect] =
        engine::Ref<engine::Object>(impact_.get());
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
    // The server's answers reach the agent as the program routes them.
    battle::routing::MessageRoutes::Install(server_.Client());
    server_.Client().SetSession(&Session());
    gun_ = engine::GameObject::Create("MountedGun");
    gun_->transform()->SetPosition({0, 0, 1.5f});
    gun_->AddComponent<world::OperableObjectView>();
    world::OperableSite* site = gun_->AddComponent<world::OperableSite>().get();
    site->number = 910;  // the map's number of the loopback match's gun
    site->configId = 7631;
    site->anchorOffset = {0, 1.2f, 0};
    site->Start();
    engine::Physics::SyncTransforms();
    // The sample settings' aim probe: the own body on its layer never hides what the eye looks at.
    savedProbe_ = Settings().SceneObjectSettings.AimProbeLayers;
    Settings().SceneObjectSettings.AimProbeLayers = ~((1 << 2) | (1 << 10) | (1 << 15));
  }
  void TearDown() override {
    Settings().SceneObjectSettings.AimProbeLayers = savedProbe_;
    engine::Object::DestroyImmediate(gun_.get());
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(impact_.get());
  }
  std::vector<int32_t> Entries() const override { return {7630}; }
  character::OperateController* Operator() {
    for (const auto& [slot, controller] : agent_->GetEquipmentControllers())
      if (auto* op = dynamic_cast<character::OperateController*>(controller)) return op;
    return nullptr;
  }
  character::IChannelRequester* ActionFront() {
    return agent_->GetChannelRequester(character::LocalCharacterAgent::kActionChannel);
  }
  /// A frame, then the gun requests the peer took since the last answered, answered as the match does.
  void AnsweredFrame(const std::function<void()>& input = {}) {
    Frame(input);
    Answer();
  }
  /// Answers the gun requests the peer took since the last answered.
  void Answer() {
    const auto received = server_.Received();
    for (; answered_ < received.size(); ++answered_) {
      const auto& r = received[answered_];
      peers::ClientGuns::Messages out;
      if (const auto* m = dynamic_cast<const net::BattleMessage400*>(r.message.get())) out = guns_.StepUp(*m);
      if (const auto* m = dynamic_cast<const net::BattleMessage404*>(r.message.get())) out = guns_.Mounted(*m);
      if (dynamic_cast<const net::BattleMessage402*>(r.message.get())) out = guns_.Leave();
      for (const auto& answer : out) ASSERT_TRUE(server_.Deliver(*answer));
    }
  }
  void Press() {
    AnsweredFrame([] { Input::SetKey(key::F, true); });
    AnsweredFrame([] { Input::SetKey(key::F, false); });
  }
  template <class Done>
  bool Until(Done done, int frames = 120) {
    for (int i = 0; i < frames && !done(); ++i) AnsweredFrame();
    return done();
  }
  character::TraitAsset5 kit_;
  engine::Ref<engine::GameObject> gun_;
  engine::Ref<engine::GameObject> impact_;
  peers::ClientGuns guns_{1, {peers::ClientGuns::DepotGun()}};
  size_t answered_ = 0;
  int32_t savedProbe_ = 0;
};

TEST_F(LocalPlayerWithGunTest, ItsButtonTakesTheHandsOntoTheGunWhoseTriggerFiresItsOwnRowAndLeaveBringsBackTheRifle) {
  kestrel::testing::LogCapture log;
  Frames(30);
  character::EquipmentController* rifle = agent_->GetPrimarySlotController();
  ASSERT_EQ(agent_->GetHeldController(), rifle);
  character::OperateController* op = Operator();
  ASSERT_NE(op, nullptr) << "the operate item has its controller";
  ASSERT_EQ(op->GetCandidates().size(), 1u) << "the map's gun is in play and heard";
  ASSERT_TRUE(Until([&] { return ActionFront() == &op->GetOperateButton(); })) << "the gun in front is offered";

  Press();
  ASSERT_TRUE(Until([&] { return op->GetStateMachine().GetCurrent() == op->GetOperatingState(); }))
      << ClassOf(op->GetStateMachine().GetCurrent());
  const auto steps = server_.Of<net::BattleMessage400>(1);
  const auto mounts = server_.Of<net::BattleMessage404>(1);
  ASSERT_EQ(steps.size(), 1u);
  ASSERT_EQ(mounts.size(), 1u);
  Answer();  // the step onto the gun may have reached the peer only in the wait above
  EXPECT_EQ(steps[0].Data.ObjectId.value, peers::ClientGuns::DepotGun());
  EXPECT_EQ(steps[0].Data.SlotId.value, op->GetItem().GetSlotId());
  EXPECT_EQ(mounts[0].Data.Field1.value, peers::ClientGuns::DepotGun());
  EXPECT_EQ(mounts[0].Data.Field2.value, op->GetItem().GetSlotId());
  EXPECT_TRUE(guns_.ClientMounted());
  EXPECT_EQ(agent_->GetHeldController(), op);

  character::MountedWeaponController* gun = op->GetMountedWeapon();
  ASSERT_NE(gun, nullptr) << "the gun's weapon is linked while on it";
  ASSERT_EQ(gun->GetWeaponRow(), config::ConfigTables::GetWeaponTable()->GetRow(7640)) << "the gun's own weapon row";
  const int loaded = gun->GetAmmoBlock().First;
  EXPECT_GT(loaded, 0) << "the gun starts loaded";
  ASSERT_TRUE(Until([&] { return gun->GetStateMachine().GetCurrent() == gun->GetAimState(); }))
      << "the hands take the gun up: " << ClassOf(gun->GetStateMachine().GetCurrent());
  const size_t shotsBefore = server_.Of<net::BattleMessage19>(0).size();
  Input::SetMouseButton(0, true);
  for (int i = 0; i < 10; ++i) AnsweredFrame();
  Input::SetMouseButton(0, false);
  const int fired = loaded - gun->GetAmmoBlock().First;
  EXPECT_GT(fired, 0) << "the trigger fires the gun";
  EXPECT_EQ(server_.Of<net::BattleMessage19>(shotsBefore + fired).size() - shotsBefore, static_cast<size_t>(fired))
      << "each round is a shot the server hears";

  ASSERT_TRUE(Until([&] { return ActionFront() == &op->GetLeaveButton(); })) << "seated, the leave button shows";
  Press();
  EXPECT_EQ(server_.Of<net::BattleMessage402>(1).size(), 1u);
  Answer();
  ASSERT_TRUE(Until([&] { return agent_->GetHeldController() == rifle; })) << "the leave's answer brings the rifle back";
  EXPECT_EQ(guns_.GetCounts().left, 1);
  EXPECT_FALSE(guns_.ClientMounted());
  EXPECT_EQ(op->GetStateMachine().GetCurrent(), op->GetIdleState());
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

// The mounted gun has no lowered state: a player on it who does not hold the aim keeps the gun aimed, so
// its reload key is heard and the reload returns to the aim.
TEST_F(LocalPlayerWithGunTest, OnTheGunWithoutTheAimHeldTheGunStaysAimedAndItsReloadKeyRefillsIt) {
  kestrel::testing::LogCapture log;
  Frames(30);
  character::OperateController* op = Operator();
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(Until([&] { return ActionFront() == &op->GetOperateButton(); }));
  Press();
  ASSERT_TRUE(Until([&] { return op->GetStateMachine().GetCurrent() == op->GetOperatingState(); }));
  character::MountedWeaponController* gun = op->GetMountedWeapon();
  ASSERT_NE(gun, nullptr);
  ASSERT_TRUE(Until([&] { return gun->GetStateMachine().GetCurrent() == gun->GetAimState(); }));
  const int loaded = gun->GetAmmoBlock().First;
  Input::SetMouseButton(0, true);
  for (int i = 0; i < 10; ++i) AnsweredFrame();
  Input::SetMouseButton(0, false);
  ASSERT_LT(gun->GetAmmoBlock().First, loaded);
  for (int i = 0; i < 30; ++i) AnsweredFrame();
  ASSERT_FALSE(agent_->IsAiming());
  EXPECT_EQ(gun->GetStateMachine().GetCurrent(), gun->GetAimState())
      << "not lowered towards a ready state it lacks: " << ClassOf(gun->GetStateMachine().GetCurrent());

  const size_t actionsBefore = server_.Of<net::BattleMessage411>(0).size();
  AnsweredFrame([] { Input::SetKey(key::R, true); });
  AnsweredFrame([] { Input::SetKey(key::R, false); });
  EXPECT_EQ(gun->GetStateMachine().GetCurrent(), gun->GetReloadState()) << ClassOf(gun->GetStateMachine().GetCurrent());
  ASSERT_TRUE(Until([&] { return gun->GetAmmoBlock().First == loaded; }, 300)) << "the reload fills the magazine";
  ASSERT_TRUE(Until([&] { return gun->GetStateMachine().GetCurrent() == gun->GetAimState(); }, 300))
      << "and returns to the aim: " << ClassOf(gun->GetStateMachine().GetCurrent());
  EXPECT_GT(server_.Of<net::BattleMessage411>(actionsBefore + 1).size(), actionsBefore) << "the reload is reported";
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

TEST_F(LocalPlayerWithGunTest, AGunAnotherPlayerHoldsIsRefusedAndTheItemTurnsBackToTheRifle) {
  ASSERT_TRUE(guns_.TakeForOther(peers::ClientGuns::DepotGun(), 4));
  kestrel::testing::LogCapture log;
  Frames(30);
  character::EquipmentController* rifle = agent_->GetPrimarySlotController();
  character::OperateController* op = Operator();
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(Until([&] { return ActionFront() == &op->GetOperateButton(); }));
  const engine::Vector3 before = Own().GetPosition();
  // The step-up is waited for at the peer, so the refusal is answered in the next frame as a server on
  // time would, whatever the machine's load: the walk-on has barely begun when it comes.
  AnsweredFrame([] { Input::SetKey(key::F, true); });
  ASSERT_EQ(server_.Of<net::BattleMessage400>(1).size(), 1u);
  AnsweredFrame([] { Input::SetKey(key::F, false); });
  ASSERT_TRUE(Until([&] { return guns_.GetCounts().refused > 0 && agent_->GetHeldController() == rifle; }))
      << ClassOf(op->GetStateMachine().GetCurrent());
  Frames(30);
  EXPECT_EQ(agent_->GetHeldController(), rifle);
  EXPECT_NE(op->GetStateMachine().GetCurrent(), op->GetOperatingState());
  EXPECT_EQ(op->GetMountedWeapon(), nullptr) << "no gun linked";
  EXPECT_EQ(guns_.Holder(peers::ClientGuns::DepotGun()), 4u);
  EXPECT_TRUE(server_.Of<net::BattleMessage404>(0).empty()) << "no step onto a refused gun";
  EXPECT_LT((Own().GetPosition() - before).magnitude(), 0.5f) << "the character stays where it stood";
  EXPECT_EQ(log.Count(engine::LogType::Error, "failed"), 1u) << log.Dump();
}

// The scout drone with its remote view: put down from its panel button and looked through until left,
// the server's ready notice raises the remote-view button, its key opens the view whose use is reported,
// the server's answer and countdown keep the button away while the ticks run down, and the bot walks to the
// car and takes it back from the hands' switch.
class LocalPlayerWithDroneTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    config_.RemoteViewFlag = 1;
    config_.PlaceReleaseTime = 0.3f;
    config_.PlaceTotalTime = 0.6f;
    config_.TakeBackTime = 0.5f;
    car_ = engine::GameObject::Create("DroneView");
    car_->SetActive(false);
    car_->AddComponent<character::DeviceItemView>();
    // The driven car's body and its disabled effect, as the sample data has them.
    engine::RegisterPhysicsComponents();
    body_ = engine::GameObject::Create("DroneBody");
    body_->SetActive(false);
    body_->AddComponent<engine::CharacterController>();
    effect_ = engine::GameObject::Create("DroneDisabledEffect");
    effect_->SetActive(false);
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["drones/body/DroneBody"] = engine::Ref<engine::Object>(body_.get());
    assets->assets[character::DeviceItemView::kDisabledEffectPath] = engine::Ref<engine::Object>(effect_.get());
    assets->assets["Characters/Entries/drone_kit"] = engine::Ref<engine::Object>(&droneKit_);
    assets->assets["Characters/Entries/viewer_kit"] = engine::Ref<engine::Object>(&viewerKit_);
    assets->assets["ToolConfigs/tools/drone"] = engine::Ref<engine::Object>(&config_);
    assets->assets["drones/objects/drone"] = engine::Ref<engine::Object>(car_.get());
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    for (auto* object : {car_.get(), body_.get(), effect_.get()}) engine::Object::DestroyImmediate(object);
  }
  std::vector<int32_t> Entries() const override { return {70, 71}; }
  // The drone's cars are the world's scene items: its item class is the world's tool.
  void BeforeStart() override { RegisterEveryItemKind(); }
  void Deliver(const peers::PeerDrone::Messages& messages) {
    for (const auto& m : messages) ASSERT_TRUE(server_.Deliver(*m));
    Frames(3);
  }
  void Notice(character::DroneNotice notice, bool start = false, bool quiet = false) {
    net::BattleMessage98 m;
    m.Data.SlotId.value = kSlot;
    m.Data.Notice.value = static_cast<uint8_t>(notice);
    m.Data.Start.value = start;
    m.Data.Quiet.value = quiet;
    ASSERT_TRUE(server_.Deliver(m));
    Frame();
  }

  static constexpr uint16_t kSlot = 30;
  character::TraitAsset5 droneKit_;
  character::TraitAsset0 viewerKit_;
  settings::ScoutDroneSettings config_;
  engine::Ref<engine::GameObject> car_, body_, effect_;
};

TEST_F(LocalPlayerWithDroneTest, ItsRemoteViewIsUsedOnceReadyWaitsOutTheCountdownAndTheCarIsTakenBack) {
  kestrel::testing::LogCapture log;
  battle::routing::MessageRoutes::Install(server_.Client());
  character::InstallDroneNoticeRoutes(server_.Client());
  server_.Client().SetSession(&Session());
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::ScoutDroneController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr) << "the drone has its controller and a button on the panel";
  character::ScoutDroneController& drone = *panel.controller;
  ASSERT_NE(drone.GetCountdown(), nullptr) << "a remote view: the countdown of the drone gun's row";
  ASSERT_NE(drone.GetRemoteViewController(), nullptr) << "the viewer is the agent's auxiliary controller";
  const character::ScoutDroneController::Tally before = character::ScoutDroneController::GetTally();
  const int uses = drone.GetItem().GetUseCount();

  // Put down and looked through, then left out.
  Frame([&] { panel.button->Press(); });
  for (int i = 0; i < 60 && drone.GetStateMachine().GetCurrent() != drone.GetStateSlotC(); ++i) Frame();
  Frame([&] { panel.button->Release(); });
  const auto received = [&](uint32_t id) {
    for (const auto& r : server_.Received())
      if (r.id == id) return true;
    return false;
  };
  for (int i = 0; i < 90 && !received(net::BattleMessage86::MessageId); ++i) Frame();
  const std::vector<net::BattleMessage90> placed = server_.Of<net::BattleMessage90>(1);
  ASSERT_EQ(placed.size(), 1u) << log.Dump();
  const uint64_t car = placed[0].Data.ObjectId.value;
  ASSERT_EQ(server_.Of<net::BattleMessage86>(1).size(), 1u) << "the hands went to the viewer and asked for the car";
  EXPECT_EQ(drone.GetItem().GetUseCount(), uses - 1);
  peers::PeerDrone peer(1);
  peer.Placed(car);
  Deliver(peer.Switch(car));
  Deliver(peer.Leave());
  Frames(30);
  EXPECT_FALSE(drone.IsRemoteButtonShown()) << "not before the server reports the view ready";

  Notice(character::DroneNotice::kRemoteReady);
  EXPECT_TRUE(drone.IsRemoteReady());
  EXPECT_TRUE(drone.IsRemoteButtonShown());
  Tap(engine::KeyCode::Keypad1);
  for (int i = 0; i < 90 && character::ScoutDroneController::GetTally().remoteDone == before.remoteDone; ++i) Frame();
  const std::vector<net::BattleMessage139> reported = server_.Of<net::BattleMessage139>(1);
  ASSERT_EQ(reported.size(), 1u) << "the remote view's use is reported once";
  EXPECT_EQ(reported[0].Data.SlotId.value, kSlot);
  EXPECT_TRUE(drone.IsUsePending());

  net::BattleMessage140 answer;
  answer.Data.PlayerId.value = 0;
  answer.Data.SlotId.value = kSlot;
  ASSERT_TRUE(server_.Deliver(answer));
  Frame();
  EXPECT_TRUE(drone.IsInUse()) << "accepted";
  Notice(character::DroneNotice::kCountdown, true, true);
  EXPECT_EQ(drone.GetCountdown()->GetTicks(), 3) << "the countdown row's 3 s in ticks of 1 s";
  EXPECT_FALSE(drone.IsRemoteReady());
  EXPECT_FALSE(drone.IsRemoteButtonShown());
  Frames(static_cast<int>(3.5f / kStep));
  EXPECT_EQ(drone.GetCountdown()->GetTicks(), 0);
  EXPECT_FALSE(drone.GetCountdown()->IsTicking());
  EXPECT_EQ(character::ScoutDroneController::GetTally().ticksRun - before.ticksRun, 3);
  EXPECT_FALSE(drone.IsRemoteButtonShown()) << "run down, but not ready again";

  // The bot walks to the car and takes it back.
  bot::BotPlan plan;
  plan.name = "fetch";
  bot::BotStep fetch;
  fetch.kind = bot::StepKind::Fetch;
  fetch.seconds = 8;
  plan.steps.push_back(fetch);
  bot::Bot player(std::move(plan), 3);
  for (int i = 0; i < 300 && !player.Finished(); ++i)
    Frame([&] { player.Frame(bot::ObserveLocalCharacter(), kStep); });
  EXPECT_EQ(player.Stats().dronesFetched, 1) << log.Dump();
  player.ReleaseAll();
  Frames(10);
  const std::vector<net::BattleMessage94> back = server_.Of<net::BattleMessage94>(1);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Data.ObjectId.value, car);
  EXPECT_EQ(drone.GetItem().GetUseCount(), uses) << "the car is back in the kit";
  const auto& tally = character::ScoutDroneController::GetTally();
  EXPECT_EQ(tally.takeBackSwitches - before.takeBackSwitches, 1);
  EXPECT_EQ(tally.takenBack - before.takenBack, 1);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The reviver's kit at a real battle start: a mate of the loopback match, downed beside the local player by the
// server's act, is offered on the action key; its revive is told to the server, whose act gets the mate up once
// the revive has run its time.
class LocalPlayerWithReviverTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/revive_kit"] = engine::Ref<engine::Object>(&kit_);
    session::AssetProvider::GetInstance().SetSource(assets);
    savedRescue_ = Settings().DyingRescueSettings.RescueDistanceSq;
    Settings().DyingRescueSettings.RescueDistanceSq = 4;  // the sample settings' reach
    act_.SetReviveForm(true);
    LocalPlayerTest::SetUp();
    battle::routing::MessageRoutes::Install(server_.Client());
    server_.Client().SetSession(&Session());
  }
  void BeforeStart() override {
    mateSeat_ = players_.FreeMateOfClient(peers::PeerPlayers::End::First);
    ASSERT_NE(mateSeat_, 0);
    kestrel::testing::LogCapture quiet;
    Session().CreateRemoteCharacter(Spawn(mateSeat_, 1001, 1002, {}, {3, 0, 0}));
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    Settings().DyingRescueSettings.RescueDistanceSq = savedRescue_;
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  std::vector<int32_t> Entries() const override { return {7900}; }
  character::ReviveController* Reviver() {
    for (const auto& [slot, controller] : agent_->GetEquipmentControllers())
      if (auto* r = dynamic_cast<character::ReviveController*>(controller)) return r;
    return nullptr;
  }
  character::Character* Mate() {
    battle::IBattleAgent* a = Context().GetPlayers()[mateSeat_];
    return a ? dynamic_cast<character::Character*>(a->GetCharacter()) : nullptr;
  }
  bool Offered() {
    return dynamic_cast<character::ReviveButtonRequest*>(
               agent_->GetChannelRequester(character::LocalCharacterAgent::kActionChannel)) != nullptr;
  }
  /// A frame; the act's due messages delivered, and the client's revive reports taken as the match takes them.
  void MatchFrame(const std::function<void()>& input = {}) {
    Frame(input);
    ASSERT_TRUE(server_.Settle()) << "the frame's reports reach the match in that frame, as on time";
    players_.MoveClient({Own().GetPosition().x, Own().GetPosition().y, Own().GetPosition().z});
    for (const auto& m : act_.Step(now_, players_)) ASSERT_TRUE(server_.Deliver(*m));
    const auto received = server_.Received();
    for (; answered_ < received.size(); ++answered_) {
      if (const auto* m = dynamic_cast<const net::BattleMessage226*>(received[answered_].message.get())) {
        reports_.push_back(*m);
        act_.Revive(now_, m->Data.CharacterId.value, m->Data.Field4);
      }
    }
  }
  template <class Done>
  bool Until(Done done, int frames = 150) {
    for (int i = 0; i < frames && !done(); ++i) MatchFrame();
    return done();
  }
  /// The mate downed beside the local player, and its revive offered.
  void DownTheMate() {
    Frames(30);
    act_.Plan(now_);
    ASSERT_TRUE(Until([&] { return act_.GetCounts().stateReports > 0; })) << "the act downs the mate";
    ASSERT_TRUE(Until([&] { return Offered(); })) << "the downed mate in reach is offered";
  }
  void TapActionKey() {
    MatchFrame([] { Input::SetKey(key::F, true); });
    MatchFrame([] { Input::SetKey(key::F, false); });
  }

  character::TraitAsset5 kit_;
  peers::PeerPlayers players_{1, 3, 1, 1001};
  peers::PeerMateDowned act_;
  uint8_t mateSeat_ = 0;
  size_t answered_ = 0;
  std::vector<net::BattleMessage226> reports_;
  float savedRescue_ = 0;
};

TEST_F(LocalPlayerWithReviverTest, TheActionKeyRevivesTheMateDownedBesideAndTheServerGetsItUpOnceTheRevivesTimeHasRun) {
  kestrel::testing::LogCapture log;
  character::ReviveController* reviver = Reviver();
  ASSERT_NE(reviver, nullptr) << "the kit's reviver has its controller";
  EXPECT_FALSE(Offered()) << "nobody is down";
  DownTheMate();
  character::Character* mate = Mate();
  ASSERT_NE(mate, nullptr);
  EXPECT_LT((mate->GetPosition() - Own().GetPosition()).sqrMagnitude(), 4.0f) << "the mate lies beside";
  EXPECT_EQ(agent_->GetHeldController(), agent_->GetPrimarySlotController()) << "the rifle stays in hand";

  TapActionKey();
  ASSERT_TRUE(Until([&] { return reviver->GetStateMachine().GetCurrent() == reviver->GetReviveState(); }));
  // The start is told in the revive's first frames.
  ASSERT_TRUE(Until([&] { return !reports_.empty(); }, 30)) << "the start is told";
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].Data.Field4, peers::PeerMateDowned::kReviveStarted);
  EXPECT_EQ(reports_[0].Data.CharacterId.value, mateSeat_);
  EXPECT_EQ(reports_[0].Data.SlotId.value, reviver->GetItem().GetSlotId());
  EXPECT_EQ(reports_[0].Data.Field2.value, 7900u);
  EXPECT_EQ(act_.GetCounts().reviveStarts, 1);

  ASSERT_TRUE(Until([&] { return act_.GetCounts().revived == 1; })) << "the server gets the mate up";
  ASSERT_TRUE(Until([&] { return !mate->IsInStateGroupB() && !mate->IsInState47(); })) << mate->GetMotionState();
  for (int i = 0; i < 10; ++i) MatchFrame();
  EXPECT_NE(reviver->GetStateMachine().GetCurrent(), reviver->GetReviveState()) << "the revive has run";
  EXPECT_FALSE(Offered()) << "the mate is up";
  EXPECT_EQ(reports_.size(), 1u) << "nothing abandoned";
  EXPECT_EQ(act_.GetCounts().reviveRefused, 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

TEST_F(LocalPlayerWithReviverTest, AMateThatGoesOutOfReachMidReviveIsAbandonedOnceAndStaysDown) {
  kestrel::testing::LogCapture log;
  character::ReviveController* reviver = Reviver();
  ASSERT_NE(reviver, nullptr);
  DownTheMate();
  TapActionKey();
  ASSERT_TRUE(Until([&] { return act_.GetCounts().reviveStarts == 1; }));
  Mate()->SetPositionKeepViewPoint(Own().GetPosition() + engine::Vector3{5, 0, 0});
  for (int i = 0; i < 90; ++i) MatchFrame();
  ASSERT_EQ(reports_.size(), 2u) << "one abandonment for the whole time out of reach";
  EXPECT_EQ(reports_[1].Data.Field4, peers::PeerMateDowned::kReviveAbandoned);
  EXPECT_EQ(act_.GetCounts().reviveAbandons, 1);
  EXPECT_EQ(act_.GetCounts().revived, 0) << "an abandoned revive gets nobody up";
  EXPECT_TRUE(Mate()->IsInStateGroupB() || Mate()->IsInState47());
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

// The two-sided device kit at a real battle start with the sample rows: let go on the free spot in front it is
// set up there as its own reported object, which the server's keeping of placements takes, and the hands go back
// to the rifle by themselves.
class LocalPlayerWithTwoSidedDeviceTest : public LocalPlayerTest {
 protected:
  void SetUp() override {
    // The sample tool config's numbers: the device a metre ahead of the feet, its check box there.
    config_.PlaceOffset = {0, 0, 1.0f};
    config_.CheckBox = {{{0, 0.5f, 1.0f}, {0.6f, 1.0f, 0.3f}}, (1 << 0) | (1 << 14) | (1 << 18) | (1 << 24)};
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/twosided_kit"] = engine::Ref<engine::Object>(&kit_);
    assets->assets["ToolConfigs/tools/twosided"] = engine::Ref<engine::Object>(&config_);
    session::AssetProvider::GetInstance().SetSource(assets);
    LocalPlayerTest::SetUp();
    battle::routing::MessageRoutes::Install(server_.Client());
    server_.Client().SetSession(&Session());
    view_ = engine::GameObject::Create("TwoSidedView");
    view_->SetActive(false);
    view_->AddComponent<world::ZoneDeviceView>();
    render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + "objects/twosided", view_, 0);
  }
  void TearDown() override {
    LocalPlayerTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    engine::Object::DestroyImmediate(view_.get());
  }
  character::TraitAsset5 kit_;
  settings::TwoSidedDeviceConfig config_;
  engine::Ref<engine::GameObject> view_;
  std::vector<int32_t> Entries() const override { return {7950}; }
  /// A frame; the client's placements and recalls answered as the match answers them.
  void MatchFrame(const std::function<void()>& input = {}) {
    Frame(input);
    const auto received = server_.Received();
    for (; answered_ < received.size(); ++answered_) {
      peers::ObjectPlacements::Answer answer;
      if (const auto* m = dynamic_cast<const net::BattleMessage362*>(received[answered_].message.get()))
        answer = placements_.Place(*m, 1);
      else if (const auto* m = dynamic_cast<const net::BattleMessage366*>(received[answered_].message.get()))
        answer = placements_.Recall(*m, 1);
      else
        continue;
      ASSERT_TRUE(answer.error.empty()) << answer.error;
      for (const auto& out : answer.messages) ASSERT_TRUE(server_.Deliver(*out));
    }
  }
  template <class Done>
  bool Until(Done done, int frames = 150) {
    for (int i = 0; i < frames && !done(); ++i) MatchFrame();
    return done();
  }
  peers::ObjectPlacements placements_;
  size_t answered_ = 0;
};

TEST_F(LocalPlayerWithTwoSidedDeviceTest, LetGoOnTheFreeSpotInFrontItIsSetUpAsItsOwnReportedObject) {
  kestrel::testing::LogCapture log;
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::TwoSidedDeviceController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr) << "the device has its controller and a button on the panel";
  character::TwoSidedDeviceController& device = *panel.controller;
  ASSERT_EQ(device.GetItemCount(), 1);
  MatchFrame([&] { panel.button->Press(); });
  ASSERT_TRUE(Until([&] { return device.GetStateMachine().GetCurrent() == device.GetStateSlotC(); }))
      << ClassOf(device.GetStateMachine().GetCurrent());
  for (int i = 0; i < 5; ++i) MatchFrame();
  ASSERT_TRUE(device.IsPlacementValid()) << "a free spot in front";
  MatchFrame([&] { panel.button->Release(); });
  std::string seen;
  const auto note = [&] {
    const std::string now = ClassOf(device.GetStateMachine().GetCurrent());
    if (seen.find(now) == std::string::npos) seen += now + " ";
  };
  ASSERT_TRUE(Until([&] { note(); return device.GetItemCount() == 0; })) << seen << log.Dump();
  const std::vector<net::BattleMessage362> placed = server_.Of<net::BattleMessage362>(1);
  ASSERT_EQ(placed.size(), 1u) << "the client reports what it set up";
  const ecs::PackedId id(placed[0].Data.Field1.value);
  EXPECT_EQ(PackedIdUtil::GetKind(id.value), static_cast<uint32_t>(character::TwoSidedDeviceController::kObjectKind));
  EXPECT_NE(Context().FindWorldObject(id), nullptr) << "the client made the device's object itself";
  EXPECT_TRUE(Until([&] { return placements_.PlacedBy(1, character::TwoSidedDeviceController::kObjectKind) == 1; }, 30))
      << "the server's keeping takes it";
  ASSERT_TRUE(Until([&] { return agent_->GetHeldController() == agent_->GetPrimarySlotController(); }))
      << "the hands go back to the rifle by themselves: "
      << ClassOf(agent_->GetHeldController() ? agent_->GetHeldController()->GetStateMachine().GetCurrent() : nullptr);
  EXPECT_EQ(device.GetStateMachine().GetCurrent(), device.GetDefaultState()) << "the spent device rests";
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

TEST_F(LocalPlayerWithTwoSidedDeviceTest, WithAWallWhereItWouldStandTheLetGoSetsUpNothingAndTheHandsGoBack) {
  character::OperationSlots::CreateForLoadout(*agent_);
  Frames(30);
  const PanelItem<character::TwoSidedDeviceController> panel(*agent_);
  ASSERT_NE(panel.controller, nullptr);
  character::TwoSidedDeviceController& device = *panel.controller;
  engine::Ref<engine::GameObject> wall = engine::GameObject::Create("Wall");
  wall->SetLayer(14);
  const engine::Quaternion view = Own().GetViewRotation();
  wall->transform()->SetPosition(Own().GetPosition() + view * engine::Vector3{0, 1, 1.0f});
  wall->transform()->SetRotation(view);
  wall->AddComponent<engine::BoxCollider>()->SetSize({6, 2, 0.4f});
  engine::Physics::SyncTransforms();
  MatchFrame([&] { panel.button->Press(); });
  ASSERT_TRUE(Until([&] { return device.GetStateMachine().GetCurrent() == device.GetStateSlotC(); }));
  for (int i = 0; i < 5; ++i) MatchFrame();
  EXPECT_FALSE(device.IsPlacementValid()) << "no room where it would stand";
  MatchFrame([&] { panel.button->Release(); });
  EXPECT_TRUE(Until([&] { return agent_->GetHeldController() == agent_->GetPrimarySlotController(); }));
  EXPECT_EQ(device.GetItemCount(), 1) << "the device is kept";
  EXPECT_TRUE(server_.Of<net::BattleMessage362>(0).empty()) << "nothing reported";
  engine::Object::DestroyImmediate(wall.get());
}

}  // namespace
}  // namespace kestrel::world
