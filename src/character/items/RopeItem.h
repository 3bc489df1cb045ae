#pragma once
// The rope item: the launch objects it throws, one per launch slot (ids of
// kind 15, made on first ask), and the five times of its tool config. The
// local rope controller and another player's rope module both reach it
// through IRopeItem. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "character/core/Equipment.h"
#include "character/core/RemoteRopeModule.h"

namespace kestrel::character {

/// One launched rope end: what the rope commands last set on it.
class RopeLaunchObject final : public ISpawnData, public IRopeLaunchObject {
 public:
  RopeLaunchObject(ecs::PackedId id, int32_t physicsRowId) : id_(id), physicsRowId_(physicsRowId) {}
  ecs::PackedId GetId() const override { return id_; }
  int32_t GetPhysicsObjectRowId() const override { return physicsRowId_; }

  engine::Vector3 Get(battle::prop::SetPosition) const override { return position_; }
  void Set(battle::prop::SetPosition, const engine::Vector3& v) override { position_ = v; }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation_; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& v) override { rotation_ = v; }
  bool Get(battle::prop::SetItemStateByte) const override { return inFront_; }
  void Set(battle::prop::SetItemStateByte, const bool& v) override { inFront_ = v; }
  void* Get(battle::prop::SetItemStateRef) const override { return target_; }
  void Set(battle::prop::SetItemStateRef, void* const& v) override { target_ = v; }
  uint32_t Get(battle::prop::SetStage) const override { return stage_; }
  void Set(battle::prop::SetStage, const uint32_t& v) override { stage_ = v; }
  bool Get(battle::prop::SetActive) const override { return active_; }
  void Set(battle::prop::SetActive, const bool& v) override { active_ = v; }
  battle::FloatPair Get(battle::prop::SetItemStatePair) const override { return window_; }
  void Set(battle::prop::SetItemStatePair, const battle::FloatPair& v) override { window_ = v; }
  int32_t Get(battle::prop::SetItemStateInt) const override { return mode_; }
  void Set(battle::prop::SetItemStateInt, const int32_t& v) override { mode_ = v; }

 private:
  ecs::PackedId id_;
  int32_t physicsRowId_;
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  bool inFront_ = false;
  bool active_ = false;
  void* target_ = nullptr;
  uint32_t stage_ = 1;  // ready until a placement attaches it
  battle::FloatPair window_;
  int32_t mode_ = 0;
};

class RopeItem final : public Equipment, public IRopeItem {
 public:
  static constexpr uint32_t kLaunchKind = 15;

  using Equipment::Equipment;
  /// Made on first ask; an index outside 0 to 255 is logged and gives none.
  IRopeLaunchObject* GetLaunchObject(int32_t index) override { return Launch(index); }
  int32_t GetLaunchObjectCount() const override { return static_cast<int32_t>(launches_.size()); }
  /// The deploy duration, then the tool config's four times; the config's defaults without one.
  Times GetRopeTimes() const override;
  ISpawnData* GetSpawnData(int32_t index) override { return Launch(index); }

 private:
  RopeLaunchObject* Launch(int32_t index);
  std::vector<std::unique_ptr<RopeLaunchObject>> launches_;
};

}  // namespace kestrel::character
