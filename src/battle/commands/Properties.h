#pragma once
// The replayable properties of battle objects. Each property has an interface
// of its own, IProperty<Tag>, which the owner (a character, an item or
// equipment controller, a scene object) implements: Get and Set take the tag
// as their first argument, so one class can implement many of them side by
// side. Before and after notifications are optional; only the facade calls
// them. The tags are listed once, in KESTREL_BATTLE_PROPERTIES; each one's
// value command is SetXCommand (battle/commands/ValueCommands.h).

#include <cstdint>

#include "battle/commands/CommandRecords.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

template <class Tag>
class IProperty {
 public:
  using Value = typename Tag::Value;
  virtual ~IProperty() = default;
  virtual Value Get(Tag) const = 0;
  virtual void Set(Tag, const Value& value) = 0;
  /// Before a facade change, with the new value (held item id, stage).
  virtual void OnBeforeChange(Tag, const Value& next) { (void)next; }
  /// After a facade change, with the old value (held item id, stage, self value).
  virtual void OnAfterChange(Tag, const Value& previous) { (void)previous; }
};

// Name (the facade operation, without "Set" where it has it), value type.
#define KESTREL_BATTLE_PROPERTIES(X)                  \
  X(PlayAction, ActionRecord)                         \
  X(SetAmmoCounts, AmmoRecord)                        \
  X(SetItemId, uint16_t)                              \
  X(SetIntC, int32_t)                                 \
  X(SetItemStateRef, void*)                           \
  X(SetMotionState, MotionStateRecord)                \
  X(SetIntB, int32_t)                                 \
  X(SetValueA, uint32_t)                              \
  X(SetLookRotationTarget, engine::Quaternion)        \
  X(SetLookRotationTargetB, engine::Quaternion)       \
  X(SetRecord, PointRecord)                           \
  X(SetSelfValue, int32_t)                            \
  X(SetVectorB, engine::Vector3)                      \
  X(SetPairB, engine::Vector2)                        \
  X(SetHeightOffsetTargetB, engine::Vector3)          \
  X(SetAimRotationB, engine::Quaternion)              \
  X(SetHeightOffsetTarget, engine::Vector3)           \
  X(SetAimRotation, engine::Quaternion)               \
  X(SetIntD, int32_t)                                 \
  X(SetFloatA, float)                                 \
  X(SetFloatB, float)                                 \
  X(SetValueD, float)                                 \
  X(SetItemStateInt, int32_t)                         \
  X(SetFlagB, bool)                                   \
  X(SetFlagC, bool)                                   \
  X(SetItemStateByte, bool)                           \
  X(SetValueB, int32_t)                               \
  X(SetPositionTargetB, engine::Vector3)              \
  X(SetPositionTarget, engine::Vector3)               \
  X(SetPosition, engine::Vector3)                     \
  X(SetItemStatePair, FloatPair)                      \
  X(SetItemCount, int32_t)                            \
  X(SetRotationTarget, engine::Quaternion)            \
  X(SetRotationTargetB, engine::Quaternion)           \
  X(SetRotation, engine::Quaternion)                  \
  X(SetPairA, FloatPair)                              \
  X(SetCounter, int32_t)                              \
  X(SetStage, uint32_t)                               \
  X(SetLinkedObject, ecs::PackedId)                   \
  X(SetActiveItemId, uint16_t)                        \
  X(SetVectorA, engine::Vector3)                      \
  X(SetActive, bool)                                  \
  X(SetValueC, engine::Quaternion)                    \
  X(SetBodyMode, int32_t)                             \
  X(SetReadyFlag, bool)                               \
  X(SetRecoilOffset, engine::Vector2)                 \
  X(SetValueE, uint32_t)                              \
  X(SetValueF, uint32_t)

namespace prop {
#define KESTREL_BATTLE_PROPERTY_TAG(Name, Type) \
  struct Name {                                \
    using Value = Type;                        \
    static constexpr const char* kName = #Name; \
  };
KESTREL_BATTLE_PROPERTIES(KESTREL_BATTLE_PROPERTY_TAG)
#undef KESTREL_BATTLE_PROPERTY_TAG
}  // namespace prop

/// The motion-state property, with the group query the facade needs.
class IMotionStateProperty : public IProperty<prop::SetMotionState> {
 public:
  /// The group a motion-state id belongs to.
  virtual int GetMotionGroup(int stateId) const = 0;
};

/// One blendable pose channel of a battle object. The owner advances a
/// blending channel every frame and shows values through SetVisibleValue.
template <class Tag>
class IBlendChannel {
 public:
  using Value = typename Tag::Value;
  virtual ~IBlendChannel() = default;
  virtual bool IsBlending(Tag) const = 0;
  virtual void SetBlending(Tag, bool on) = 0;
  virtual float GetBlendStartTime(Tag) const = 0;
  virtual void SetBlendStartTime(Tag, float time) = 0;
  virtual float GetBlendDuration(Tag) const = 0;
  virtual void SetBlendDuration(Tag, float seconds) = 0;
  virtual Value GetBlendFrom(Tag) const = 0;
  virtual void SetBlendFrom(Tag, const Value& value) = 0;
  virtual Value GetBlendTo(Tag) const = 0;
  virtual void SetBlendTo(Tag, const Value& value) = 0;
  virtual void SetVisibleValue(Tag, const Value& value) = 0;
};

// The channels: name, value type. Blend<Name>Command starts a blend and
// Stop<Name>BlendCommand ends it (battle/commands/BlendCommands.h).
#define KESTREL_BATTLE_CHANNELS(X)           \
  X(Weight, float)                           \
  X(LookRotation, engine::Quaternion)        \
  X(LookRotationB, engine::Quaternion)       \
  X(HeightOffset, engine::Vector3)           \
  X(HeightOffsetB, engine::Vector3)          \
  X(AimRotation, engine::Quaternion)         \
  X(AimRotationB, engine::Quaternion)        \
  X(Position, engine::Vector3)               \
  X(PositionB, engine::Vector3)              \
  X(Rotation, engine::Quaternion)            \
  X(RotationB, engine::Quaternion)           \
  X(ExtraRotation, engine::Quaternion)

namespace channel {
#define KESTREL_BATTLE_CHANNEL_TAG(Name, Type)  \
  struct Name {                                 \
    using Value = Type;                         \
    static constexpr const char* kName = #Name; \
  };
KESTREL_BATTLE_CHANNELS(KESTREL_BATTLE_CHANNEL_TAG)
#undef KESTREL_BATTLE_CHANNEL_TAG
}  // namespace channel

}  // namespace kestrel::battle
