#pragma once
// What the operating items ask of the scene objects they work on: an
// operable opening worked from one of its two sides (a board fixed across
// it, or its board broken by the linked item), and an interact target of the
// map held on from where the character looks. The world's objects implement
// these; the item controllers only call them. Main thread only.

#include <cstdint>

#include "battle/commands/Properties.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

/// An operable opening. A side is true for the front. Its stage is a second
/// interface of the object, read and set through the command flow.
class OperableTarget {
 public:
  /// Why can-operate refused: 1 show the out-of-reach hint, 2 say nothing.
  static constexpr int32_t kRefuseWithHint = 1;
  static constexpr int32_t kRefuseSilently = 2;

  virtual ~OperableTarget() = default;
  virtual int64_t GetTargetId() const = 0;
  /// 0 to 3: the action, duration, mark and effect of the board.
  virtual int32_t GetTargetKind() const = 0;
  virtual bool IsBusy() const = 0;
  virtual bool CanOperate(bool side, engine::Vector3 position, engine::Vector3 eye, engine::Vector3 aim,
                          int32_t& code) const = 0;
  virtual bool CanOperateLinked(bool side, engine::Vector3 position, engine::Vector3 eye, engine::Vector3 aim,
                                int32_t& code) const = 0;
  virtual engine::Quaternion GetOperateRotation(bool side) const = 0;
  virtual engine::Vector3 GetOperatePosition(bool side) const = 0;
  virtual void OnStarted(bool side) = 0;
  virtual void OnCancelled() = 0;
  virtual void OnLinkedStarted() = 0;
  virtual void OnLinkedCancelled() = 0;
  virtual void OnLinkedCompleted() = 0;
  virtual engine::Vector3 GetEffectPosition(bool side) const = 0;
  virtual bool GetSide(engine::Vector3 eye) const = 0;
  virtual engine::Vector3 GetLookPoint(engine::Vector3 eye) const = 0;
  /// The stage interface (none: the stage reads 0 and is not set).
  virtual battle::IProperty<battle::prop::SetStage>* GetStageTarget() = 0;
  /// The small record a finished break leaves on the target (none: not recorded).
  virtual battle::IProperty<battle::prop::SetRecord>* GetRecordTarget() { return nullptr; }
  int32_t GetStageValue() {
    battle::IProperty<battle::prop::SetStage>* stage = GetStageTarget();
    return stage ? static_cast<int32_t>(stage->Get(battle::prop::SetStage{})) : 0;
  }
};

/// The rotation of an effect played at an opening: turned half round from the operate rotation.
inline engine::Quaternion OperateEffectRotation(const engine::Quaternion& operate) {
  return engine::Quaternion::Euler(0, 180, 0) * operate;
}

/// A map object the wall item is held on: kinds 0 to 2.
class InteractTarget {
 public:
  virtual ~InteractTarget() = default;
  virtual int64_t GetTargetId() const = 0;
  virtual bool IsInReach(engine::Vector3 position, engine::Vector3 eye, engine::Vector3 aim) const = 0;
  virtual engine::Quaternion GetOperateRotation(const engine::Quaternion& aim) const = 0;
  virtual engine::Vector3 GetOperatePosition(const engine::Quaternion& aim) const = 0;
  virtual int32_t GetTargetKind() const = 0;
};

}  // namespace kestrel::character
