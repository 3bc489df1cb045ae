#pragma once
// The battle bodies the session's body list drives: once per frame
// (Update), late in the frame (SyncPose) and when the body leaves the battle
// (Destroy). MotionBody adds a pose and the owner whose per-frame notice it
// gives; ReactiveBody a reaction index and time. Main thread only.

#include <cstdint>

#include "battle/session/Focus.h"
#include "battle/util/CharacterRegistry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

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

/// A body that reacts to hits: which reaction (1-based, 0 none) and since when.
class ReactiveBody : public MotionBody {
 public:
  void Update() override { MotionBody::Update(); }
  int32_t GetReactionIndex() const { return reactionIndex_; }
  void SetReactionIndex(int32_t index) { reactionIndex_ = index; }
  float GetReactionTime() const { return reactionTime_; }
  void SetReactionTime(float time) { reactionTime_ = time; }

 private:
  int32_t reactionIndex_ = 0;
  float reactionTime_ = 0;
};

}  // namespace kestrel::character
