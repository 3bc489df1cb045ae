#pragma once
// The thrown zone charge (kind 27): once set off (its flight ended by the
// server's landing, or the time the server gave it run out) it turns active,
// opens the trigger zone of its row at its position, plays its effect and
// sound, and closes the zone again when removed; all through the timeline so
// replays redo it. Its view hides one part while the charge is active. While
// the thrower's own charge flies, its pose goes to the server (179). Main
// thread only.

#include <cstdint>

#include "battle/context/ZoneObjects.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::world {

/// A view that follows its model's int state.
class IStateView {
 public:
  virtual ~IStateView() = default;
  virtual void OnModelState(int32_t state) = 0;
};

struct ZoneChargeTag {
  uint8_t Value = 0;
};

class ZoneChargeModel final : public ViewedSceneObject, public IIntState {
 public:
  ZoneChargeModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId);
  int32_t GetState() const { return state_; }
  /// A changed state reaches the view once; a view of another kind raises std::bad_cast.
  void SetState(int32_t state);
  void SetStateRaw(int32_t state) { state_ = state; }
  int32_t GetIntState() const override { return state_; }
  void SetIntState(int32_t value) override { SetState(value); }

 private:
  int32_t state_ = 0;
};

class ZoneChargeView final : public SmoothedObjectView, public IStateView {
 public:
  engine::Ref<engine::GameObject> activePart;
  void Bind(battle::ISceneObject* model) override;
  void OnModelState(int32_t state) override;
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;
};

/// Kind 27.
class ZoneChargeWrapper final : public ThrowableObjectWrapper, public battle::ITimedObject {
 public:
  static constexpr int kActiveSound = 125;
  ZoneChargeWrapper(ecs::PackedId id, int32_t configId, int32_t team);
  ZoneChargeModel* GetChargeModel() const { return dynamic_cast<ZoneChargeModel*>(GetViewedModel()); }
  /// The charge's pose request: position, Euler angles and velocity.
  void SendMoved(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c);
  /// Another player's charge launched with the time it has left: its flight goes on until the time runs
  /// out on the session clock (or the server lands it first), and only then does it go off.
  void StartTimer(float seconds) override;
  bool HasTimer() const { return timerEnd_ >= 0; }
  void UpdateFrame() override;
  void StopAndReport() override;
  /// Active now (the session's time): see ActivateAt.
  void Activate();
  /// Active from the session time: state 1, the zone, the session-timed effect of the row and the
  /// sound, each a timeline command.
  void ActivateAt(float time);
  /// The flight is over: the charge comes to rest and goes off, once.
  void Finish() override;
  void OnRemoved() override;
  /// Charges of this run set off (the run's summary reports it).
  static int GetActivations();
  /// Launches with time left whose timer this run started, and of them those whose time ran out
  /// before the server landed them.
  struct Timers {
    int started = 0;
    int ranOut = 0;
  };
  static const Timers& GetTimers();
  /// The row's zone (its first preload buff's zone shape); 0 without one.
  int32_t GetZoneId() const;

 protected:
  void SendPose(engine::Vector3 position, engine::Vector3 euler, engine::Vector3 velocity) override {
    SendMoved(position, euler, velocity);
  }

 private:
  float timerEnd_ = -1;  ///< session time the launch's remaining time runs out; below 0 none
};

}  // namespace kestrel::world
