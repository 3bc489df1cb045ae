#pragma once
// A remote scout drone that keeps what its controller submits, and a live
// battle for the controller to submit into (tests, benchmark, fuzz target).

#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "world/objects/SceneItemRemoteController.h"

namespace kestrel::world::testing {

struct PoseCar final : IScoutDronePose {
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  engine::Quaternion aim = engine::Quaternion::identity();
  int positions = 0, rotations = 0, aims = 0;
  engine::Vector3 GetPosition() const override { return position; }
  engine::Quaternion GetRotation() const override { return rotation; }
  engine::Quaternion GetAimRotation() const override { return aim; }
  engine::Vector3 Get(battle::prop::SetPosition) const override { return position; }
  void Set(battle::prop::SetPosition, const engine::Vector3& v) override { position = v, ++positions; }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& q) override { rotation = q, ++rotations; }
  engine::Quaternion Get(battle::prop::SetAimRotation) const override { return aim; }
  void Set(battle::prop::SetAimRotation, const engine::Quaternion& q) override { aim = q, ++aims; }
};

/// A context, a live session and the battle manager, torn down in reverse.
struct LiveCarBattle {
  LiveCarBattle() {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    Session().SetState(battle::BattleSession::kLive);
  }
  ~LiveCarBattle() {
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
  }
  LiveCarBattle(const LiveCarBattle&) = delete;
  LiveCarBattle& operator=(const LiveCarBattle&) = delete;
  static battle::BattleSession& Session() { return *battle::ActiveBattle::GetSession(); }
};

}  // namespace kestrel::world::testing
