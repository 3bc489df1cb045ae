// The headless player on the sample battle map: the real local agent on the
// engine's character controller, driven by the bot's stairs plan
// (data/bots/stairs.json) through the engine input, walks to the stairs,
// climbs them to the upper floor and fires at a point outside the south wall;
// the peer hears the shots, and the weapon's shot ray from there ends on that wall.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle/ShotRay.h"
#include "battle/session/InputState.h"
#include "bot/BattleView.h"
#include "bot/Bot.h"
#include "character/CharacterFixture.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Input.h"
#include "engine/RenderComponents.h"
#include "engine/SerializedAsset.h"
#include "engine/physics/Physics.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "render/culling/RayCulledRenderer.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "world/BattleServerFixture.h"
#include "world/GameLayers.h"
#include "world/level/LevelComponents.h"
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
    Settings().LayerMasks.ShotLayers = ~(1 << 2 | 1 << GameLayers::kIndoorVolume);
    // The map's assets beside the fixture's settings.
    for (const char* folder : {"Battle/Barricades", "walls"}) {
      std::filesystem::create_directories(dir_.path() / folder);
      std::filesystem::copy(kData / "Resources" / folder, dir_.path() / folder,
                            std::filesystem::copy_options::recursive);
    }
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    render::RegisterCullingComponents();
    RegisterWallComponents();
    RegisterLevelComponents();
    GameLayers::ApplyCollisionMatrix();
    {
      kestrel::testing::LogCapture quiet;  // level props that want a running battle's services
      auto scene = engine::SerializedAsset::ReadFile(kData / "scenes" / "Maps" / "depot" / "depot.scene");
      ASSERT_NE(scene, nullptr);
      roots_ = scene->Instantiate();
      ASSERT_FALSE(roots_.empty());
    }
    engine::Physics::SyncTransforms();
    server_.Connect();
    Session().SetLocalPlayerId(1);
    // Inside the warehouse, west of the breach wall, facing north.
    Session().CreateLocalCharacter(Spawn(1, 1001, 1002, {}, {-5.5f, 0.05f, -4.5f}));
    agent_ = dynamic_cast<character::LocalCharacterAgent*>(Context().GetLocalAgent());
    ASSERT_NE(agent_, nullptr);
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
    character::LocalCharacterAgent::SetEditorKeyboardEnabled(false);
    Settings().LayerMasks = savedMasks_;
    Settings().PhysicsQuerySettings = savedQueries_;
    Settings().AccelerationSettings.Acceleration = savedAcceleration_;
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

  static constexpr float kStep = 1.0f / 30;
  settings::BattleSettings::LayerMaskGroup savedMasks_;
  settings::BattleSettings::PhysicsQueryGroup savedQueries_;
  float savedAcceleration_ = 0;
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

  int shots = 0;
  for (const auto& r : server_.Received()) shots += r.id == net::BattleMessage19::MessageId;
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

}  // namespace
}  // namespace kestrel::world
