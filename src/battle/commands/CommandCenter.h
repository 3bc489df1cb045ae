#pragma once
// The one entry through which game code changes replayable battle state: each
// operation takes a pooled command, fills it and submits it to the running
// session as a local command. Some operations skip an unchanged value; some
// write the value straight to the target when the session refuses the command
// (while it replays), outside the timeline. After Submit the command is never
// touched again. Main thread only.

#include <cstdint>

#include "battle/commands/BlendCommands.h"
#include "battle/commands/CommandRecords.h"
#include "battle/commands/ComponentCommands.h"
#include "battle/commands/OneOffCommands.h"
#include "battle/commands/Properties.h"
#include "battle/commands/ValueCommands.h"
#include "battle/session/ITimelineCommand.h"

namespace kestrel::battle {

class CommandCenter {
 public:
  static constexpr FloatPair kDefaultActionParams{86400.0f, 1.0f};

  /// Submits to the running session as a local command; false (disposed) when
  /// refused or when no session runs.
  static bool Submit(ITimelineCommand* command);

  /// A property change: `check` skips an unchanged value, `direct` writes the
  /// value itself when the session refuses.
  template <class Tag>
  static void SetProperty(IProperty<Tag>* target, const typename Tag::Value& value, bool check, bool direct) {
    if (check && target->Get(Tag{}) == value) return;
    const bool accepted = Submit(PropertyCommand<Tag>::Get()->Init(target, value));
    if (!accepted && direct) target->Set(Tag{}, value);
  }
  template <class Tag>
  static void Blend(IBlendChannel<Tag>* target, const typename Tag::Value& from, const typename Tag::Value& to,
                    float duration) {
    Submit(ChannelBlendCommand<Tag>::Get()->Init(target, from, to, duration));
  }
  template <class Tag>
  static void StopBlend(IBlendChannel<Tag>* target) {
    Submit(ChannelStopBlendCommand<Tag>::Get()->Init(target));
  }

  // Channels: blend (the weight takes its duration first), stop, direct set.
  static void BlendWeight(IBlendChannel<channel::Weight>* target, float duration, float from, float to) {
    Blend(target, from, to, duration);
  }
#define KESTREL_FACADE_CHANNEL(Name, Type)                                                                     \
  static void Blend##Name(IBlendChannel<channel::Name>* target, const Type& from, const Type& to, float duration) { \
    Blend(target, from, to, duration);                                                                          \
  }
  KESTREL_FACADE_CHANNEL(LookRotation, engine::Quaternion)
  KESTREL_FACADE_CHANNEL(LookRotationB, engine::Quaternion)
  KESTREL_FACADE_CHANNEL(HeightOffset, engine::Vector3)
  KESTREL_FACADE_CHANNEL(HeightOffsetB, engine::Vector3)
  KESTREL_FACADE_CHANNEL(AimRotation, engine::Quaternion)
  KESTREL_FACADE_CHANNEL(AimRotationB, engine::Quaternion)
  KESTREL_FACADE_CHANNEL(Position, engine::Vector3)
  KESTREL_FACADE_CHANNEL(PositionB, engine::Vector3)
  KESTREL_FACADE_CHANNEL(Rotation, engine::Quaternion)
  KESTREL_FACADE_CHANNEL(RotationB, engine::Quaternion)
  KESTREL_FACADE_CHANNEL(ExtraRotation, engine::Quaternion)
#undef KESTREL_FACADE_CHANNEL
#define KESTREL_FACADE_STOP(Name, Channel) \
  static void Name(IBlendChannel<channel::Channel>* target) { StopBlend(target); }
  KESTREL_FACADE_STOP(StopWeightBlend, Weight)
  KESTREL_FACADE_STOP(StopLookRotationBlend, LookRotation)
  KESTREL_FACADE_STOP(StopLookRotationBlendB, LookRotationB)
  KESTREL_FACADE_STOP(StopHeightOffsetBlend, HeightOffset)
  KESTREL_FACADE_STOP(StopHeightOffsetBlendB, HeightOffsetB)
  KESTREL_FACADE_STOP(StopAimRotationBlend, AimRotation)
  KESTREL_FACADE_STOP(StopAimRotationBlendB, AimRotationB)
  KESTREL_FACADE_STOP(StopPositionBlend, Position)
  KESTREL_FACADE_STOP(StopPositionBlendB, PositionB)
  KESTREL_FACADE_STOP(StopRotationBlend, Rotation)
  KESTREL_FACADE_STOP(StopRotationBlendB, RotationB)
  KESTREL_FACADE_STOP(StopExtraRotationBlend, ExtraRotation)
#undef KESTREL_FACADE_STOP

