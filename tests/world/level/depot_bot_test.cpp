// The headless player on the sample battle map: the real local agent on the
// engine's character controller, driven by the bot's stairs plan
// (data/bots/stairs.json) through the engine input, walks to the stairs,
// climbs them to the upper floor and fires at a point outside the south wall;
// the peer hears the shots, and the weapon's shot ray from there ends on that wall.

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/MovementStateName.h"
#include "battle/ShotRay.h"
#include "core/StepSequence.h"
#include "battle/session/InputState.h"
#include "bot/BattleView.h"
#include "bot/Bot.h"
#include "battle/util/LevelActivity.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "character/core/RemoteActionStats.h"
#include "character/local_agent/CharacterStateSnapshot.h"
#include "character/movement/DownedTally.h"
#include "character/items/RopeController.h"
#include "character/items/RopeItem.h"
#include "character/core/RopeLineView.h"
#include "world/rope/PlanarMover.h"
#include "world/rope/WallRopes.h"
#include "world/level/TraversalAnchor.h"
#include "battle/sensors/TriggerSensor.h"
#include "character/movement/MovementStates.h"
#include "character/local_agent/LocalAgentFrameHooks.h"
#include "character/operations/ActionChannelButton.h"
#include "peers/LevelHits.h"
#include "peers/MapWalls.h"
#include "peers/PeerKnockDown.h"
#include "peers/PeerRope.h"
#include "peers/PeerTraversal.h"
#include "peers/PeerVault.h"
#include "peers/PeerMountedGun.h"
#include "peers/ClientGuns.h"
#include "support/AssetTableSource.h"
#include "character/core/CharacterComponents.h"
#include "character/core/Equipment.h"
#include "world/scene_objects/SceneObjectView.h"
#include "peers/PeerRopeWindow.h"
#include "peers/WindowAnswer.h"
#include "battle/routing/AgentForwardHandlers.h"
#include "battle/routing/MessageRoutes.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/BattleRouter.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "character/CharacterFixture.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Input.h"
#include "engine/RenderComponents.h"
#include "engine/SerializedAsset.h"
#include "engine/physics/Physics.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "render/culling/RayCulledRenderer.h"
#include "settings/BattleSettings.h"
#include "support/AssetTableSource.h"
#include "render/CombinedMeshGroup.h"
#include "engine/ComponentRegistry.h"
#include "support/LogCapture.h"
#include "support/ResourceFolderSource.h"
#include "engine/Resources.h"
#include "session/AssetProvider.h"
#include "world/BattleServerFixture.h"
#include "world/GameLayers.h"
#include "world/level/BarricadeSlot.h"
#include "world/level/LevelComponents.h"
#include "world/level/LevelMovementSources.h"
#include "world/objects/DestructibleProp.h"
#include "world/walls/WallSegment.h"

namespace kestrel::world {
namespace {

using engine::Input;
using engine::Vector3;

const std::filesystem::path kData = KESTREL_DATA_DIR;

class DepotBotTest : public character::testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    character::LocalCharacterAgent::SetEditorKeyboardEnabled(true);
    // The sample settings' layer masks and acceleration on the fixture's settings.
    savedMasks_ = Settings().LayerMasks;
    savedQueries_ = Settings().PhysicsQuerySettings;
    savedAcceleration_ = Settings().AccelerationSettings.Acceleration;
    Settings().AccelerationSettings.Acceleration = 10;
    Settings().PhysicsQuerySettings.GroundLayers = 1 << GameLayers::kProp | 1 << GameLayers::kGround;
    Settings().PhysicsQuerySettings.CharacterLayers = GameLayers::kLevelMask;
    Settings().PhysicsQuerySettings.SightBlockingLayers = GameLayers::kLevelMask;
    Settings().LayerMasks.BodyCastLayers = GameLayers::kLevelMask;
    Settings().LayerMasks.VaultSightLayers = GameLayers::kLevelMask;
    Settings().LayerMasks.VaultBodyLayers = GameLayers::kLevelMask;
    Settings().LayerMasks.ShotLayers = ~(1 << 2 | 1 << GameLayers::kIndoorVolume);
    savedTraversal_ = Settings().TraversalGroup;
    if (realAgentPrefab_) {
      // The sample settings' anchor values: the widest entry angle, the stand-off and the step onto the top.
      Settings().TraversalGroup.Values[8] = 50;
      Settings().TraversalGroup.AnchorDistance = 0.4f;
      Settings().TraversalGroup.AnchorOffset = {0, 0, 0.8f};
    }
    // The map's assets beside the fixture's settings (the wall decals' prefab with its material and mesh).
    for (const char* folder : {"Battle/Barricades", "Battle/Plates", "walls", "materials/walls", "Effects/Decals"}) {
      std::filesystem::create_directories(dir_.path() / folder);
      std::filesystem::copy(kData / "Resources" / folder, dir_.path() / folder,
                            std::filesystem::copy_options::recursive);
    }
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    render::RegisterCullingComponents();
    RegisterWallComponents();
    RegisterLevelComponents();
    engine::ComponentRegistry::Register<render::CombinedMeshGroup>("CombinedMeshGroup");
    GameLayers::ApplyCollisionMatrix();
    {
      kestrel::testing::LogCapture quiet;  // level props that want a running battle's services
      auto scene = engine::SerializedAsset::ReadFile(kData / "bundles" / "maps" / "Maps" / "depot" / "depot.scene");
      ASSERT_NE(scene, nullptr);
      roots_ = scene->Instantiate();
      ASSERT_FALSE(roots_.empty());
    }
    engine::Physics::SyncTransforms();
    if (realAgentPrefab_) {
      // The game's own agent prefab, with its trigger sensor, makes the local agent.
      std::filesystem::create_directories(dir_.path() / "Battle");
      std::filesystem::copy_file(kData / "bundles" / "battle" / "Battle" / "LocalAgent.prefab",
                                 dir_.path() / "Battle" / "LocalAgent.prefab",
                                 std::filesystem::copy_options::overwrite_existing);
      auto prefab = engine::Resources::Load<engine::GameObject>("Battle/LocalAgent");
      ASSERT_TRUE(prefab);
      // The program's asset source over the fixture's folder: the agent prefab at the settings' path, and
      // the other assets the map's parts load (the wall decals' prefab).
      ASSERT_EQ(Settings().BattleStart.LocalAgentPrefab, "Battle/LocalAgent");
      session::AssetProvider::GetInstance().SetSource(std::make_shared<kestrel::testing::ResourceFolderSource>());
    }
    server_.Connect();
    Session().SetLocalPlayerId(1);
    Session().CreateLocalCharacter(Spawn(1, 1001, 1002, {}, spawnAt_));
    agent_ = dynamic_cast<character::LocalCharacterAgent*>(Context().GetLocalAgent());
    ASSERT_NE(agent_, nullptr);
    sources_ = LevelMovementSources::AttachTo(*agent_);
    {
      kestrel::testing::LogCapture quiet;
      Session().Start(now_);
    }
    Input::SetCursorLocked(true);
  }
  void TearDown() override {
    Input::Reset();
    battle::InputState::GetInstance().ResetAll();
    Session().Release();
    if (realAgentPrefab_) session::AssetProvider::GetInstance().SetSource(nullptr);
    character::LocalCharacterAgent::SetEditorKeyboardEnabled(false);
    Settings().LayerMasks = savedMasks_;
    Settings().PhysicsQuerySettings = savedQueries_;
    Settings().AccelerationSettings.Acceleration = savedAcceleration_;
    Settings().TraversalGroup = savedTraversal_;
    for (auto& root : roots_)
      if (root) engine::Object::Destroy(root);
    AgentWorld::TearDown();
  }
  static settings::BattleSettings& Settings() {
    return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
  }
  /// Runs the plan frame by frame until it is done or the frames run out.
  void Play(bot::Bot& bot, int maxFrames) {
    for (int i = 0; i < maxFrames && !bot.Finished(); ++i) {
      AdvanceEngineTime(kStep);
      bot.Frame(bot::ObserveLocalCharacter(), kStep);
      now_ += kStep;
      Session().GetClock().SetTime(now_);
      Session().Update();
      battle::InputState::GetInstance().ResetFrame();
      server_.Pump([] { return true; });
    }
  }
  Vector3 Position() { return agent_->GetCharacterRef()->GetPosition(); }
  /// Another player of the other side, standing at `at`.
  void AddEnemy(uint8_t id, const Vector3& at) {
    StepSequence steps;
    kestrel::testing::LogCapture quiet;  // no remote agent prefab in the fixture's resources
    Session().AddRemoteCharacterStep(Spawn(id, 1001, 1002, {}, at, engine::Quaternion::identity(), 1, 1), steps);
    Session().RunSequence(steps);
  }

  /// A plan of the given steps, read as the bot reads its files.
  bot::BotPlan PlanOf(const std::string& steps) {
    const std::filesystem::path file = dir_.path() / "plan.json";
    std::ofstream(file) << R"({"name": "test", "jitter": 0, "steps": [)" << steps << "]}";
    std::string error;
    auto plan = bot::LoadBotPlan(file.string(), error);
    EXPECT_TRUE(plan) << error;
    return plan ? *plan : bot::BotPlan{};
  }
  /// The messages of the id the server has read, once `awaited` of them are there (the server reads on its
  /// own thread, so a busy machine may not have read the last frame's yet) or the wait runs out.
  int Received(uint32_t id, int awaited = 0) {
    auto count = [&] {
      int n = 0;
      for (const auto& r : server_.Received()) n += r.id == id;
      return n;
    };
    if (awaited > 0) server_.Pump([&] { return count() >= awaited; });
    return count();
  }

  static constexpr float kStep = 1.0f / 30;
  /// The local agent comes from the game's agent prefab (else the fixture's bare agent).
  bool realAgentPrefab_ = false;
  /// Inside the warehouse, west of the breach wall, facing north.
  Vector3 spawnAt_{-5.5f, 0.05f, -4.5f};
  engine::Ref<LevelMovementSources> sources_;
  settings::BattleSettings::LayerMaskGroup savedMasks_;
  settings::BattleSettings::PhysicsQueryGroup savedQueries_;
  float savedAcceleration_ = 0;
  settings::BattleSettings::TraversalGroupValues savedTraversal_;
  testing::BattleServer server_;
  character::LocalCharacterAgent* agent_ = nullptr;
  float now_ = 10;
  std::vector<engine::Ref<engine::GameObject>> roots_;
};

TEST_F(DepotBotTest, TheStairsPlanClimbsToTheUpperFloorAndItsShotsEndOnTheWall) {
  std::string error;
  auto plan = bot::LoadBotPlan((kData / "bots" / "stairs.json").string(), error);
  ASSERT_TRUE(plan) << error;
  bot::Bot bot(*plan, 7);
  Play(bot, 30 * 30);
  EXPECT_TRUE(bot.Finished());
  const Vector3 end = Position();
  // The plan's last walk ends within its radius of (-4, 2) on the upper floor (3.25 m).
  EXPECT_NEAR(end.x, -4.0f, 0.6f);
  EXPECT_NEAR(end.z, 2.0f, 0.6f);
  EXPECT_NEAR(end.y, 3.25f, 0.15f) << "climbed the stairs";

  const int shots = Received(net::BattleMessage19::MessageId, 1);
  EXPECT_GT(shots, 0) << "the plan fired (" << bot.Stats().triggerPulls << " trigger pulls)";

  // The weapon's shot ray from where the plan stands, at the point it aimed at outside: the wall takes it.
  const Vector3 aim{-4.0f, 4.5f, -8.0f};
  // Ahead of the body, as the muzzle is.
  const Vector3 eye = end + Vector3(0, 1.6f, 0) + (aim - end - Vector3(0, 1.6f, 0)).normalized() * 0.8f;
  std::string hitName;
  Vector3 hitPoint;
  battle::ShotRay::Cast(
      eye, (aim - eye).normalized(), 100, 0,
      [&](const engine::RaycastHit& hit, battle::IBattleObject*, int, bool) {
        hitName = hit.collider->gameObject()->name();
        hitPoint = hit.point;
      },
      [] {}, true);
  EXPECT_EQ(hitName, "South_Upper_West");
  EXPECT_NEAR(hitPoint.z, -5.85f, 1e-3f) << "the wall's inner face, short of the aim point";
}


// Outside the warehouse's east wall, at its ground-floor window.
// The bot's sight in the yard north of the warehouse: an enemy counts as seen only where the
// player's own shot from the leaned view point would meet it, and over a low crate the aim
// moves up the body so the spread below the aim point still passes clear.
class DepotSightTest : public DepotBotTest {
 protected:
  DepotSightTest() { spawnAt_ = {10.0f, 0.05f, 9.0f}; }
};

TEST_F(DepotSightTest, AnEnemyCountsAsSeenWhereTheShotWouldMeetItAndOverALowCrateTheAimIsHigherUp) {
  for (int i = 0; i < 3; ++i) AdvanceEngineTime(kStep);
  // Inside the warehouse, behind its north wall: out of sight.
  AddEnemy(2, {6, 0, 5});
  EXPECT_FALSE(bot::ObserveLocalCharacter().enemy);
  // Behind the crate in the yard (1.2 m high): the chest clears its top, the spread below it would not.
  AddEnemy(3, {13.5f, 0, 9});
  const bot::BotView view = bot::ObserveLocalCharacter();
  ASSERT_TRUE(view.enemy);
  EXPECT_NEAR(view.enemy->x, 13.5f, 1e-3f);
  EXPECT_NEAR(view.enemy->y, 1.4f, 1e-3f) << "the upper chest";
  ASSERT_TRUE(view.eyes);
  EXPECT_LT((*view.eyes - agent_->GetCharacterRef()->GetLeanedViewPoint()).magnitude(), 1e-4f)
      << "it aims from where the shots leave";
}

