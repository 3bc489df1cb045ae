/*
 * Drives a local agent frame by frame on a real controller and physics scene, and collects the
 * requests it sends. SetUp lays a floor, initialises the agent, then routes the network manager's
 * sender into the recorder. A test sets input, steps with Frame or Hold, and reads the outcome
 * through Sent or Current. The settings, input and sender are process-wide, so TearDown undoes
 * them before the base fixture's own teardown.
 */
#pragma once
// The local agent on a real character controller over a floor, with its
// requests recorded: the frame, the stick, blocks of scenery.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/MovementStateName.h"
#include "CharacterFixture.h"
#include "RecordingChannels.h"
#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementState.h"
#include "character/movement/MovementStates.h"
#include "character/movement/MovementWorld.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/RowOverrideCache.h"

namespace kestrel::character::testing {

class LocalAgentWorld : public AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    savedAcceleration_ = Settings().AccelerationSettings.Acceleration;
    Settings().AccelerationSettings.Acceleration = 10;
    settings::RowOverrideCache::GetInstance().RunSpeedOverride = 5.0f;
    Box({0, -0.5f, 0}, {20, 1, 20});  // the floor, its top at 0
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    controller_ = agent_->gameObject()->AddComponent<engine::CharacterController>();
    controller_->SetRadius(0.3f);
    agent_->Initialise();
    // The sender is given a raw pointer to this fixture's recorder, so TearDown must detach it
    // before the fixture is destroyed.
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
    s_ = agent_->GetMovement();
    ASSERT_NE(s_, nullptr);
    Frame();
    Frame();
    // Drops what start-up and the first two frames sent, so a test sees only its own requests;
    // now_ is about 10.04 here.
    channels_.sent.clear();
  }
  void TearDown() override {
    battle::InputState::GetInstance().ResetAll();
    engine::Input::Reset();
    agent_->GetMovementWorld().obstacles = nullptr;
    settings::RowOverrideCache::GetInstance().RunSpeedOverride.reset();
    Settings().AccelerationSettings.Acceleration = savedAcceleration_;
    net::NetworkManager::GetInstance().SetSender(nullptr);
    agent_->Release();
    for (auto& o : objects_) engine::Object::Destroy(o);
    AgentWorld::TearDown();
  }
  // Both clocks move before the tick so the agent sees the new time, and per-frame input is reset
  // only after the tick. Input must therefore be set before this call.
  void Frame(float dt = 0.02f) {
    AdvanceEngineTime(dt);
    now_ += dt;
    Session().GetClock().SetTime(now_);
    agent_->TickAgent();
    battle::InputState::GetInstance().ResetFrame();
  }
  /// One frame holding the stick.
  void Hold(engine::Vector2 stick, float dt = 0.02f) {
    battle::InputState::GetInstance().Move = stick;
    battle::InputState::GetInstance().MoveMode = 2;
    Frame(dt);
  }
  void Box(engine::Vector3 centre, engine::Vector3 size) {
    auto go = engine::GameObject::Create("Block");
    go->transform()->SetPosition(centre);
    go->transform()->SetLocalScale(size);
    go->AddComponent<engine::BoxCollider>();
    objects_.push_back(go);
    engine::Physics::SyncTransforms();
  }
  // Drains the log in sending order, so a second call with no frame between returns an empty list.
  // The recorder's melee, shots and touches lists are not cleared.
  std::vector<uint32_t> Sent() {
    std::vector<uint32_t> ids;
    for (const auto& e : channels_.sent) ids.push_back(static_cast<uint32_t>(std::get<0>(e)));
    channels_.sent.clear();
    return ids;
  }
  size_t Count(const std::vector<uint32_t>& ids, uint32_t id) const {
    return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
  }
  void ResetLook() {
    battle::InputState::GetInstance().LookDelta = {};
    c_->SetLookRotation(engine::Quaternion::identity());
    c_->SetAimOffset(engine::Quaternion::identity());
  }
  // Expects 0 to 360: 350 gives -10, while exactly 180 stays 180.
  static float Signed(float a) { return a > 180 ? a - 360 : a; }
  std::string Current() const {
    MovementState* s = agent_->GetCurrentMovementState();
    return kestrel::testing::MovementStateName(s);
  }

  RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  engine::Ref<engine::CharacterController> controller_;
  MovementStates* s_ = nullptr;
  // Must match the time SetUp passes to Live, as Frame sets the session clock from it.
  float now_ = 10;
  float savedAcceleration_ = 0;
  std::vector<engine::Ref<engine::GameObject>> objects_;

 private:
  static settings::BattleSettings& Settings() {
    return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
  }
};

}  // namespace kestrel::character::testing