  // Property operations: name, unchanged check, direct write when refused.
#define KESTREL_FACADE_PROPERTY(Name, check, direct)                                   \
  static void Name(IProperty<prop::Name>* target, const prop::Name::Value& value) { \
    SetProperty<prop::Name>(target, value, check, direct);                          \
  }
  KESTREL_FACADE_PROPERTY(SetLookRotationTarget, false, false)
  KESTREL_FACADE_PROPERTY(SetLookRotationTargetB, false, false)
  KESTREL_FACADE_PROPERTY(SetHeightOffsetTarget, false, false)
  KESTREL_FACADE_PROPERTY(SetHeightOffsetTargetB, false, false)
  KESTREL_FACADE_PROPERTY(SetAimRotation, false, false)
  KESTREL_FACADE_PROPERTY(SetAimRotationB, false, false)
  KESTREL_FACADE_PROPERTY(SetPositionTarget, false, false)
  KESTREL_FACADE_PROPERTY(SetPositionTargetB, false, false)
  KESTREL_FACADE_PROPERTY(SetRotationTarget, false, false)
  KESTREL_FACADE_PROPERTY(SetRotationTargetB, false, false)
  KESTREL_FACADE_PROPERTY(SetItemId, true, true)
  KESTREL_FACADE_PROPERTY(SetItemCount, true, false)
  KESTREL_FACADE_PROPERTY(SetAmmoCounts, false, false)
  KESTREL_FACADE_PROPERTY(SetCounter, true, false)
  KESTREL_FACADE_PROPERTY(SetBodyMode, false, true)
  KESTREL_FACADE_PROPERTY(SetIntB, false, false)
  KESTREL_FACADE_PROPERTY(SetIntC, true, false)
  KESTREL_FACADE_PROPERTY(SetIntD, false, false)
  KESTREL_FACADE_PROPERTY(SetFlagB, true, false)
  KESTREL_FACADE_PROPERTY(SetFlagC, false, false)
  KESTREL_FACADE_PROPERTY(SetFloatA, true, false)
  KESTREL_FACADE_PROPERTY(SetFloatB, false, false)
  KESTREL_FACADE_PROPERTY(SetVectorA, true, false)
  KESTREL_FACADE_PROPERTY(SetVectorB, true, false)
  KESTREL_FACADE_PROPERTY(SetPairA, true, false)
  KESTREL_FACADE_PROPERTY(SetPairB, true, false)
  KESTREL_FACADE_PROPERTY(SetValueA, false, false)
  KESTREL_FACADE_PROPERTY(SetValueB, false, false)
  KESTREL_FACADE_PROPERTY(SetValueC, false, false)
  KESTREL_FACADE_PROPERTY(SetValueD, false, false)
  KESTREL_FACADE_PROPERTY(SetRecord, false, true)
  KESTREL_FACADE_PROPERTY(SetLinkedObject, true, true)
  KESTREL_FACADE_PROPERTY(SetItemStateInt, false, false)
  KESTREL_FACADE_PROPERTY(SetItemStateByte, false, false)
  KESTREL_FACADE_PROPERTY(SetItemStateRef, false, false)
  KESTREL_FACADE_PROPERTY(SetItemStatePair, false, false)
  KESTREL_FACADE_PROPERTY(SetPosition, false, false)
  KESTREL_FACADE_PROPERTY(SetRotation, false, false)
  KESTREL_FACADE_PROPERTY(SetReadyFlag, false, false)
  KESTREL_FACADE_PROPERTY(SetRecoilOffset, true, false)
  KESTREL_FACADE_PROPERTY(SetValueE, false, false)
  KESTREL_FACADE_PROPERTY(SetValueF, false, true)
#undef KESTREL_FACADE_PROPERTY