TEST_F(DepotSightTest, TheEnemyAimedAtIsTheNearestInSightWhateverThePlayersOrder) {
  for (int i = 0; i < 3; ++i) AdvanceEngineTime(kStep);
  AddEnemy(2, {6, 0, 5});  // the nearest, behind the warehouse's north wall
  AddEnemy(4, {10, 0, 15});
  std::optional<Vector3> enemy = bot::ObserveLocalCharacter().enemy;
  ASSERT_TRUE(enemy) << "the hidden one is passed over for one farther off in the open";
  EXPECT_NEAR(enemy->z, 15.0f, 1e-3f);
  EXPECT_NEAR(enemy->y, 1.2f, 1e-3f) << "the chest, nothing in the way";
  // A nearer one in the open, later in the players' order.
  AddEnemy(5, {10, 0, 12});
  enemy = bot::ObserveLocalCharacter().enemy;
  ASSERT_TRUE(enemy);
  EXPECT_NEAR(enemy->z, 12.0f, 1e-3f);
}

class DepotWindowTest : public DepotBotTest {
 protected:
  DepotWindowTest() { spawnAt_ = {10.5f, 0.05f, 0.2f}; }
};

TEST_F(DepotWindowTest, TheBotAtTheGroundWindowVaultsThroughItOntoTheFloorInside) {
  battle::LevelActivity::Reset();
  bot::Bot bot(PlanOf(R"({ "do": "walk", "to": [8.9, 0], "radius": 0.2, "seconds": 4 },
                         { "do": "aim", "at": [0, 1.5, 0], "tolerance": 2, "seconds": 1 },
                         { "do": "jump", "seconds": 0.5 },
                         { "do": "wait", "seconds": 2 })"),
               7);
  Play(bot, 30 * 10);
  EXPECT_TRUE(bot.Finished());
  EXPECT_EQ(battle::LevelActivity::Current().vaults, 1);
  // The landing marker's drop point behind the inner face, on the floor.
  const Vector3 end = Position();
  EXPECT_NEAR(end.x, 7.2f, 0.3f) << "through the window";
  EXPECT_NEAR(end.z, 0.0f, 0.5f);
  EXPECT_NEAR(end.y, 0.0f, 0.15f);
  EXPECT_EQ(agent_->GetMotionState(), 1) << "standing again after the vault";
  EXPECT_GT(Received(net::BattleMessage7::MessageId, 1), 0) << "the vault was reported";
}

// One route over both: in through the ground window, across the floor to the stairs, up them, along the
// upper floor, then fire at a point outside the south wall. It ends where its last walk says, and the
// shots from there end on the wall.
TEST_F(DepotWindowTest, ARouteInThroughTheWindowAndUpTheStairsEndsOnTheUpperFloorAndItsShotsEndOnTheWall) {
  battle::LevelActivity::Reset();
  bot::Bot bot(PlanOf(R"({ "do": "walk", "to": [8.9, 0], "radius": 0.2, "seconds": 4 },
                         { "do": "aim", "at": [0, 1.5, 0], "tolerance": 2, "seconds": 1 },
                         { "do": "jump", "seconds": 0.5 },
                         { "do": "wait", "seconds": 2 },
                         { "do": "walk", "to": [-5.5, -5.2], "radius": 0.3, "seconds": 8 },
                         { "do": "walk", "to": [-7.1, -5.2], "radius": 0.3, "seconds": 3 },
                         { "do": "walk", "to": [-7.1, 1.6], "radius": 0.3, "seconds": 6 },
                         { "do": "walk", "to": [-4.0, 2.0], "radius": 0.3, "seconds": 4 },
                         { "do": "aim", "at": [-4.0, 4.5, -8.0], "tolerance": 2, "seconds": 2 },
                         { "do": "fire", "bursts": 2, "burst": 0.3, "pause": 0.2, "seconds": 1.5 })"),
               7);
  Play(bot, 30 * 40);
  EXPECT_TRUE(bot.Finished());
  EXPECT_EQ(bot.Stats().stepsSkipped, 0);
  EXPECT_EQ(battle::LevelActivity::Current().vaults, 1) << "through the window";
  const Vector3 end = Position();
  EXPECT_NEAR(end.x, -4.0f, 0.6f);
  EXPECT_NEAR(end.z, 2.0f, 0.6f);
  EXPECT_NEAR(end.y, 3.25f, 0.15f) << "up the stairs";
  EXPECT_GT(Received(net::BattleMessage19::MessageId, 1), 0) << "the plan fired";

  const Vector3 aim{-4.0f, 4.5f, -8.0f};
  const Vector3 eye = end + Vector3(0, 1.6f, 0) + (aim - end - Vector3(0, 1.6f, 0)).normalized() * 0.8f;
  std::string hitName;
  battle::ShotRay::Cast(
      eye, (aim - eye).normalized(), 100, 0,
      [&](const engine::RaycastHit& hit, battle::IBattleObject*, int, bool) { hitName = hit.collider->gameObject()->name(); },
      [] {}, true);
  EXPECT_EQ(hitName, "South_Upper_West");
}

TEST_F(DepotWindowTest, AwayFromTheWindowOrFacingAwayThereIsNothingToVault) {
  character::IObstacle* obstacle = nullptr;
  character::ObstacleInfo info;
  sources_->Refresh();
  EXPECT_FALSE(sources_->FindObstacle(*agent_, obstacle, info)) << "outside the marker's box";
  bot::Bot bot(PlanOf(R"({ "do": "walk", "to": [8.9, 0], "radius": 0.2, "seconds": 4 },
                         { "do": "aim", "at": [20, 1.5, 0], "tolerance": 2, "seconds": 1 })"),
               7);
  Play(bot, 30 * 6);
  sources_->Refresh();
  EXPECT_FALSE(sources_->FindObstacle(*agent_, obstacle, info)) << "facing away from the window";
  EXPECT_EQ(obstacle, nullptr);
}

// Before the outer wall's ground rope target.
class DepotRopeTest : public DepotBotTest {
 protected:
  DepotRopeTest() { spawnAt_ = {8.75f, 0.05f, 0.0f}; }
  void SetUp() override {
    // The sample settings' rope probes: their mask and reach decide where the rope's foot lands.
    savedMovement_ = Settings().CharacterCore.Movement;
    settings::BattleSettings::Register();
    auto asset = engine::SerializedAsset::ReadFile(kData / "Resources" / "settings" / "BattleSettings.asset");
    ASSERT_NE(asset, nullptr);
    std::unique_ptr<engine::ScriptableObject> sample = asset->CreateSettings();
    auto* battle = dynamic_cast<settings::BattleSettings*>(sample.get());
    ASSERT_NE(battle, nullptr);
    Settings().CharacterCore.Movement = battle->CharacterCore.Movement;
    // And the window entry's room test and the roof's floors, as the game reads them.
    savedWindow_ = Settings().WindowSettings;
    savedFloors_ = Settings().FloorLayers;
    savedRope_ = Settings().RopeSettings;
    Settings().RopeSettings = battle->RopeSettings;
    Settings().WindowSettings = battle->WindowSettings;
    Settings().FloorLayers = battle->FloorLayers;
    DepotBotTest::SetUp();
    // The character's rope is the scene's rope wall, as the game wires it.
    InstallCharacterRopes();
  }
  void TearDown() override {
    character::Character::SetRopeLookup({});
    DepotBotTest::TearDown();
    Settings().CharacterCore.Movement = savedMovement_;
    Settings().WindowSettings = savedWindow_;
    Settings().FloorLayers = savedFloors_;
    Settings().RopeSettings = savedRope_;
  }
  settings::BattleSettings::MovementGroup savedMovement_;
  settings::BattleSettings::WindowGroup savedWindow_;
  settings::BattleSettings::RopeGroup savedRope_;
  int32_t savedFloors_ = 0;

  /// The sample rope (row 1022) in the local agent's hands, stowed, its use on the action key.
  character::RopeController* AdoptSampleRope(std::unique_ptr<character::Equipment>& item) {
    auto& hook = character::LocalAgentFrameHooks::InputStep();
    savedHook_ = hook;
    hook = [](character::LocalCharacterAgent& agent) { character::ActionChannelButton::Poll(agent); };
    if (!character::ItemClasses::Find("Rope")) character::RegisterItemKinds();
    kestrel::testing::LogCapture log;
    item = character::ItemClasses::Find("Rope")->MakeItem(10220, agent_->GetCharacterRef());
    EXPECT_EQ(item->GetEquipmentId(), 1022) << "the sample rope's row";
    auto* controller = static_cast<character::RopeController*>(
        agent_->AdoptController(std::make_unique<character::RopeController>(*agent_, *item)));
    controller->Setup();
    controller->PrepareStates();
    controller->EnterIdleState();
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
    return controller;
  }
  /// The server lets every window entry through during play, as the loopback match answers (1144).
  void AnswerWindowEntries() {
    battle::routing::AgentForwardHandlers::Install(server_.Client());
    server_.Peer().SetResponder(net::BattleMessage17::MessageId, [this](const peers::BattlePeer::Received&) {
      ++answered_;
      return std::vector<std::shared_ptr<net::IBattleMessage>>{
          std::make_shared<net::BattleMessage1144>(peers::WindowEntryAnswer(true))};
    });
  }
  int answered_ = 0;
  ~DepotRopeTest() override {
    if (savedHook_) character::LocalAgentFrameHooks::InputStep() = savedHook_;
  }
  std::function<void(character::LocalCharacterAgent&)> savedHook_;
};

TEST_F(DepotRopeTest, AtTheOuterWallsGroundTargetTheRopeThrowsFromTheGroundUpTheWall) {
  bot::Bot bot(PlanOf(R"({ "do": "aim", "at": [0, 1.6, 0], "tolerance": 2, "seconds": 1 })"), 7);
  Play(bot, 30 * 2);
  sources_->Refresh();
  ASSERT_EQ(agent_->GetRopeTriggers().size(), 1u) << "the ground target's box holds the character";
  character::IRopeTrigger* trigger = agent_->GetRopeTriggers().front();
  EXPECT_EQ(trigger->GetGroupId(), 1) << "the rope is the wall's";

  character::RopeClimbingInput input;
  input.position = agent_->GetPosition();
  input.direction = agent_->GetAimDirection();
  input.trigger = trigger;
  character::RopeTargetResult result;
  ASSERT_TRUE(sources_->Find(input, result));
  const auto& rope = Settings().RopeSettings;
  EXPECT_EQ(result.kind, 1);
  EXPECT_NEAR(result.attachPoint.x, 8.15f + rope.ThrowWallDistance, 1e-3f) << "stands off the wall";
  EXPECT_NEAR(result.attachPoint.z, 0.0f, 0.3f);
  EXPECT_NEAR(result.pointA.x, 8.15f, 1e-3f) << "hangs on the wall's plane";
  EXPECT_NEAR(result.pointA.y, result.attachPoint.y + rope.GroundHangHeight, 1e-3f);
  EXPECT_NEAR(result.normal.x, 1.0f, 1e-3f);
  const Vector3 throwPoint = sources_->GetThrowPoint(result.pointA, result.pointB, result.pointC);
  EXPECT_NEAR(throwPoint.z, result.pointA.z, 1e-3f) << "the hang point's place on the span";

  // The real rope controller throws at it.
  battle::LevelActivity::Reset();
  config::EquipmentRow* row = config::ConfigTables::GetEquipmentTable()->GetRow(1021);
  ASSERT_NE(row, nullptr);
  const int32_t rules = row->GetMotionRuleId();
  row->SetMotionRuleId(1);
  std::unique_ptr<character::Equipment> item;
  character::RopeController* controller = nullptr;
  {
    kestrel::testing::LogCapture quiet;  // the rope item has no controller row
    if (!character::ItemClasses::Find("Rope")) character::RegisterItemKinds();
    const character::ItemClass* rope = character::ItemClasses::Find("Rope");
    ASSERT_NE(rope, nullptr);
    item = rope->MakeItem(10210, agent_->GetCharacterRef());
    controller = static_cast<character::RopeController*>(
        agent_->AdoptController(std::make_unique<character::RopeController>(*agent_, *item)));
    controller->Setup();
    controller->PrepareStates();
    controller->EnterIdleState();
  }
  {
    // The rope's own item is a rope item: its controller and other players' rope modules reach its launch
    // objects and its config's times.
    kestrel::testing::LogCapture log;
    character::IRopeItem* ropeItem = controller->GetRopeItem();
    ASSERT_NE(ropeItem, nullptr);
    EXPECT_EQ(log.Count("is not a rope"), 0u);
    character::IRopeLaunchObject* first = ropeItem->GetLaunchObject(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ropeItem->GetLaunchObject(1), first) << "made once per slot";
    EXPECT_EQ(ropeItem->GetLaunchObjectCount(), 2);
    EXPECT_FALSE(first->IsAttached());
    EXPECT_EQ(ropeItem->GetLaunchObject(256), nullptr);
    EXPECT_EQ(log.Count("no launch slot 256"), 1u);
    const character::IRopeItem::Times t = ropeItem->GetRopeTimes();
    EXPECT_GT(t.DeployDuration, t.SecondMark) << "the marks fall inside the deploy";
    EXPECT_GT(t.FirstMark, 0.0f);
  }
  EXPECT_TRUE(controller->ThrowAtTarget());
  EXPECT_EQ(battle::LevelActivity::Current().ropeThrows, 1);
  EXPECT_NE(dynamic_cast<character::RopeThrowState*>(controller->GetStateMachine().GetCurrent()), nullptr);

  // On the rope the character hangs on the wall's plane: moves slide inside the wall's outline and keep
  // the character's distance from the wall.
  character::ITraversalContext* traversal = agent_->GetMovementWorld().traversal;
  ASSERT_NE(traversal, nullptr);
  bot::Bot hang(PlanOf(R"({ "do": "wait", "seconds": 3 })"), 7);
  {
    kestrel::testing::LogCapture quiet;  // the rope's actions want rows the fixture has not
    Play(hang, 30 * 4);
  }
  ASSERT_TRUE(character::RopeLineView::IsRopeState(*agent_->GetCharacterRef()))
      << "motion state " << agent_->GetMotionState();
  character::IPlanarWorld* plane = traversal->GetPlanarWorld();
  ASSERT_NE(plane, nullptr);
  const Vector3 at = Position() + Vector3(0, 1, 0);
  EXPECT_TRUE(plane->Contains(at));
  Vector3 along = at;
  for (int i = 0; i < 200; ++i) along = plane->Move(along, {0, 0, -0.1f});  // frame-sized steps
  EXPECT_NEAR(along.x, at.x, 1e-3f) << "keeps its distance from the wall";
  EXPECT_NEAR(along.y, at.y, 1e-3f);
  EXPECT_NEAR(along.z, -6.0f + PlanarMover::kRadius, 0.05f) << "stopped inside the outline's end";
  EXPECT_FALSE(plane->Contains({at.x, at.y, -7.0f})) << "past the wall's end";
  row->SetMotionRuleId(rules);
  agent_->Release();
}

