/*
 * Records what a drone controller writes and sets up the global battle state around it. The car is
 * a plain store: each pose property has one field that both its plain getter and its property
 * getter read, so a submitted value can be read back at once, while counters tell how often each
 * setter ran. The battle is a scope object that works through process-wide holders, so it has to
 * be alive before a controller submits and until it has stopped. The two share no state.
 */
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
  // The count goes up on a repeated value too, so it tells submissions, not changes: setting the
  // same position twice leaves position as it was and positions at 2.
  void Set(battle::prop::SetPosition, const engine::Vector3& v) override { position = v, ++positions; }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& q) override { rotation = q, ++rotations; }
  engine::Quaternion Get(battle::prop::SetAimRotation) const override { return aim; }
  void Set(battle::prop::SetAimRotation, const engine::Quaternion& q) override { aim = q, ++aims; }
  // A bare car: usable, nothing attached, looked at from outside.
  ecs::PackedId GetId() const override { return {}; }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
  bool IsDisabled() const override { return false; }
  // Null here, as for the gauge, the cues and the active controller, so code run against this car
  // gets no tool data from it.
  const settings::ScoutDroneSettings* GetToolSettings() const override { return nullptr; }
  int GetTeamId() const override { return 0; }
  float GetMaxSpeed() const override { return 0; }
  character::DeviceMagazine* GetGauge() const override { return nullptr; }
  engine::Vector3 GetShotOrigin() const override { return position; }
  engine::Vector3 GetMuzzlePosition() const override { return position; }
  engine::Vector2 GetRecoil() const override { return {}; }
  void SetRecoil(engine::Vector2) override {}
  engine::Quaternion GetBaseAimRotation() const override { return aim; }
  void OnBump() override {}
  character::IDeviceCues* GetCues() const override { return nullptr; }
  int GetOwnerSlot() const override { return 0; }
  bool IsOutsideView() const override { return true; }
  bool GetChildFlag() const override { return false; }
  float GetSpawnTime() const override { return 0; }
  character::DeviceController* GetActiveController() const override { return nullptr; }
  int32_t GetSoundRowId() const override { return 0; }
  bool HasStatus(int32_t) const override { return false; }
};

/// A context, a live session and the battle manager, torn down in reverse.
struct LiveCarBattle {
  LiveCarBattle() {
    // The order matters: the session is built from the context, and the manager is then handed the
    // session.
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    Session().SetState(battle::BattleSession::kLive);
  }
  ~LiveCarBattle() {
    // The manager ends first, while the session it was given is still installed.
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
  }
  // A copy would run the teardown of the shared battle a second time.
  LiveCarBattle(const LiveCarBattle&) = delete;
  LiveCarBattle& operator=(const LiveCarBattle&) = delete;
  // Dereferences without a check, so it may be called only while a session is installed.
  static battle::BattleSession& Session() { return *battle::ActiveBattle::GetSession(); }
};

}  // namespace kestrel::world::testing