  /// Same group: keeps the group's start and the group left; another group:
  /// the group left is the old state's and the start is Now. No unchanged
  /// check; notifies with the previous record in every case.
  static void SetMotionState(IMotionStateProperty* target, int stateId);
  static void PlayAction(IProperty<prop::PlayAction>* target, uint8_t actionId, FloatPair params);
  static void PlayActionWith(IProperty<prop::PlayAction>* target, uint8_t actionId, float a, float b) {
    PlayAction(target, actionId, FloatPair{a, b});
  }
  static void ClearAction(IProperty<prop::PlayAction>* target) { PlayAction(target, 0, kDefaultActionParams); }

  /// Nothing when unchanged or without a battle manager and session. Switching
  /// off a target that also has a ready flag switches that off too.
  static void SetActive(IProperty<prop::SetActive>* target, bool active);
  static void Activate(IProperty<prop::SetActive>* target) { SetActive(target, true); }
  static void Deactivate(IProperty<prop::SetActive>* target) { SetActive(target, false); }

  /// Notified before (new id) and after (old id); written directly when refused.
  static void SetActiveItemId(IProperty<prop::SetActiveItemId>* target, uint16_t itemId);
  /// As SetActiveItemId without the unchanged check; nothing without a session.
  static void SetStage(IProperty<prop::SetStage>* target, int32_t stage);
  static void SetStageA(IProperty<prop::SetStage>* target, int32_t stage) { SetStage(target, stage); }
  static void SetStageB(IProperty<prop::SetStage>* target, int32_t stage) { SetStage(target, stage); }
  static void SetStageC(IProperty<prop::SetStage>* target, int32_t stage) { SetStage(target, stage); }
  static void SetStageD(IProperty<prop::SetStage>* target, int32_t stage) { SetStage(target, stage); }
  /// Skips an unchanged value; notified with the old value whether or not the session took it.
  static void SetSelfValue(IProperty<prop::SetSelfValue>* target, int32_t value);
  /// The count plus or minus one, not clamped.
  static void IncrementItemCount(IProperty<prop::SetItemCount>* target);
  static void DecrementItemCount(IProperty<prop::SetItemCount>* target);

  static void SpawnObject(ISceneItemActivation* item);
  /// Plays the configured effect at the pose (recorded: a replay shows it again).
  static void PlayEffect(int effectId, engine::Vector3 position, engine::Quaternion rotation);
  static void DespawnObject(ISceneItemActivation* item);
  static void AddBuff(IBattleObject* target, const BuffData& data, uint32_t buffId);
  static void UpdateBuff(IBattleObject* target, const BuffData& data, uint32_t buffId);
  static void RemoveBuff(IBattleObject* target, uint32_t buffId);
  /// A key whose index part is not 0 is logged and nothing is submitted.
  static void DeactivateKeyedObject(const ecs::IdIndexPair& key);

  /// Blends the keyed scene object's local position, rotation or scale from
  /// its current value (logged when the object has no live entity).
  static void TweenLocalPosition(const ecs::IdIndexPair& key, engine::Vector3 to, float duration);
  static void TweenLocalRotation(const ecs::IdIndexPair& key, engine::Quaternion to, float duration);
  static void TweenLocalScale(const ecs::IdIndexPair& key, engine::Vector3 to, float duration);
  /// Ends the tween once, not replayed.
  static void StopLocalPositionTween(const ecs::IdIndexPair& key);
  static void StopLocalRotationTween(const ecs::IdIndexPair& key);
  static void StopLocalScaleTween(const ecs::IdIndexPair& key);
};

}  // namespace kestrel::battle
