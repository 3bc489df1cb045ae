#pragma once
// The battle bodies the session's body list drives: once per frame
// (Update), late in the frame (SyncPose) and when the body leaves the battle
// (Destroy). MotionBody adds a pose and the owner whose per-frame notice it
// gives; ReactiveBody a distance reaction level. Main thread only.

#include <cstdint>

#include "battle/context/BattleObjects.h"
#include "battle/session/Focus.h"
#include "battle/util/CharacterRegistry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class CameraShakeSettings;
}

namespace kestrel::character {

/// What a body's owner hears once per frame (agents, anchors, linked objects).
class ISessionObject : public battle::IFocusTarget {
 public:
  virtual void OnFrame() {}
};

class BattleBody : public battle::RegistryMember {
 public:
  virtual void Update() {}
  virtual void SyncPose() {}
  virtual void Destroy() {}
  // The body list's pass names.
  void Tick() final { Update(); }
  void LateTick() final { SyncPose(); }
  void Release() final { Destroy(); }
};

class MotionBody : public BattleBody {
 public:
  /// Tells the owner of the frame; nothing without one.
  void Update() override {
    if (owner_) owner_->OnFrame();
  }

  virtual engine::Vector3& GetPosition() { return position_; }
  virtual void SetPosition(const engine::Vector3& p) { position_ = p; }
  virtual engine::Quaternion& GetRotation() { return rotation_; }
  virtual void SetRotation(const engine::Quaternion& q) { rotation_ = q; }
  engine::Vector3& GetPositionRef() { return position_; }
  engine::Quaternion& GetRotationRef() { return rotation_; }

  ISessionObject* GetOwner() const { return owner_; }
  void SetOwner(ISessionObject* owner) { owner_ = owner; }
  void* GetLink() const { return link_; }
  void SetLink(void* link) { link_ = link; }

 private:
  ISessionObject* owner_ = nullptr;
  void* link_ = nullptr;
  engine::Vector3 position_{};
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

/// A body that reacts to something going off near it: a level (1 near, 2
/// middle, 3 far, 0 none) kept while that level's reaction clip of the shake
/// settings lasts. The battle manager reaches it as a shake target.
class ReactiveBody : public MotionBody, public battle::IShakeTarget {
 public:
  /// The per-frame step, then the reaction.
  void Update() override { UpdateReaction(); }

  /// Takes the level and restarts its time when the settings hold a clip for
  /// it; otherwise nothing changes. Null settings: the loaded asset.
  void SetReactionLevel(int level, const battle::CameraShakeSettings* settings = nullptr);
  /// The level by the distance from the point to the body's position, strict
  /// on both sides: a distance equal to a threshold changes nothing.
  void UpdateDistanceLevel(const engine::Vector3& point, const battle::CameraShakeSettings* settings = nullptr);
  /// The motion step, then the level's time runs on by the frame time; past
  /// its clip's length the level and time return to 0.
  void UpdateReaction(const battle::CameraShakeSettings* settings = nullptr);

  /// What the bodies' reactions did in this process, for the run's summary.
  struct Tally {
    int started = 0;   // a taken level's first step
    int finished = 0;  // ran past its clip's length
    int lastLevel = 0;
  };
  static const Tally& GetTally();

  int32_t GetReactionIndex() const { return reaction_.level; }
  void SetReactionIndex(int32_t index) { reaction_.level = index; }
  float GetReactionTime() const { return reaction_.time; }
  void SetReactionTime(float time) { reaction_.time = time; }

  // IShakeTarget
  battle::ShakeState& GetShakeState() override { return reaction_; }
  engine::Vector3 GetShakePosition() const override { return const_cast<ReactiveBody*>(this)->GetPosition(); }
  bool HasStrictDistanceLevels() const override { return true; }

 private:
  battle::ShakeState reaction_;
};

/// A motion body made for its owner.
class OwnedMotionBody : public MotionBody {
 public:
  explicit OwnedMotionBody(ISessionObject* owner) { SetOwner(owner); }
};

}  // namespace kestrel::character