TEST_F(DepotRopeTest, LeavingTheTargetsBoxLeavesTheRopeTrigger) {
  bot::Bot wait(PlanOf(R"({ "do": "wait", "seconds": 0.2 })"), 7);
  Play(wait, 30);
  sources_->Refresh();
  ASSERT_EQ(agent_->GetRopeTriggers().size(), 1u);
  bot::Bot bot(PlanOf(R"({ "do": "walk", "to": [11, 3], "radius": 0.3, "seconds": 3 })"), 7);
  Play(bot, 30 * 4);
  sources_->Refresh();
  EXPECT_TRUE(agent_->GetRopeTriggers().empty());
  EXPECT_EQ(sources_->GetRopeTriggerCount(), 0u);
}

// The sample rope on the road's route: its use is offered on the action button at the rope point, the
// press throws it, a short climb brings the ground window in reach and the button becomes the window
// entry, which the server's answer lets through onto the floor inside; from there the plan vaults back out.
TEST_F(DepotRopeTest, TheActionKeyThrowsTheSampleRopeAShortClimbEntersTheGroundWindowOnTheServersWordAndTheVaultLeadsBackOut) {
  AnswerWindowEntries();
  battle::LevelActivity::Reset();
  std::unique_ptr<character::Equipment> item;
  character::RopeController* controller = AdoptSampleRope(item);
  ASSERT_NE(controller->GetStateSlotB(), nullptr) << "the stowed rope's use trigger";

  // Away from the wall's rope point nothing is offered and the key throws nothing.
  bot::Bot away(PlanOf(R"({ "do": "walk", "to": [11, 0], "radius": 0.3, "seconds": 3 },
                        { "do": "rope", "seconds": 0.5 })"), 7);
  Play(away, 30 * 4);
  EXPECT_EQ(battle::LevelActivity::Current().ropeThrows, 0);

  bot::Bot bot(PlanOf(R"({ "do": "walk", "to": [8.75, 0], "radius": 0.2, "seconds": 3 },
                       { "do": "aim", "at": [0, 1.6, 0], "tolerance": 2, "seconds": 1 },
                       { "do": "rope", "seconds": 3 },
                       { "do": "window", "move": [0, 1], "seconds": 4 },
                       { "do": "wait", "seconds": 0.5 })"), 7);
  float highest = 0;
  {
    kestrel::testing::LogCapture quiet;  // the rope's actions want rows the sample tables leave out
    for (int i = 0; i < 30 * 12 && !bot.Finished(); ++i) {
      Play(bot, 1);
      if (character::RopeLineView::IsRopeState(*agent_->GetCharacterRef())) highest = std::max(highest, Position().y);
    }
  }
  const long frames = bot.Stats().frames;
  EXPECT_TRUE(bot.Finished());
  EXPECT_EQ(battle::LevelActivity::Current().ropeThrows, 1);
  EXPECT_EQ(battle::LevelActivity::Current().windowEntries, 1);
  EXPECT_EQ(Received(net::BattleMessage9::MessageId, 1), 1) << "the rope report";
  EXPECT_EQ(answered_, 1) << "one window entry told";
  EXPECT_GT(highest, 1.0f) << "climbed to the window";
  EXPECT_LT(highest, 2.5f) << "not past it";
  EXPECT_EQ(agent_->GetMotionState(), 1) << "standing inside";
  EXPECT_LT(frames, 30 * 6) << "the throw and the entry take a few seconds";
  EXPECT_LT((Position() - Vector3(7.3f, 0, 0)).magnitude(), 0.3f)
      << "on the ground floor: " << Position().x << " " << Position().y << " " << Position().z;

  bot::Bot out(PlanOf(R"({ "do": "aim", "at": [20, 1.5, 0], "tolerance": 2, "seconds": 0.6 },
                       { "do": "jump", "seconds": 0.7 },
                       { "do": "wait", "seconds": 1 })"), 7);
  Play(out, 30 * 3);
  EXPECT_EQ(battle::LevelActivity::Current().vaults, 1);
  EXPECT_GT(Position().x, 8.4f) << "back out through the window";
  EXPECT_NEAR(Position().y, 0.0f, 0.15f);
  agent_->Release();
}

// Climbing on past the ground window, the upper window comes in reach: its swing clears the sill (the
// sample room test looks at the walls) and ends on the upper floor.
TEST_F(DepotRopeTest, ClimbingOnPastTheGroundWindowTheUpperWindowIsEnteredOntoTheUpperFloor) {
  AnswerWindowEntries();
  battle::LevelActivity::Reset();
  std::unique_ptr<character::Equipment> item;
  AdoptSampleRope(item);
  bot::Bot bot(PlanOf(R"({ "do": "aim", "at": [0, 1.6, 0], "tolerance": 2, "seconds": 1 },
                       { "do": "rope", "seconds": 3 })"), 7);
  kestrel::testing::LogCapture quiet;  // the rope's actions want rows the sample tables leave out
  Play(bot, 30 * 4);
  ASSERT_EQ(battle::LevelActivity::Current().ropeThrows, 1);
  bot::Bot up(PlanOf(R"({ "do": "walk", "move": [0, 1], "seconds": 5 })"), 7);
  for (int i = 0; i < 30 * 5 && Position().y < 3.2f; ++i) Play(up, 1);
  ASSERT_GE(Position().y, 3.2f) << "past the ground window's reach";
  bot::Bot in(PlanOf(R"({ "do": "window", "move": [0, 1], "seconds": 3 },
                      { "do": "wait", "seconds": 1 })"), 7);
  Play(in, 30 * 5);
  EXPECT_EQ(battle::LevelActivity::Current().windowEntries, 1);
  EXPECT_EQ(agent_->GetMotionState(), 1) << "standing inside";
  EXPECT_LT((Position() - Vector3(7.4f, 3.25f, 0)).magnitude(), 0.3f)
      << "on the upper floor: " << Position().x << " " << Position().y << " " << Position().z;
  agent_->Release();
}

// The wall's rope hangs from the wall's top: the character climbs on it past both windows and only
// near the top climbs out over the eave onto the roof.
TEST_F(DepotRopeTest, TheWallsRopeHangsFromItsTopAndOnlyThereTheClimbLeadsOutOntoTheRoof) {
  battle::LevelActivity::Reset();
  std::unique_ptr<character::Equipment> item;
  AdoptSampleRope(item);
  bot::Bot bot(PlanOf(R"({ "do": "aim", "at": [0, 1.6, 0], "tolerance": 2, "seconds": 1 },
                       { "do": "rope", "seconds": 3 })"), 7);
  {
    kestrel::testing::LogCapture quiet;  // the rope's actions want rows the sample tables leave out
    Play(bot, 30 * 4);
  }
  ASSERT_EQ(battle::LevelActivity::Current().ropeThrows, 1);
  character::Character* c = agent_->GetCharacterRef();
  ASSERT_TRUE(character::RopeLineView::IsRopeState(*c));
  EXPECT_NEAR(c->GetRopePointHeight(), 6.25f, 1e-3f) << "the rope point is on the wall's top";

  bot::Bot up(PlanOf(R"({ "do": "walk", "move": [0, 1], "seconds": 8 })"), 7);
  float onRopeHighest = 0;
  int frame = 0, outAt = -1;
  for (; frame < 30 * 8; ++frame) {
    Play(up, 1);
    if (character::RopeLineView::IsRopeState(*c)) onRopeHighest = std::max(onRopeHighest, Position().y);
    else if (outAt < 0) outAt = frame;
    if (agent_->GetMotionState() == 1) break;
  }
  ASSERT_GE(outAt, 0) << "still on the rope at " << Position().y;
  EXPECT_GT(onRopeHighest, 5.0f) << "on the rope up to near the top";
  EXPECT_EQ(Received(net::BattleMessage13::MessageId, 1), 1) << "the rope exit was reported";
  EXPECT_EQ(agent_->GetMotionState(), 1) << "standing on the roof";
  EXPECT_NEAR(Position().y, 6.25f, 0.15f);
  EXPECT_LT(Position().x, 8.0f) << "over the eave";
  agent_->Release();
}

// Standing at one of the outer wall's ledges, facing out over it: on the roof, at the roof's railing and on
// the upper floor behind the east window. The rope goes out over the ledge and the character rappels
// down the wall to the ground.
struct OutwardRopeCase {
  const char* name;
  Vector3 spawn;
  int throwKind;   ///< as the throw reports it: 2 a roof, 3 indoors, 4 a railing
  float hangY;     ///< the height the rope holds the character at
  float down;      ///< the stick's forward that takes it down the rope: head first from a ledge above
};

class DepotOutwardRopeTest : public DepotRopeTest, public ::testing::WithParamInterface<OutwardRopeCase> {
 protected:
  DepotOutwardRopeTest() { spawnAt_ = GetParam().spawn; }
};

TEST_P(DepotOutwardRopeTest, FacingOutOverTheLedgeTheRopeGoesDownTheWallAndTheCharacterRappelsToTheGround) {
  const OutwardRopeCase& c = GetParam();
  AnswerWindowEntries();
  battle::LevelActivity::Reset();
  std::unique_ptr<character::Equipment> item;
  AdoptSampleRope(item);
  const std::string z = std::to_string(c.spawn.z);

  // Facing back in, away from the drop, the ledge offers no rope.
  bot::Bot in(PlanOf(R"({ "do": "aim", "at": [0, 4, )" + z + R"(], "tolerance": 2, "seconds": 1 },
                      { "do": "rope", "seconds": 0.5 })"), 7);
  Play(in, 30 * 2);
  EXPECT_EQ(battle::LevelActivity::Current().ropeThrows, 0) << "facing in";

  bot::Bot face(PlanOf(R"({ "do": "aim", "at": [20, 4, )" + z + R"(], "tolerance": 2, "seconds": 1 })"), 7);
  Play(face, 30 * 2);
  sources_->Refresh();
  ASSERT_EQ(agent_->GetRopeTriggers().size(), 1u) << "the ledge's target holds the character";
  character::RopeClimbingInput input;
  input.position = agent_->GetPosition();
  input.direction = agent_->GetAimDirection();
  input.trigger = agent_->GetRopeTriggers().front();
  character::RopeTargetResult result;
  ASSERT_TRUE(sources_->Find(input, result));
  EXPECT_EQ(result.kind, c.throwKind);
  EXPECT_NEAR(result.pointA.x, 8.15f, 1e-3f) << "hangs on the wall's plane";
  EXPECT_NEAR(result.pointA.y, c.hangY, 1e-3f);
  EXPECT_NEAR(result.pointA.z, c.spawn.z, 0.3f) << "where the aim meets the wall";
  EXPECT_NEAR(result.normal.x, 1.0f, 1e-3f);

  bot::Bot bot(PlanOf(R"({ "do": "rope", "seconds": 3 })"), 7);
  {
    kestrel::testing::LogCapture quiet;  // the rope's actions want rows the sample tables leave out
    Play(bot, 30 * 4);
  }
  ASSERT_EQ(battle::LevelActivity::Current().ropeThrows, 1);
  EXPECT_EQ(battle::LevelActivity::Current().ropeThrowsOfKind[c.throwKind - 1], 1);
  EXPECT_EQ(Received(net::BattleMessage9::MessageId, 1), 1) << "the rope report";
  ASSERT_TRUE(character::RopeLineView::IsRopeState(*agent_->GetCharacterRef()))
      << "motion state " << agent_->GetMotionState();
  EXPECT_GT(Position().x, 8.15f) << "out over the ledge, on the wall's outer side";

  bot::Bot down(PlanOf(R"({ "do": "walk", "move": [0, )" + std::to_string(c.down) + R"(], "seconds": 8 })"), 7);
  {
    kestrel::testing::LogCapture quiet;
    for (int i = 0; i < 30 * 8 && agent_->GetMotionState() != 1; ++i) Play(down, 1);
  }
  EXPECT_EQ(agent_->GetMotionState(), 1) << "standing at the rope's foot";
  EXPECT_NEAR(Position().y, 0.0f, 0.15f) << "on the ground";
  EXPECT_GT(Position().x, 8.4f) << "beside the wall, not in it";
  agent_->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Depot, DepotOutwardRopeTest,
    ::testing::Values(OutwardRopeCase{"Roof", {7.65f, 6.3f, -3.0f}, 2, 6.25f - 1.2f, 1},
                      OutwardRopeCase{"Railing", {7.65f, 6.3f, 3.5f}, 4, 6.85f - 1.6f, 1},
                      OutwardRopeCase{"UpperWindow", {7.4f, 3.3f, 0.0f}, 3, 3.25f + 0.7f, -1}),
    [](const ::testing::TestParamInfo<OutwardRopeCase>& info) { return std::string(info.param.name); });

TEST_F(DepotRopeTest, MovingDownTheRopeToItsFootLandsTheCharacterBesideTheWallAndItWalksOn) {
  battle::LevelActivity::Reset();
  std::unique_ptr<character::Equipment> item;
  AdoptSampleRope(item);
  bot::Bot bot(PlanOf(R"({ "do": "aim", "at": [0, 1.6, 0], "tolerance": 2, "seconds": 1 },
                       { "do": "rope", "seconds": 3 },
                       { "do": "walk", "move": [0, 1], "seconds": 0.6 })"), 7);
  {
    kestrel::testing::LogCapture quiet;  // the rope's actions want rows the sample tables leave out
    Play(bot, 30 * 6);
  }
  ASSERT_EQ(battle::LevelActivity::Current().ropeThrows, 1);
  ASSERT_GT(Position().y, 1.5f) << "up the rope, clear of the ground";
  EXPECT_EQ(Received(net::BattleMessage13::MessageId), 0) << "still on the rope";

  bot::Bot down(PlanOf(R"({ "do": "walk", "move": [0, -1], "seconds": 1.5 })"), 7);
  Play(down, 30 * 2);
  EXPECT_EQ(agent_->GetMotionState(), 1) << "standing at the rope's foot";
  EXPECT_EQ(Received(net::BattleMessage13::MessageId, 1), 1) << "the rope exit was reported";
  EXPECT_NEAR(Position().y, 0.0f, 0.15f) << "on the ground";
  EXPECT_GT(Position().x, 8.4f) << "beside the wall, not in it";

  bot::Bot on(PlanOf(R"({ "do": "walk", "to": [9.5, 2], "radius": 0.3, "seconds": 3 })"), 7);
  Play(on, 30 * 4);
  EXPECT_LT((Position() - Vector3(9.5f, Position().y, 2)).magnitude(), 0.4f) << "walks on from the foot";
  agent_->Release();
}

// Another player's rope throw, as the server relays it: the local player's own rope report comes back
// from the loopback peer as the relay (10) of a player beside it, and that player's character hangs on
// the same wall's rope, with the same rotation and the plane through the rope's end.
TEST_F(DepotRopeTest, AnotherPlayersRelayedRopeThrowLinksItsCharacterToTheSameWallsRope) {
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  constexpr uint8_t kOther = 2;
  AddEnemy(kOther, {8.75f, 0, 1.5f});
  auto* otherAgent = dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(kOther));
  ASSERT_NE(otherAgent, nullptr);
  character::Character* other = otherAgent->GetCharacterRef();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetRopeObject(), nullptr);
  server_.Peer().SetResponder(net::BattleMessage9::MessageId, [&](const peers::BattlePeer::Received& r) {
    const auto& report = static_cast<const net::BattleMessage9&>(*r.message).Data;
    auto relay = std::make_shared<net::BattleMessage10>();
    relay->Data.Field1 = report.Field1;
    relay->Data.PlayerId.value = kOther;
    relay->Data.CharacterPositions = report.CharacterPositions;
    relay->Data.Field4 = report.Field3;
    return std::vector<std::shared_ptr<net::IBattleMessage>>{relay};
  });
  std::unique_ptr<character::Equipment> item;
  AdoptSampleRope(item);
  bot::Bot bot(PlanOf(R"({ "do": "aim", "at": [0, 1.6, 0], "tolerance": 2, "seconds": 1 },
                       { "do": "rope", "seconds": 3 },
                       { "do": "wait", "seconds": 0.5 })"), 7);
  {
    kestrel::testing::LogCapture quiet;  // the rope's actions want rows the sample tables leave out
    Play(bot, 30 * 5);
  }
  ASSERT_EQ(Received(net::BattleMessage9::MessageId, 1), 1);
  character::Character* local = agent_->GetCharacterRef();
  EXPECT_EQ(local->GetRopeId(), 1) << "the wall's area id";
  EXPECT_EQ(other->GetRopeId(), local->GetRopeId());
  ASSERT_NE(other->GetRopeObject(), nullptr) << "the id reads the wall";
  EXPECT_LT((other->GetRopeEndA() - Vector3(8.15f, 6.25f, 6)).magnitude(), 1e-3f) << "the wall's top line";
  EXPECT_LT(engine::Quaternion::Angle(other->GetRopeRotationRef(), local->GetRopeRotationRef()), 0.5f)
      << "facing the wall as the thrower does";
  const auto plane = other->GetRopePlane();
  EXPECT_NEAR(plane.Normal.x, 1.0f, 1e-3f) << "out of the wall";
  EXPECT_NEAR(plane.Distance, -8.15f, 1e-3f) << "through the rope's end, though the rotation came first";
  agent_->Release();
}

// The peer's rope climber as the client sees it: the peer's own relays of its throw, grab and climb out
// (as its players walk them on the sample map) move that player's character up the east wall's rope
// and out onto the roof.
TEST_F(DepotRopeTest, ThePeersClimbersThreeRelaysTakeItsCharacterUpTheEastWallsRopeOntoTheRoof) {
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  std::string error;
  const peers::MapWalls walls =
      peers::MapWalls::FromSceneFile((kData / "bundles" / "maps" / "Maps" / "depot" / "depot.scene").string(), error);
  peers::PeerPlayers players(1, 2, 1, 1001);
  players.SetWalls(&walls);
  players.Respawn(0);
  peers::PeerRope rope;
  rope.Plan(0);
  std::vector<std::pair<double, std::shared_ptr<net::IBattleMessage>>> relays;
  for (double now = 0; now < 25 && relays.size() < 3; now += kStep) {
    players.Step(now, kStep, false);
    for (auto& m : rope.Step(now, players)) relays.emplace_back(now, m);
  }
  ASSERT_EQ(relays.size(), 3u);
  const uint8_t climberSeat = rope.Climber();
  AddEnemy(climberSeat, {peers::PeerRope::kFoot.x, 0, peers::PeerRope::kFoot.z});
  auto* climberAgent = dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(climberSeat));
  ASSERT_NE(climberAgent, nullptr);
  character::Character* climber = climberAgent->GetCharacterRef();
  ASSERT_NE(climber, nullptr);
  const character::RemoteActionStats before = character::GetRemoteActionStats();
  bot::Bot idle(PlanOf(R"({ "do": "wait", "seconds": 20 })"), 7);
  double at = relays[0].first;
  float highest = 0;
  {
    kestrel::testing::LogCapture quiet;  // the rope's actions want rows the sample tables leave out
    for (const auto& [when, message] : relays) {
      for (; at < when; at += kStep) Play(idle, 1);
      ASSERT_TRUE(server_.Deliver(*message));
      Play(idle, 2);
      highest = std::max(highest, climber->GetPosition().y);
    }
    for (int frame = 0; frame < 30 * 4; ++frame) {
      Play(idle, 1);
      highest = std::max(highest, climber->GetPosition().y);
    }
  }
  const character::RemoteActionStats& after = character::GetRemoteActionStats();
  EXPECT_EQ(after.ropeThrows - before.ropeThrows, 1);
  EXPECT_EQ(after.ropeGrabs - before.ropeGrabs, 1);
  EXPECT_EQ(after.ropeClimbsOut - before.ropeClimbsOut, 1);
  EXPECT_EQ(climber->GetRopeId(), 1) << "the east wall's rope";
  EXPECT_NE(climber->GetRopeObject(), nullptr);
  const Vector3 roof(peers::PeerRope::kRoof.x, peers::PeerRope::kRoof.y, peers::PeerRope::kRoof.z);
  EXPECT_LT((climber->GetPosition() - roof).magnitude(), 0.3f) << "out on the roof beyond the eave";
  EXPECT_GT(highest, 6.0f);
}

// The peer's window climber as the client sees it: its throw at the east wall's top, its grab, its first
// entry into the ground window, refused, with the blend back onto the rope, and its second entry take that
// player's character up the rope, back onto it and in onto the warehouse's floor, from either side of the
// yard the round gives its side.
TEST_F(DepotRopeTest, ThePeersWindowClimbersRelaysTakeItsCharacterUpTheRopeBackOnceAndInThroughTheGroundWindow) {
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  std::string error;
  const peers::MapWalls walls =
      peers::MapWalls::FromSceneFile((kData / "bundles" / "maps" / "Maps" / "depot" / "depot.scene").string(), error);
  using peers::PeerRopeWindow;
  std::vector<std::pair<double, std::shared_ptr<net::IBattleMessage>>> relays;
  uint8_t seat = 0;
  for (const bool switched : {true, false}) {
    peers::PeerPlayers players(1, 2, 1, 1001);
    players.SetWalls(&walls);
    players.Respawn(0, switched);
    PeerRopeWindow window;
    window.Plan(0);
    relays.clear();
    double now = 0;
    for (; now < 30 && relays.size() < 5; now += kStep) {
      players.Step(now, kStep, false);
      for (auto& m : window.Step(now, players)) relays.emplace_back(now, m);
    }
    ASSERT_EQ(relays.size(), 5u) << "sides switched " << switched << ", gave up " << window.GetCounts().givenUp;
    seat = window.Climber();
    EXPECT_EQ(players.Find(seat)->side, players.Find(1)->side) << "a mate of the client's";
    EXPECT_TRUE(players.Find(seat)->held) << "no walk or report on the rope";
    for (; now < relays.back().first + 2; now += kStep) players.Step(now, kStep, false), window.Step(now, players);
    EXPECT_FALSE(players.Find(seat)->held) << "it walks on from inside";
    const peers::Point3 at = players.Find(seat)->position;
    EXPECT_GT(std::hypot(at.x - PeerRopeWindow::kInside.x, at.z - PeerRopeWindow::kInside.z), 1.0f)
        << "it leaves the window's landing free";
    EXPECT_EQ(window.GetCounts().refused, 1);
  }
  const uint32_t ids[] = {net::BattleMessage10::MessageId, net::BattleMessage12::MessageId,
                          net::BattleMessage18::MessageId, net::BattleMessage26::MessageId,
                          net::BattleMessage18::MessageId};
  for (size_t i = 0; i < relays.size(); ++i) EXPECT_EQ(relays[i].second->Id(), ids[i]) << i;

  AddEnemy(seat, {PeerRopeWindow::kFoot.x, 0, PeerRopeWindow::kFoot.z});
  auto* agent = dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(seat));
  ASSERT_NE(agent, nullptr);
  character::Character* climber = agent->GetCharacterRef();
  ASSERT_NE(climber, nullptr);
  const character::RemoteActionStats before = character::GetRemoteActionStats();
  bot::Bot idle(PlanOf(R"({ "do": "wait", "seconds": 20 })"), 7);
  double at = relays[0].first;
  std::vector<int> states;  // the character's motion state just before each relay after the grab
  {
    kestrel::testing::LogCapture quiet;  // the rope's actions want rows the sample tables leave out
    for (size_t i = 0; i < relays.size(); ++i) {
      for (; at < relays[i].first; at += kStep) Play(idle, 1);
      if (i >= 3) states.push_back(climber->GetMotionState());
      ASSERT_TRUE(server_.Deliver(*relays[i].second));
      Play(idle, 2);
    }
    for (int frame = 0; frame < 10; ++frame) Play(idle, 1);
    states.push_back(climber->GetMotionState());
    for (int frame = 0; frame < 30 * 2; ++frame) Play(idle, 1);
  }
  const character::RemoteActionStats& after = character::GetRemoteActionStats();
  EXPECT_EQ(after.ropeGrabs - before.ropeGrabs, 1);
  EXPECT_EQ(after.ropeWindows - before.ropeWindows, 2);
  EXPECT_EQ(after.blendedMoves - before.blendedMoves, 1);
  // Into the window from an upright climb, upright on the rope again once refused, and into it again.
  EXPECT_EQ(states, (std::vector<int>{14, 18, 14}));
  const Vector3 inside(PeerRopeWindow::kInside.x, PeerRopeWindow::kInside.y, PeerRopeWindow::kInside.z);
  EXPECT_LT((climber->GetPosition() - inside).magnitude(), 0.3f) << "on the ground floor inside the window";
}

// The peer's dock climber as the client sees it: the server's relays of its climb onto the dock's anchor,
// its exit at the top and its leap off the dock's south edge take that player's character up onto the
// dock and down again to the landing, where its walk goes on.
TEST_F(DepotBotTest, ThePeersDockClimbersRelaysTakeItsCharacterUpTheAnchorOntoTheDockAndItsLeapDownBeyond) {
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  auto* dock = engine::GameObject::Find("DepotRoot/Cover/LoadingDock/DockAnchor")->GetComponent<TraversalAnchor>().get();
  ASSERT_NE(dock, nullptr);
  AdvanceEngineTime(kStep);  // the anchor takes its points at its start
  // The scene was built before the battle; its props are filed as the battle files them.
  if (!Context().GetSceneProp<battle::IScenePropKey>(dock->GetPropId())) Context().AddSceneProp(dock);
  std::string error;
  const peers::MapWalls walls =
      peers::MapWalls::FromSceneFile((kData / "bundles" / "maps" / "Maps" / "depot" / "depot.scene").string(), error);
  peers::PeerPlayers players(1, 2, 1, 1001);
  players.SetWalls(&walls);
  players.Respawn(0);
  peers::PeerTraversal traversal;
  traversal.Plan(0);
  std::vector<std::pair<double, std::shared_ptr<net::IBattleMessage>>> relays;
  double now = 0;
  for (; now < 25 && relays.size() < 3; now += kStep) {
    players.Step(now, kStep, false);
    for (auto& m : traversal.Step(now, players)) relays.emplace_back(now, m);
  }
  ASSERT_EQ(relays.size(), 3u) << "gave up " << traversal.GetCounts().givenUp;
  EXPECT_EQ(relays[0].second->Id(), net::BattleMessage116::MessageId);
  EXPECT_EQ(relays[1].second->Id(), net::BattleMessage118::MessageId);
  EXPECT_EQ(relays[2].second->Id(), net::BattleMessage8::MessageId);
  const uint8_t seat = traversal.Climber();
  const peers::PeerPlayers::Player* held = players.Find(seat);
  ASSERT_NE(held, nullptr);
  EXPECT_NE(held->side, players.Find(1)->side) << "one of the client's opponents";
  EXPECT_TRUE(held->held) << "no walk or report while it climbs and leaps";
  for (; now < relays[2].first + 2; now += kStep) players.Step(now, kStep, false), traversal.Step(now, players);
  EXPECT_FALSE(players.Find(seat)->held) << "it walks on from the landing";

  AddEnemy(seat, {peers::PeerTraversal::kFoot.x, 0, peers::PeerTraversal::kFoot.z});
  auto* agent = dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(seat));
  ASSERT_NE(agent, nullptr);
  character::Character* climber = agent->GetCharacterRef();
  ASSERT_NE(climber, nullptr);
  const character::RemoteActionStats before = character::GetRemoteActionStats();
  bot::Bot idle(PlanOf(R"({ "do": "wait", "seconds": 20 })"), 7);
  kestrel::testing::LogCapture log;
  double at = relays[0].first;
  float highestBeforeLeap = 0;
  for (size_t i = 0; i < relays.size(); ++i) {
    for (; at < relays[i].first; at += kStep) {
      Play(idle, 1);
      if (i == 2) highestBeforeLeap = std::max(highestBeforeLeap, climber->GetPosition().y);
    }
    ASSERT_TRUE(server_.Deliver(*relays[i].second));
    Play(idle, 2);
  }
  for (int frame = 0; frame < 30 * 2; ++frame) Play(idle, 1);
  const character::RemoteActionStats& after = character::GetRemoteActionStats();
  EXPECT_EQ(after.anchorsEntered - before.anchorsEntered, 1);
  EXPECT_EQ(after.anchorsLeft - before.anchorsLeft, 1);
  EXPECT_EQ(after.leaps - before.leaps, 1);
  EXPECT_EQ(climber->GetTraversalAnchor(), static_cast<const character::ITraversalAnchor*>(dock))
      << "the anchor the relay names";
  EXPECT_NEAR(highestBeforeLeap, 0.6f, 0.1f) << "up on the dock before the leap";
  const Vector3 landing(peers::PeerTraversal::kLanding.x, peers::PeerTraversal::kLanding.y,
                        peers::PeerTraversal::kLanding.z);
  EXPECT_LT((climber->GetPosition() - landing).magnitude(), 0.3f) << "down beyond the dock's south edge";
  EXPECT_EQ(log.Count(engine::LogType::Error, "anchor"), 0u) << log.Dump();
}

// The peer's wall climber as the client sees it: the server's relays of its climb onto the west yard's low
// wall (the timed move) and its leap off the far side take that player's character up onto the wall's top
// and down beyond it, where its walk goes on.
TEST_F(DepotBotTest, ThePeersWallClimbersRelaysTakeItsCharacterOntoTheLowWallsTopAndItsLeapDownBeyond) {
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  std::string error;
  const peers::MapWalls walls =
      peers::MapWalls::FromSceneFile((kData / "bundles" / "maps" / "Maps" / "depot" / "depot.scene").string(), error);
  using peers::PeerVault;
  // The wall stands between the foot and the landing; the climb ends on its top.
  EXPECT_TRUE(walls.Blocks({PeerVault::kFoot.x, 0.5f, PeerVault::kFoot.z}, {PeerVault::kLanding.x, 0.5f, PeerVault::kLanding.z}));
  EXPECT_FALSE(walls.Blocks({PeerVault::kFoot.x, 1.2f, PeerVault::kFoot.z}, {PeerVault::kLanding.x, 1.2f, PeerVault::kLanding.z}))
      << "low enough to climb";
  ASSERT_TRUE(engine::GameObject::Find("DepotRoot/LowWalls/LowWall_WestYard")) << "the wall in the scene";
  peers::PeerPlayers players(1, 2, 1, 1001);
  players.SetWalls(&walls);
  players.Respawn(0);
  PeerVault vault;
  vault.Plan(0);
  std::vector<std::pair<double, std::shared_ptr<net::IBattleMessage>>> relays;
  double now = 0;
  for (; now < 25 && relays.size() < 2; now += kStep) {
    players.Step(now, kStep, false);
    for (auto& m : vault.Step(now, players)) relays.emplace_back(now, m);
  }
  ASSERT_EQ(relays.size(), 2u) << "gave up " << vault.GetCounts().givenUp;
  EXPECT_EQ(relays[0].second->Id(), net::BattleMessage6::MessageId);
  EXPECT_EQ(relays[1].second->Id(), net::BattleMessage8::MessageId);
  const uint8_t seat = vault.Climber();
  ASSERT_NE(players.Find(seat), nullptr);
  EXPECT_NE(players.Find(seat)->side, players.Find(1)->side) << "one of the client's opponents";
  EXPECT_TRUE(players.Find(seat)->held) << "no walk or report while it climbs and leaps";
  for (; now < relays[1].first + 2; now += kStep) players.Step(now, kStep, false), vault.Step(now, players);
  EXPECT_FALSE(players.Find(seat)->held) << "it walks on from the landing";

  AddEnemy(seat, {PeerVault::kFoot.x, 0, PeerVault::kFoot.z});
  auto* agent = dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(seat));
  ASSERT_NE(agent, nullptr);
  character::Character* climber = agent->GetCharacterRef();
  ASSERT_NE(climber, nullptr);
  const character::RemoteActionStats before = character::GetRemoteActionStats();
  bot::Bot idle(PlanOf(R"({ "do": "wait", "seconds": 20 })"), 7);
  kestrel::testing::LogCapture log;
  double at = relays[0].first;
  float highestBeforeLeap = 0;
  int stateOnTop = 0;
  for (size_t i = 0; i < relays.size(); ++i) {
    for (; at < relays[i].first; at += kStep) {
      Play(idle, 1);
      if (i == 1) highestBeforeLeap = std::max(highestBeforeLeap, climber->GetPosition().y);
    }
    if (i == 1) stateOnTop = climber->GetMotionState();
    ASSERT_TRUE(server_.Deliver(*relays[i].second));
    Play(idle, 2);
  }
  for (int frame = 0; frame < 30 * 2; ++frame) Play(idle, 1);
  const character::RemoteActionStats& after = character::GetRemoteActionStats();
  EXPECT_EQ(after.timedMoves - before.timedMoves, 1);
  EXPECT_EQ(after.leaps - before.leaps, 1);
  EXPECT_EQ(stateOnTop, 7) << "the climb's motion state";
  EXPECT_NEAR(highestBeforeLeap, PeerVault::kWallTop, 0.1f) << "up on the wall before the leap";
  const Vector3 landing(PeerVault::kLanding.x, PeerVault::kLanding.y, PeerVault::kLanding.z);
  EXPECT_LT((climber->GetPosition() - landing).magnitude(), 0.3f) << "down beyond the wall";
  EXPECT_EQ(log.Count(engine::LogType::Error, "RemoteCharacterAgent"), 0u) << log.Dump();
}

// An opponent of the client's on the depot's mounted gun, as the loopback match plays it: it walks behind
// the gun, and the server's relays (the step-up and the mount, 401; the gun's rounds, 412 with their rays;
// the leave, 403) take its character onto the gun's operate point with the operate item linked to the gun
// and off again with the rifle back. The server holds the gun for it meanwhile.
class DepotGunTest : public DepotBotTest {
 protected:
  void SetUp() override {
    auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
    assets->assets["Characters/Entries/operate_kit"] = engine::Ref<engine::Object>(&kit_);
    session::AssetProvider::GetInstance().SetSource(assets);
    DepotBotTest::SetUp();
  }
  void TearDown() override {
    DepotBotTest::TearDown();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  character::TraitAsset5 kit_;
};

TEST_F(DepotGunTest, ThePeersGunnersRelaysTakeItsCharacterOntoTheMountedGunAndOffAgain) {
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  std::string error;
  const peers::MapWalls walls =
      peers::MapWalls::FromSceneFile((kData / "bundles" / "maps" / "Maps" / "depot" / "depot.scene").string(), error);
  using peers::PeerMountedGun;
  const uint64_t gunId = peers::ClientGuns::DepotGun();
  peers::PeerPlayers players(1, 2, 1, 1001);
  players.SetWalls(&walls);
  players.Respawn(0);
  peers::ClientGuns guns{1, {gunId}};
  PeerMountedGun act{guns};
  act.Plan(0);
  const uint8_t seat = PeerMountedGun::Gunner(players);
  ASSERT_NE(seat, 0);
  EXPECT_NE(players.Find(seat)->side, players.Find(1)->side) << "one of the client's opponents";
  std::vector<std::pair<double, std::shared_ptr<net::IBattleMessage>>> relays;
  uint32_t holderOnTheGun = 0;
  double now = 0;
  // The fight goes on round the gunner: it falls to nobody's fire on its way and on the gun.
  for (; now < 25 && act.GetCounts().leaves == 0 && act.GetCounts().givenUp == 0; now += kStep) {
    players.Step(now, kStep, true);
    for (auto& m : act.Step(now, players)) {
      if (m->Id() == net::BattleMessage412::MessageId) holderOnTheGun = guns.Holder(gunId);
      relays.emplace_back(now, m);
    }
  }
  ASSERT_EQ(act.GetCounts().leaves, 1) << "gave up " << act.GetCounts().givenUp;
  std::vector<uint32_t> ids;
  for (const auto& [at, m] : relays) ids.push_back(m->Id());
  const std::vector<uint32_t> expected{401, 401, 412, 20, 412, 20, 412, 20, 412, 20, 403};
  EXPECT_EQ(ids, expected);
  const auto& stepUp = static_cast<const net::BattleMessage401&>(*relays[0].second).Data;
  const auto& mount = static_cast<const net::BattleMessage401&>(*relays[1].second).Data;
  EXPECT_EQ(stepUp.Field1.value, seat);
  EXPECT_EQ(stepUp.Field2.value, gunId);
  EXPECT_EQ(stepUp.Field3.value, PeerMountedGun::kOperateSlot);
  EXPECT_FALSE(stepUp.Field4.value) << "the approach";
  EXPECT_TRUE(mount.Field4.value) << "the mount";
  EXPECT_EQ(holderOnTheGun, seat) << "the server holds the gun for the gunner";
  EXPECT_EQ(guns.Holder(gunId), 0u) << "and lets it go with the leave";
  EXPECT_TRUE(players.Find(seat)->alive);
  EXPECT_FALSE(players.Find(seat)->held) << "it walks on from the gun";

  const Vector3 standOff(PeerMountedGun::kStandOff.x, 0.05f, PeerMountedGun::kStandOff.z);
  kestrel::testing::LogCapture quiet;  // no remote agent prefab in the fixture's resources
  {
    StepSequence steps;
    Session().AddRemoteCharacterStep(Spawn(seat, 1001, 1002, {7630}, standOff, engine::Quaternion::identity(), 1, 1),
                                     steps);
    Session().RunSequence(steps);
  }
  auto* agent = dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(seat));
  ASSERT_NE(agent, nullptr);
  character::Character* gunner = agent->GetCharacterRef();
  ASSERT_NE(gunner, nullptr);
  character::Equipment* operate = gunner->GetItem(PeerMountedGun::kOperateSlot);
  ASSERT_NE(operate, nullptr) << "the kit carries the operate item";
  character::Equipment* rifle = gunner->GetSelectedEquipment();
  character::Equipment* inUseBefore = gunner->GetActiveEquipment();
  bot::Bot idle(PlanOf(R"({ "do": "wait", "seconds": 20 })"), 7);
  Play(idle, 5);  // the map's gun comes into play
  auto* view = dynamic_cast<world::OperableObjectView*>(Context().FindTrackedObject(ecs::PackedId(gunId)));
  ASSERT_NE(view, nullptr) << "the depot's gun is in play under the server's id";
  const Vector3 operatePoint = view->GetOperatePosition();
  EXPECT_LT((operatePoint - Vector3(PeerMountedGun::kOperatePoint.x, 0, PeerMountedGun::kOperatePoint.z)).magnitude(), 0.3f)
      << "the server's gun stands where the client's does";

  const character::RemoteActionStats before = character::GetRemoteActionStats();
  kestrel::testing::LogCapture log;
  double at = relays[0].first;
  int stateMounted = 0;
  Vector3 onTheGun;
  ecs::PackedId linkedOnTheGun;
  for (size_t i = 0; i < relays.size(); ++i) {
    for (; at < relays[i].first; at += kStep) Play(idle, 1);
    if (i == relays.size() - 1) {
      stateMounted = gunner->GetMotionState();
      onTheGun = gunner->GetPosition();
      linkedOnTheGun = operate->GetLinkedObjectId();
    }
    ASSERT_TRUE(server_.Deliver(*relays[i].second));
    Play(idle, 2);
  }
  Play(idle, 30);
  const character::RemoteActionStats& after = character::GetRemoteActionStats();
  EXPECT_EQ(after.stationApproaches - before.stationApproaches, 1);
  EXPECT_EQ(after.stationMounts - before.stationMounts, 1);
  EXPECT_EQ(after.stationMountsFinished - before.stationMountsFinished, 1);
  EXPECT_EQ(after.stationLeaves - before.stationLeaves, 1);
  EXPECT_GE(after.stationSubModules - before.stationSubModules, 1) << "the gun's own item has a module";
  EXPECT_EQ(after.stationWeaponEvents - before.stationWeaponEvents, 4) << "each round reaches the gun's module";
  EXPECT_EQ(stateMounted, 49) << "on the gun";
  EXPECT_EQ(linkedOnTheGun, ecs::PackedId(gunId)) << "the operate item linked to the gun";
  EXPECT_LT(Vector3(onTheGun.x - operatePoint.x, 0, onTheGun.z - operatePoint.z).magnitude(), 0.2f)
      << "on the gun's operate point";
  EXPECT_EQ(gunner->GetSelectedEquipment(), rifle) << "the leave brings the rifle back";
  EXPECT_EQ(gunner->GetActiveEquipment(), inUseBefore) << "in use as before the step-up";
  EXPECT_LT(Vector3(gunner->GetPosition().x - standOff.x, 0, gunner->GetPosition().z - standOff.z).magnitude(), 0.3f)
      << "back behind the gun";
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

// The server's knock-down of the client's player as the client plays it: its full state with the
// knock-down code takes the local character down from standing, the knock-down runs into the downed
// form, and the state with the crouching code gets it up again.
TEST_F(DepotBotTest, TheServersKnockDownTakesTheLocalCharacterIntoTheDownedFormAndItsNextStateGetsItUpCrouching) {
  battle::routing::BattleRouter::Install(server_.Client());
  server_.Client().SetSession(&Session());
  // As the application wires it: the local player's full state goes to its agent.
  battle::routing::DirectHandlers::SetLocalStateApplier(&character::ApplyCharacterState);
  struct Unwire {
    ~Unwire() { battle::routing::DirectHandlers::SetLocalStateApplier(nullptr); }
  } unwire;
  peers::PeerPlayers players(1, 1, 1, 1001);
  players.Respawn(0);
  players.MoveClient({spawnAt_.x, 0, spawnAt_.z});
  peers::PeerKnockDown knockDown;
  const double roundEnds = 20;
  const character::DownedTally before = character::GetDownedTally();
  bot::Bot idle(PlanOf(R"({ "do": "wait", "seconds": 20 })"), 7);
  Play(idle, 3);
  EXPECT_TRUE(knockDown.Step(1.0, roundEnds, -1, players).empty()) << "not while the client still acts";
  const peers::PeerPlayers::Messages down = knockDown.Step(1.0, roundEnds, 0.5, players);
  ASSERT_EQ(down.size(), 1u);
  ASSERT_TRUE(server_.Deliver(*down[0]));
  kestrel::testing::LogCapture log;
  const auto playUntil = [&](const char* state) {
    for (int frame = 0; frame < 90; ++frame) {
      const character::MovementState* now = agent_->GetCurrentMovementState();
      if (now && kestrel::testing::MovementStateName(now) == state) return true;
      Play(idle, 1);
    }
    return false;
  };
  ASSERT_TRUE(playUntil("KnockDown")) << log.Dump();
  EXPECT_EQ(agent_->GetMotionState(), 42) << "from standing";
  ASSERT_TRUE(playUntil("Downed")) << "the knock-down runs into the downed form";
  EXPECT_EQ(agent_->GetMotionState(), 46);
  const peers::PeerPlayers::Messages up = knockDown.Step(1.0 + peers::PeerKnockDown::kDownSeconds, roundEnds, 0.5, players);
  ASSERT_EQ(up.size(), 1u);
  ASSERT_TRUE(server_.Deliver(*up[0]));
  EXPECT_TRUE(playUntil("Crouch")) << "up again, crouching";
  const character::DownedTally& after = character::GetDownedTally();
  EXPECT_EQ(after.knockDowns - before.knockDowns, 1);
  EXPECT_EQ(after.downed - before.downed, 1);
  EXPECT_EQ(after.upAgain - before.upAgain, 1);
  EXPECT_TRUE(knockDown.Step(5.0, roundEnds, 0.5, players).empty()) << "once a match";
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The server's downed notices as the client plays them: downed, the crouching character is knocked down
// out of its crouch with its down item in hand and runs into the downed form; the next notices take it
// into the second form, back, and (downed again) into the third; up again it crouches, and its slot item's
// hand-over, which cannot run crouched, stands it up. Each form reports its state to the server.
TEST_F(DepotBotTest, TheServersDownedNoticesKnockTheCharacterOutOfItsCrouchThroughEachDownedFormAndUpToItsSlotItem) {
  battle::routing::BattleRouter::Install(server_.Client());
  server_.Client().SetSession(&Session());
  peers::PeerPlayers players(1, 1, 1, 1001);
  players.Respawn(0);
  peers::PeerKnockDown knockDown(peers::PeerKnockDown::Form::Notices);
  const double roundEnds = 20;
  bot::Bot crouch(PlanOf(R"({"do": "crouch", "seconds": 0.5})"), 1);
  Play(crouch, 30);
  ASSERT_TRUE(character::motion::IsCrouchGroup(agent_->GetMotionState())) << agent_->GetMotionState();
  const character::Character* c = agent_->GetCharacterRef();
  ASSERT_NE(c->GetFixedEquipment3(), nullptr);
  const auto inHand = [&]() -> const character::Equipment* {
    const character::EquipmentController* held = agent_->GetHeldController();
    return held ? &held->GetItem() : nullptr;
  };
  const character::Equipment* slotItem = inHand();
  ASSERT_NE(slotItem, nullptr);
  ASSERT_NE(slotItem, c->GetFixedEquipment3());
  const character::DownedTally before = character::GetDownedTally();
  const int reportsBefore = Received(net::BattleMessage3::MessageId);
  kestrel::testing::LogCapture log;
  bot::Bot idle(PlanOf(R"({ "do": "wait", "seconds": 20 })"), 7);
  const auto playUntil = [&](const char* state) {
    for (int frame = 0; frame < 90; ++frame) {
      const character::MovementState* now = agent_->GetCurrentMovementState();
      if (now && kestrel::testing::MovementStateName(now) == state) return true;
      Play(idle, 1);
    }
    return false;
  };
  // The server's clock: each notice goes out when it is due, the client playing its frames in between.
  // Each is taken in before the next frame, and that frame runs before the next notice, as notices
  // seconds apart are: the form's report leaves in it (reports of one frame keep only the last).
  double serverNow = 1.0;
  const auto next = [&] {
    for (int i = 0; i < 200; ++i, serverNow += 0.02) {
      const peers::PeerPlayers::Messages out = knockDown.Step(serverNow, roundEnds, 0.5, players);
      if (!out.empty()) {
        EXPECT_EQ(out[0]->Id(), net::BattleMessage113::MessageId);
        EXPECT_TRUE(server_.Deliver(*out[0]));
        Play(idle, 1);
        serverNow += 0.02;
        return;
      }
    }
    ADD_FAILURE() << "no notice due";
  };
  next();  // downed
  ASSERT_TRUE(playUntil("KnockDown")) << log.Dump();
  EXPECT_EQ(agent_->GetMotionState(), 43) << "knocked down out of the crouch";
  EXPECT_EQ(inHand(), c->GetFixedEquipment3()) << "the down item in hand";
  ASSERT_TRUE(playUntil("Downed")) << "the knock-down runs into the downed form";
  next();  // the second form
  ASSERT_TRUE(playUntil("Downed47"));
  next();  // back to the main form
  ASSERT_TRUE(playUntil("Downed"));
  next();  // downed again
  ASSERT_TRUE(playUntil("Downed48"));
  EXPECT_EQ(agent_->GetMotionState(), 48);
  next();  // up
  // Up again crouching; the slot item's hand-over cannot run crouched and stands the character up.
  for (int i = 0; i < 90 && inHand() != slotItem; ++i) Play(idle, 1);
  EXPECT_EQ(inHand(), slotItem) << "the slot item back in hand";
  EXPECT_TRUE(character::motion::IsStandingGroup(agent_->GetMotionState())) << agent_->GetMotionState();
  const character::DownedTally& after = character::GetDownedTally();
  EXPECT_EQ(after.knockDowns - before.knockDowns, 1);
  EXPECT_EQ(after.downed - before.downed, 2) << "out of the knock-down, and back from the second form";
  EXPECT_EQ(after.secondForm - before.secondForm, 1);
  EXPECT_EQ(after.thirdForm - before.thirdForm, 1);
  EXPECT_EQ(after.upAgain - before.upAgain, 1);
  EXPECT_EQ(after.notices.downed - before.notices.downed, 2);
  EXPECT_EQ(after.notices.revived - before.notices.revived, 1);
  EXPECT_GE(Received(net::BattleMessage3::MessageId, reportsBefore + 4), reportsBefore + 4)
      << "the downed forms' reports (26, 27, 26, 28)";
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The yard wall's segments and the camera behind them on the server's word: the peer reads the same
// scene and assets as the client, and what a shot from the north-east yard meets first breaks.
TEST_F(DepotBotTest, TheYardWallsSegmentsBreakBlockByBlockOnTheServersWordAndTheCameraBehindThemBreaks) {
  battle::routing::MessageRoutes::Install(server_.Client());
  server_.Client().SetSession(&Session());
  AdvanceEngineTime(kStep);  // the scene's parts start: the segments build their blocks
  // The scene was built before the battle; its parts are filed as the battle files them.
  auto part = [&](const char* path) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Find(path);
    EXPECT_TRUE(object) << path;
    auto* prop = object ? object->GetComponent<render::ScenePropBase>().get() : nullptr;
    auto* key = dynamic_cast<battle::IScenePropKey*>(prop);
    if (key && !Context().GetSceneProp<battle::IScenePropKey>(key->GetPropId())) Context().AddSceneProp(key);
    return prop;
  };
  auto* middle = dynamic_cast<WallSegment*>(part("DepotRoot/YardWall/Segments/Segment_2"));
  auto* next = dynamic_cast<WallSegment*>(part("DepotRoot/YardWall/Segments/Segment_3"));
  ASSERT_NE(middle, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(middle->GetId(), 523);
  ASSERT_NE(middle->GetSet(), nullptr);
  EXPECT_EQ(middle->GetSet()->segments.size(), 6u);
  EXPECT_EQ(middle->GetIndexInSet(), 2);
  ASSERT_TRUE(middle->GetOwnerProp() && middle->GetOwnerProp()->data);
  EXPECT_EQ(middle->GetOwnerProp()->data->physicsObjectId, 780);
  EXPECT_FLOAT_EQ(middle->GetFullHealth(), 100) << "the row's piece durability";
  ASSERT_EQ(middle->GetColliders().size(), 1u) << "the fracture prefab's block";
  ASSERT_EQ(next->GetColliders().size(), 1u);
  auto* camera = dynamic_cast<DestructibleProp*>(part("DepotRoot/Props/YardCamera"));
  ASSERT_NE(camera, nullptr);
  std::string error;
  peers::MapWalls walls = peers::MapWalls::FromSceneFile((kData / "bundles" / "maps" / "Maps" / "depot" / "depot.scene").string(),
                                                         error, (kData / "Resources").string());
  ASSERT_TRUE(error.empty()) << error;
  peers::LevelHits hits;
  WallSegment::ResetTally();
  bot::Bot idle(PlanOf(R"({ "do": "wait", "seconds": 20 })"), 7);
  const Vector3 from(6.4f, 1.53f, 8.3f);
  // The client's own ray and the server's answer to the same shot.
  auto shoot = [&](Vector3 at) -> const engine::Collider* {
    const Vector3 direction = (at - from).normalized();
    const engine::Collider* met = nullptr;
    battle::ShotRay::Cast(from, direction, 80, 1,
                          [&](const engine::RaycastHit& hit, battle::IBattleObject*, int, bool) { met = hit.collider.get(); },
                          {}, true);
    for (const auto& m : hits.Shot(walls, 1, peers::Point3{from.x, from.y, from.z}, {direction.x, direction.y, direction.z}, 80))
      EXPECT_TRUE(server_.Deliver(*m));
    Play(idle, 6);
    return met;
  };
  const Vector3 firstBlock(5.0f, 1.2f, 19.0f), secondBlock(6.0f, 1.2f, 19.0f);
  EXPECT_EQ(shoot(firstBlock), middle->GetColliders()[0].get()) << "client and server see the same block";
  EXPECT_FALSE(middle->GetColliders()[0]->enabled());
  EXPECT_TRUE(next->GetColliders()[0]->enabled());
  EXPECT_EQ(WallSegment::GetTally().hits, 1);
  EXPECT_EQ(WallSegment::GetTally().segmentsBroken, 1);
  EXPECT_FALSE(camera->IsDestroyed());

  const engine::Collider* behind = shoot(firstBlock);
  ASSERT_NE(behind, nullptr);
  EXPECT_EQ(behind->gameObject().get(), camera->gameObject().get()) << "through the gap onto the camera";
  EXPECT_TRUE(camera->IsDestroyed());

  EXPECT_EQ(shoot(secondBlock), next->GetColliders()[0].get());
  EXPECT_EQ(WallSegment::GetTally().blocksBroken, 2);
  EXPECT_EQ(WallSegment::GetTally().segmentsBroken, 2) << "segment by segment";
  auto* side = dynamic_cast<WallSegment*>(part("DepotRoot/YardWall/Segments/Segment_1"));
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(side->GetColliders()[0]->enabled()) << "its neighbours untouched";
}

// The level's sources on the agent: the anchors it senses and the window entry's object.
class DepotAnchorTest : public DepotBotTest {
 protected:
  /// Out in the yard south-east of the warehouse, facing north.
  DepotAnchorTest() { spawnAt_ = {15.0f, 0.05f, -15.0f}; }
};

TEST_F(DepotAnchorTest, ASensedAnchorFacedFromItsLowerSideIsTheAnchorInReachAndTheInteractButtonGetsOnIt) {
  engine::Ref<engine::GameObject> sensor = engine::GameObject::Create("Sensor");
  sensor->transform()->SetParent(agent_->transform(), false);
  engine::Ref<battle::TriggerSensorHost> host = sensor->AddComponent<battle::TriggerSensorHost>();
  agent_->SetUpSensor();
  // A ledge a step north of the character, facing north: its lower box about the body, its upper one on top.
  const Vector3 feet = Position();
  engine::Ref<engine::GameObject> ledge = engine::GameObject::Create("Ledge");
  roots_.push_back(ledge);
  ledge->transform()->SetPosition(feet + Vector3(0, 0, 0.8f));
  engine::Ref<engine::BoxCollider> lower = ledge->AddComponent<engine::BoxCollider>();
  lower->SetCenter({0, 1, -0.8f});
  lower->SetSize({1, 2, 1});
  engine::Ref<engine::BoxCollider> upper = ledge->AddComponent<engine::BoxCollider>();
  upper->SetCenter({0, 3, 0.5f});
  upper->SetSize({1, 1, 1});
  engine::Ref<TraversalAnchor> anchor = ledge->AddComponent<TraversalAnchor>();
  anchor->SetId(61);
  anchor->ownCollider = upper;
  anchor->Setup();
  const auto savedTraversal = Settings().TraversalGroup;
  Settings().TraversalGroup.Values[8] = 50;  // the largest entry angle, as the sample settings have it
  character::IAnchorSource* anchors = agent_->GetMovementWorld().anchors;
  ASSERT_NE(anchors, nullptr);
  const void* collider = nullptr;
  EXPECT_EQ(anchors->FindAnchor(*agent_, collider), nullptr) << "nothing sensed yet";

  host->OnTriggerEnter(*lower);
  ASSERT_EQ(anchors->FindAnchor(*agent_, collider), static_cast<const character::ITraversalAnchor*>(anchor.get()));
  EXPECT_EQ(collider, lower.get()) << "the side the body is in";
  bot::Bot away(PlanOf(R"({ "do": "aim", "at": [15, 1.5, -40], "tolerance": 2, "seconds": 1 })"), 7);
  Play(away, 60);
  EXPECT_EQ(anchors->FindAnchor(*agent_, collider), nullptr) << "facing away from the anchor";
  bot::Bot back(PlanOf(R"({ "do": "aim", "at": [15, 1.5, 10], "tolerance": 2, "seconds": 1 })"), 7);
  Play(back, 60);
  ASSERT_NE(anchors->FindAnchor(*agent_, collider), nullptr) << "facing it again";
  EXPECT_FALSE(agent_->IsAnchorEndBlocked(*anchor, collider)) << "room to stand at the base";
  EXPECT_FALSE(agent_->IsHeldItemBusy());
  battle::InputState::GetInstance().InteractRequest = true;
  agent_->CheckAnchorUse();
  EXPECT_EQ(agent_->GetCharacterRef()->GetTraversalAnchor(), static_cast<const character::ITraversalAnchor*>(anchor.get()));
  host->OnTriggerExit(*lower);
  EXPECT_EQ(anchors->FindAnchor(*agent_, collider), nullptr) << "left";
  Settings().TraversalGroup = savedTraversal;
}

// The agent made from the game's prefab, north of the loading dock: its own sensor finds the dock's anchor.
class DepotDockTest : public DepotBotTest {
 protected:
  DepotDockTest() {
    realAgentPrefab_ = true;
    spawnAt_ = {10.0f, 0.05f, 8.5f};
  }
};

TEST_F(DepotDockTest, ThePrefabsSensorFindsTheDocksAnchorAndTheInteractKeyClimbsItOntoTheDock) {
  kestrel::testing::LogCapture log;
  ASSERT_NE(agent_->gameObject()->GetComponent<battle::TriggerSensorHost>(), nullptr);
  bot::Bot wait(PlanOf(R"({ "do": "wait", "seconds": 0.3 })"), 7);
  Play(wait, 30);
  EXPECT_TRUE(agent_->GetNearbyObjectsA().empty()) << "out of the anchor's boxes";

  battle::LevelActivity::Reset();
  bot::Bot bot(PlanOf(R"({ "do": "walk", "to": [10, 6.8], "radius": 0.25, "seconds": 2.5 },
                         { "do": "aim", "at": [10, 1.2, -10], "tolerance": 2, "seconds": 0.6 },
                         { "do": "climb", "hold": 0.2, "seconds": 0.8 },
                         { "do": "walk", "move": [0, 1], "seconds": 1.5 },
                         { "do": "wait", "seconds": 0.5 })"),
               7);
  bool sensed = false;
  for (int i = 0; i < 30 * 8 && !bot.Finished(); ++i) {
    Play(bot, 1);
    for (const auto& e : agent_->GetNearbyObjectsA())
      sensed = sensed || dynamic_cast<TraversalAnchor*>(e.component.get()) != nullptr;
  }
  EXPECT_TRUE(bot.Finished());
  EXPECT_TRUE(sensed) << "the probe points entered the anchor's lower box";
  EXPECT_EQ(battle::LevelActivity::Current().anchorClimbs, 1);
  EXPECT_EQ(Received(net::BattleMessage115::MessageId, 1), 1) << "got on the anchor";
  EXPECT_EQ(Received(net::BattleMessage117::MessageId, 1), 1) << "got off it";
  EXPECT_NEAR(Position().y, 0.6f, 0.15f) << "standing on the dock";
  EXPECT_LT(Position().z, 6.0f) << "over the dock's north edge";
  EXPECT_EQ(log.Count(engine::LogType::Error, "traversal anchor"), 0u)
      << "the sensor hears only the anchors' layer: " << log.Dump();
  // On top the body is in the anchor's upper box; a host that goes is forgotten by the volumes it was in.
  engine::Ref<battle::TriggerSensorHost> host = agent_->gameObject()->GetComponent<battle::TriggerSensorHost>();
  const auto volumes = engine::GameObject::Find("DepotRoot/Cover/LoadingDock/DockAnchor")
                           ->GetComponents<battle::BoundsVolume>();
  ASSERT_EQ(volumes.size(), 2u);
  battle::IVolumeMember* member = host.get();
  EXPECT_TRUE(volumes[0]->IsInside(member) || volumes[1]->IsInside(member));
  engine::Object::DestroyImmediate(host.get());
  EXPECT_FALSE(volumes[0]->IsInside(member) || volumes[1]->IsInside(member));
  // Off the anchor the character walks on: down the dock's far side onto the yard.
  bot::Bot on(PlanOf(R"({ "do": "walk", "to": [10.5, 1.5], "radius": 0.3, "seconds": 4 })"), 7);
  Play(on, 30 * 5);
  EXPECT_NEAR(Position().z, 1.5f, 0.4f);
  EXPECT_NEAR(Position().y, 0.0f, 0.15f);
  EXPECT_EQ(agent_->GetMotionState(), 1) << "landed and standing after the drop";
}

TEST_F(DepotBotTest, TheWindowEntrysObjectStrikesAtItsPoseAndTellsTheServerAndAnotherIdMakesNothing) {
  character::ISceneObjectSpawner* spawner = agent_->GetMovementWorld().spawner;
  ASSERT_NE(spawner, nullptr);
  const int before = Received(net::BattleMessage37::MessageId);
  {
    kestrel::testing::LogCapture log;
    spawner->SpawnAtPose(4711, Position(), engine::Quaternion::identity());
    EXPECT_EQ(log.Count(engine::LogType::Error, "config id 4711"), 1u);
  }
  {
    kestrel::testing::LogCapture log;
    spawner->SpawnAtPose(Settings().CharacterCore.Movement.WindowEntryObjectId, Position() + Vector3(0, 1, 0),
                         engine::Quaternion::identity());
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
  }
  bot::Bot wait(PlanOf(R"({ "do": "wait", "seconds": 0.2 })"), 7);
  Play(wait, 10);
  EXPECT_EQ(Received(net::BattleMessage37::MessageId, before + 1), before + 1);
}

// Before a barricade slot's opening, facing in: a doorway on the floor, a window above its sill.
struct BoardCase {
  const char* name;
  Vector3 spawn;
  const char* slot;
  int32_t id;
  Vector3 aimAt;
  Vector3 inward;  ///< the horizontal way in
};

class DepotBoardTest : public DepotBotTest, public ::testing::WithParamInterface<BoardCase> {
 protected:
  DepotBoardTest() { spawnAt_ = GetParam().spawn; }
};

TEST_P(DepotBoardTest, ABoardWornDownInTheOpeningIsVaultedAndAnEmptyOpeningIsNoObstacle) {
  const BoardCase& c = GetParam();
  const std::string aim = "{ \"do\": \"aim\", \"at\": [" + std::to_string(c.aimAt.x) + ", " +
                          std::to_string(c.aimAt.y) + ", " + std::to_string(c.aimAt.z) +
                          "], \"tolerance\": 2, \"seconds\": 1 }";
  bot::Bot face(PlanOf(aim + R"(, { "do": "wait", "seconds": 0.2 })"), 7);
  Play(face, 60);
  character::IObstacle* obstacle = nullptr;
  character::ObstacleInfo info;
  EXPECT_FALSE(sources_->FindObstacle(*agent_, obstacle, info)) << "no board: nothing to vault";
  engine::Ref<BarricadeSlot> slot = engine::GameObject::Find(c.slot)->GetComponent<BarricadeSlot>();
  ASSERT_TRUE(slot);
  // The battle files the level's props as the scene starts in it; this scene was made before the battle.
  if (!Context().GetSceneProp<BarricadeSlot>(c.id)) Context().AddSceneProp(slot.get());
  {
    kestrel::testing::LogCapture quiet;  // the install cue wants the battle's effect pools
    slot->SetState(1);
  }
  engine::Physics::SyncTransforms();
  const Vector3 start = Position();
  ASSERT_TRUE(sources_->FindObstacle(*agent_, obstacle, info)) << "a board up and worn to the threshold";
  EXPECT_NE(obstacle, nullptr);
  EXPECT_FALSE(info.climb);
  EXPECT_LT(Vector3::Dot(info.point0 - start, c.inward), Vector3::Dot(info.point1 - start, c.inward))
      << "in on the near face, out on the far one";
  const float landingDepth = Vector3::Dot(info.point2 - slot->transform()->position(), c.inward);
  EXPECT_GT(landingDepth, 0.0f) << "the landing lies inside";
  battle::LevelActivity::Reset();
  bot::Bot bot(PlanOf(R"({ "do": "jump", "seconds": 0.5 }, { "do": "wait", "seconds": 1.5 })"), 7);
  Play(bot, 30 * 3);
  EXPECT_EQ(battle::LevelActivity::Current().vaults, 1);
  EXPECT_NEAR(Position().x, info.point2.x, 0.3f);
  EXPECT_NEAR(Position().z, info.point2.z, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(
    Depot, DepotBoardTest,
    ::testing::Values(BoardCase{"SouthDoor", {0.0f, 0.05f, -7.0f}, "DepotRoot/Barricades/Barricade_SouthDoor", 301,
                                {0.0f, 1.5f, 0.0f}, {0, 0, 1}},
                      BoardCase{"WestWindow", {-9.0f, 0.05f, 3.0f}, "DepotRoot/Barricades/Barricade_WestWindow", 303,
                                {0.0f, 1.5f, 3.0f}, {1, 0, 0}}),
    [](const ::testing::TestParamInfo<BoardCase>& info) { return std::string(info.param.name); });


// The agent made from the game's prefab, outside the south door: the door's board trigger is heard as the second kind.
class DepotDoorSensorTest : public DepotBotTest {
 protected:
  DepotDoorSensorTest() {
    realAgentPrefab_ = true;
    spawnAt_ = {0.0f, 0.05f, -9.0f};
  }
};

TEST_F(DepotDoorSensorTest, ThePrefabsSensorHearsTheDoorsBoardTriggerAsTheSecondKindAndLeavesItAgain) {
  kestrel::testing::LogCapture log;
  engine::Ref<battle::TriggerSensorHost> host = agent_->gameObject()->GetComponent<battle::TriggerSensorHost>();
  ASSERT_TRUE(host);
  std::vector<std::string> entered, left;
  const int in = host->EnteredB.Add([&](engine::Collider& c) { entered.push_back(c.gameObject()->name()); });
  const int out = host->LeftB.Add([&](engine::Collider& c) { left.push_back(c.gameObject()->name()); });
  bot::Bot walk(PlanOf(R"({ "do": "walk", "to": [0, -6.2], "radius": 0.25, "seconds": 3 },
                          { "do": "wait", "seconds": 0.2 })"),
                7);
  Play(walk, 30 * 4);
  EXPECT_EQ(entered, std::vector<std::string>{BarricadeSlot::kTriggerName}) << "in the doorway";
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(agent_->GetNearbyObjectsA().empty()) << "a board trigger is no anchor";
  bot::Bot back(PlanOf(R"({ "do": "walk", "to": [0, -10], "radius": 0.3, "seconds": 3 })"), 7);
  Play(back, 30 * 4);
  EXPECT_EQ(left, std::vector<std::string>{BarricadeSlot::kTriggerName}) << "back out of the doorway";
  host->EnteredB.Remove(in);
  host->LeftB.Remove(out);
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}


// The stance keys with the sample settings' stance room tests, in the warehouse: the map's floor leaves
// room to crouch, lie down and stand again, and a low slab of the level's prop layer over the character
// keeps it crouched.
class DepotStanceTest : public DepotBotTest {
 protected:
  void SetUp() override {
    savedMovement_ = Settings().CharacterCore.Movement;
    settings::BattleSettings::Register();
    auto asset = engine::SerializedAsset::ReadFile(kData / "Resources" / "settings" / "BattleSettings.asset");
    ASSERT_NE(asset, nullptr);
    std::unique_ptr<engine::ScriptableObject> sample = asset->CreateSettings();
    auto* battle = dynamic_cast<settings::BattleSettings*>(sample.get());
    ASSERT_NE(battle, nullptr);
    Settings().CharacterCore.Movement = battle->CharacterCore.Movement;
    DepotBotTest::SetUp();
  }
  void TearDown() override {
    if (slab_) engine::Object::DestroyImmediate(slab_);
    DepotBotTest::TearDown();
    Settings().CharacterCore.Movement = savedMovement_;
  }
  void LowCeiling() {
    slab_ = engine::GameObject::Create("LowSlab");
    slab_->SetLayer(GameLayers::kProp);
    slab_->transform()->SetPosition(Position() + Vector3{0, 1.55f, 0});
    slab_->transform()->SetLocalScale({3, 0.2f, 3});
    slab_->AddComponent<engine::BoxCollider>();
    engine::Physics::SyncTransforms();
  }
  int32_t Motion() const { return agent_->GetMotionState(); }
  settings::BattleSettings::MovementGroup savedMovement_;
  engine::Ref<engine::GameObject> slab_;
};

TEST_F(DepotStanceTest, TheMapsFloorLeavesRoomForEveryStanceAndALowSlabKeepsTheCharacterCrouched) {
  bot::Bot bot(PlanOf(R"({"do": "crouch", "seconds": 0.5}, {"do": "prone", "seconds": 1.2},
                         {"do": "prone", "seconds": 1.2}, {"do": "stand", "seconds": 1.2},
                         {"do": "stand", "seconds": 1.2})"),
               1);
  Play(bot, 30 * 6);
  EXPECT_TRUE(bot.Finished());
  EXPECT_TRUE(Motion() == 1 || Motion() == 2) << "stood up from prone, motion " << Motion();
  EXPECT_EQ(bot.Stats().wentProne, 1) << "a second prone step keeps it lying";
  EXPECT_EQ(bot.Stats().stoodUp, 1) << "a second stand step keeps it standing";
  EXPECT_EQ(agent_->GetLastTip(), 0) << "no stance was refused on the open floor";

  bot::Bot crouch(PlanOf(R"({"do": "crouch", "seconds": 0.5})"), 1);
  Play(crouch, 30);
  ASSERT_TRUE(character::motion::IsCrouchGroup(Motion())) << Motion();
  LowCeiling();
  bot::Bot stand(PlanOf(R"({"do": "stand", "seconds": 0.5})"), 1);
  Play(stand, 30);
  EXPECT_TRUE(character::motion::IsCrouchGroup(Motion())) << "no room to stand under the slab, motion " << Motion();
  EXPECT_EQ(agent_->GetLastTip(), Settings().HintTextIds.StandNotHere);
}

}  // namespace
}  // namespace kestrel::world

namespace kestrel::world {
namespace {

// A stand refused under a low slab is pressed again while the step lasts: once the slab is gone the next
// press stands the character up, and the step ends there, well before its time.
TEST_F(DepotStanceTest, ARefusedStandIsPressedAgainAndEndsOnceTheCharacterStands) {
  bot::Bot crouch(PlanOf(R"({"do": "crouch", "seconds": 0.5})"), 1);
  Play(crouch, 30);
  ASSERT_TRUE(character::motion::IsCrouchGroup(Motion())) << Motion();
  LowCeiling();
  bot::Bot stand(PlanOf(R"({"do": "stand", "seconds": 3}, {"do": "wait", "seconds": 3})"), 1);
  Play(stand, 20);
  EXPECT_EQ(stand.StepIndex(), 0u) << "still trying to stand";
  EXPECT_GE(stand.Stats().retries, 1) << "pressed again after the refusal";
  EXPECT_TRUE(character::motion::IsCrouchGroup(Motion())) << Motion();
  engine::Object::DestroyImmediate(slab_);
  slab_ = nullptr;
  engine::Physics::SyncTransforms();
  for (int i = 0; i < 45 && stand.StepIndex() == 0; ++i) Play(stand, 1);
  EXPECT_EQ(stand.StepIndex(), 1u) << "done once standing, before the step's 3 s";
  EXPECT_TRUE(character::motion::IsStandingGroup(Motion())) << Motion();
}

}  // namespace
}  // namespace kestrel::world

namespace kestrel::world {
namespace {

// The stance keys pressed on the run take the sprint into a crouch or down to lying (the sprint key let go
// with the press, or it would stand the character up again), and from lying a crouch key crouches it, from
// a crouch the prone key lays it down, each through its timed change.
TEST_F(DepotStanceTest, StanceKeysPressedOnTheRunLeaveTheSprintAndLyingAndCrouchingChangeIntoEachOther) {
  bot::Bot bot(PlanOf(R"({"do": "crouch", "mode": "sprint", "seconds": 2}, {"do": "prone", "seconds": 1.5},
                         {"do": "crouch", "seconds": 1.5}, {"do": "stand", "seconds": 1},
                         {"do": "prone", "mode": "sprint", "seconds": 2}, {"do": "wait", "seconds": 1})"),
               1);
  std::vector<int32_t> motions;
  for (int frame = 0; frame < 30 * 10 && !bot.Finished(); ++frame) {
    Play(bot, 1);
    if (motions.empty() || motions.back() != Motion()) motions.push_back(Motion());
  }
  std::string seen;
  for (int32_t m : motions) seen += std::to_string(m) + " ";
  EXPECT_TRUE(bot.Finished()) << seen;
  const bot::BotStats& s = bot.Stats();
  EXPECT_EQ(s.crouchedFromSprint, 1) << seen;
  EXPECT_EQ(s.proneFromSprint, 1) << seen;
  EXPECT_EQ(s.crouchedFromProne, 1) << seen;
  EXPECT_EQ(s.proneFromCrouch, 1) << seen;
  EXPECT_TRUE(character::motion::IsProneGroup(Motion())) << "still lying after the sprint's prone: " << seen;
  const auto follows = [&](std::vector<int32_t> way) {
    return std::search(motions.begin(), motions.end(), way.begin(), way.end()) != motions.end();
  };
  EXPECT_TRUE(follows({2, 3})) << "sprint straight into the crouch: " << seen;
  EXPECT_TRUE(follows({3, 24}) || follows({3, 34})) << "crouch to lying: " << seen;
  EXPECT_TRUE(follows({22, 3}) || follows({32, 3})) << "lying up to the crouch: " << seen;
  EXPECT_TRUE(follows({2, 25}) || follows({2, 33})) << "sprint down to lying: " << seen;
  EXPECT_EQ(agent_->GetLastTip(), 0) << "nothing refused on the open floor";
}

}  // namespace
}  // namespace kestrel::world

namespace kestrel::world {
namespace {

// Sprinting at the ground window, the jump pressed once the window is offered takes the character through
// it from the sprint, as from a stand.
TEST_F(DepotWindowTest, AJumpPressedOnTheRunAtTheWindowVaultsThroughItFromTheSprint) {
  battle::LevelActivity::Reset();
  bot::Bot bot(PlanOf(R"({ "do": "aim", "at": [0, 1.5, 0], "tolerance": 2, "seconds": 1 },
                         { "do": "jump", "mode": "sprint", "seconds": 3 },
                         { "do": "wait", "seconds": 1 })"),
               7);
  std::vector<int32_t> motions;
  for (int frame = 0; frame < 30 * 6 && !bot.Finished(); ++frame) {
    Play(bot, 1);
    if (motions.empty() || motions.back() != agent_->GetMotionState()) motions.push_back(agent_->GetMotionState());
  }
  std::string seen;
  for (int32_t m : motions) seen += std::to_string(m) + " ";
  EXPECT_TRUE(bot.Finished()) << seen;
  EXPECT_EQ(bot.Stats().runningJumps, 1) << seen;
  EXPECT_EQ(bot.Stats().runningVaults, 1) << seen;
  EXPECT_EQ(battle::LevelActivity::Current().vaults, 1) << seen;
  const auto sprint = std::find(motions.begin(), motions.end(), 2);
  ASSERT_NE(sprint, motions.end()) << "it sprinted: " << seen;
  ASSERT_NE(sprint + 1, motions.end()) << seen;
  EXPECT_NE(sprint[1], 1) << "the sprint went into the vault, not back to a stand first: " << seen;
  EXPECT_NEAR(Position().x, 7.2f, 0.3f) << "through the window";
  EXPECT_EQ(agent_->GetMotionState(), 1) << "standing again after the vault";
}

// Crouched at the window, the jump takes the character through it from the crouch.
TEST_F(DepotWindowTest, AJumpPressedCrouchedAtTheWindowVaultsThroughItFromTheCrouch) {
  battle::LevelActivity::Reset();
  bot::Bot bot(PlanOf(R"({ "do": "walk", "to": [8.9, 0], "radius": 0.2, "seconds": 4 },
                         { "do": "aim", "at": [0, 1.5, 0], "tolerance": 2, "seconds": 1 },
                         { "do": "crouch", "seconds": 0.5 },
                         { "do": "jump", "seconds": 2 })"),
               7);
  std::vector<int32_t> motions;
  for (int frame = 0; frame < 30 * 10 && !bot.Finished(); ++frame) {
    Play(bot, 1);
    if (motions.empty() || motions.back() != agent_->GetMotionState()) motions.push_back(agent_->GetMotionState());
  }
  std::string seen;
  for (int32_t m : motions) seen += std::to_string(m) + " ";
  EXPECT_TRUE(bot.Finished()) << seen;
  EXPECT_EQ(battle::LevelActivity::Current().vaults, 1) << seen;
  const auto crouch = std::find(motions.begin(), motions.end(), 3);
  ASSERT_NE(crouch, motions.end()) << seen;
  ASSERT_NE(crouch + 1, motions.end()) << seen;
  EXPECT_NE(crouch[1], 1) << "the crouch went into the vault, not up to a stand first: " << seen;
  EXPECT_NEAR(Position().x, 7.2f, 0.3f) << "through the window: " << seen;
}

}  // namespace
}  // namespace kestrel::world

namespace kestrel::world {
namespace {

// Walked off the side of the stairs a metre up, the character leaves the ground, falls and lands on the
// ground floor, standing again.
TEST_F(DepotBotTest, WalkedOffTheStairsSideTheCharacterFallsAndLandsOnTheGroundFloor) {
  bot::Bot bot(PlanOf(R"({ "do": "walk", "to": [-5.5, -5.2], "radius": 0.3, "seconds": 3 },
                         { "do": "walk", "to": [-7.1, -5.2], "radius": 0.3, "seconds": 3 },
                         { "do": "walk", "to": [-7.1, -3.6], "radius": 0.15, "seconds": 3 },
                         { "do": "walk", "to": [-5.4, -3.6], "radius": 0.2, "seconds": 3 },
                         { "do": "wait", "seconds": 1 })"),
               7);
  bool airborne = false;
  float highest = 0;
  for (int frame = 0; frame < 30 * 14 && !bot.Finished(); ++frame) {
    Play(bot, 1);
    const character::MovementState* now = agent_->GetCurrentMovementState();
    if (now && kestrel::testing::MovementStateName(now) == "Airborne") airborne = true;
    if (!airborne) highest = std::max(highest, Position().y);
  }
  EXPECT_TRUE(bot.Finished());
  EXPECT_GT(highest, 0.6f) << "up the stairs before the drop";
  EXPECT_TRUE(airborne) << "it left the ground";
  EXPECT_GE(bot.Stats().leftGround, 1);
  EXPECT_EQ(bot.Stats().landed, bot.Stats().leftGround) << "every time off the ground it came down again";
  EXPECT_NEAR(Position().y, 0.0f, 0.15f) << "on the ground floor";
  EXPECT_GT(Position().x, -6.3f) << "off the stairs' side";
  EXPECT_EQ(agent_->GetMotionState(), 1) << "standing after the landing";
}

}  // namespace
}  // namespace kestrel::world
