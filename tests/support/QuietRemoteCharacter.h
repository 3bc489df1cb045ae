/*
 * Stands in for the receiving end of agent relays: calls are accepted, their arguments dropped,
 * and queries answered with fixed empty values. The one piece of state is the resync flag, which
 * is kept so that a caller that sets it reads the same value back. A derived type overrides just
 * the calls it wants to observe, and the rest stay silent. The equipment type below does the same
 * for item relays and holds no state at all.
 */
#pragma once
// A remote character that takes every relay and does nothing with it: for
// the benches and fuzz targets whose subject is the routing in front of it,
// not an agent. Derive and override what is counted.

#include <optional>

#include "character/core/AgentInterfaces.h"

namespace kestrel::character::testing {

struct QuietRemoteCharacter : IRemoteCharacter {
  // Absent and present values are treated alike, so a partial report needs no special case.
  void ApplyPoseReport(std::optional<float>, std::optional<float>, std::optional<float>, std::optional<float>,
                       std::optional<float>, std::optional<float>) override {}
  void ApplyMovement4(int32_t, engine::Vector3, engine::Vector3) override {}
  // The vectors come in by reference and are left as they were, so after the call the caller still
  // has its own values. The same holds for ApplyMovement8 and ApplyActionState.
  void ApplyMovement6(engine::Vector3&, engine::Vector3&, engine::Vector3&) override {}
  void ApplyMovement8(engine::Vector3&, engine::Vector3&, engine::Vector3&, engine::Vector3&,
                      engine::Vector3&) override {}
  void ApplyMovement10(uint32_t, uint8_t, engine::Vector3, engine::Vector3, engine::Vector3, engine::Vector3, float,
                       float) override {}
  void ApplyMovement12(int32_t, engine::Vector3, engine::Vector3, float) override {}
  void ApplyMovement16(int32_t, engine::Vector3, engine::Vector3) override {}
  void ApplyMovement14(int32_t, engine::Vector3, engine::Vector3, engine::Vector3) override {}
  void ApplyMovement18(engine::Vector3, engine::Vector3, engine::Vector3, engine::Vector3) override {}
  void ApplyMovement30(uint32_t, uint8_t) override {}
  void SetByteState(uint8_t) override {}
  void ApplyByteValue(uint8_t) override {}
  void SetFlag(bool) override {}
  void ApplyItemAction(uint16_t, int32_t) override {}
  void ApplyPlacement(uint32_t, uint32_t, engine::Vector3, engine::Vector3, engine::Vector3, engine::Vector3,
                      std::optional<ecs::IdIndexPair>) override {}
  void ApplyPlacementValue(uint32_t) override {}
  void ApplyPlaceableReport(uint16_t, int32_t, uint64_t, std::optional<engine::Vector3>,
                            std::optional<engine::Vector3>) override {}
  void ApplyKeyLow32(uint32_t) override {}
  // The pointer is neither stored nor deleted; ownership stays as it was before the call. This
  // also goes for the other calls that take an object.
  void AttachObject(battle::IWorldObject*) override {}
  // No placement is remembered, so an undo without a matching placement, or a repeated one, has no
  // effect.
  void UndoPlacement(uint32_t) override {}
  void SetDisplayItems(IdPair, std::optional<uint32_t>, std::optional<engine::Vector3>) override {}
  void ApplyValueAndFlag(uint32_t, bool) override {}
  void ApplyValueWithFlag(uint32_t, uint8_t) override {}
  void ApplyItemPose(int32_t, uint8_t, engine::Vector3, engine::Quaternion) override {}
  void ApplyItemLaunch(uint8_t, uint8_t, int32_t, uint32_t, engine::Vector3, engine::Quaternion) override {}
  void ApplyIdBytes(uint8_t, uint8_t) override {}
  void ApplyItemResult(uint8_t, int32_t, uint8_t) override {}
  void ApplyShot(const net::NetVectorPairB&, const net::NetPose&, uint8_t, uint8_t) override {}
  void ApplyIntValue(int32_t) override {}
  void ApplySignal() override {}
  void ApplyIdParts(uint8_t, uint8_t) override {}
  void ApplyIdValue(int32_t, ecs::PackedId) override {}
  void ApplyValue(int32_t) override {}
  void ApplyStateFlag(bool) override {}
  void ApplyActiveItem(uint16_t) override {}
  void ApplyItemSwitch(uint16_t) override {}
  void ApplyKindEightObject(battle::IWorldObject*) override {}
  void AttachKeyedObject(uint32_t, battle::IItemObject*) override {}
  void ReleaseKeyedObject(ecs::PackedId) override {}
  // Returns null for any id, even one whose object was handed to AttachKeyedObject before, since
  // nothing is kept. A test that needs the object back must override both.
  battle::IItemObject* TakeObject(ecs::PackedId, int32_t) override { return {}; }
  void ApplyMoveUpdate(int32_t, const net::NetPoseDelta&, engine::Vector3, engine::Vector3) override {}
  void ApplyActionState(uint8_t, battle::FloatPair&) override {}
  // Both positions are the same default vector, whatever movement was relayed before.
  engine::Vector3 GetPosition() const override { return {}; }
  engine::Vector3 GetPredictedPosition() const override { return {}; }
  // Reads back what SetResyncPending stored last, or false before the first call. No relay here
  // changes it.
  bool IsResyncPending() const override { return resync; }
  void SetResyncPending(bool pending) override { resync = pending; }
  bool resync = false;
};

/// The equipment side of an agent that takes every item relay and does nothing with it.
struct QuietAgentEquipment : IAgentEquipment {
  // There is no item view, so callers get null, also after ResetItemView or SetItemViewState.
  void* GetItemView() override { return nullptr; }
  void ResetItemView() override {}
  void SetItemViewState(int32_t, int32_t, float, float) override {}
  void ApplyUse237() override {}
  // No link to the other equipment is made, so DetachTarget has nothing to undo and the order of
  // the two does not matter.
  void AttachTarget(uint16_t, int32_t, IAgentEquipment*) override {}
  void DetachTarget(int32_t, IAgentEquipment*) override {}
  void ApplyItemVectors(uint16_t, int32_t, uint32_t, std::optional<engine::Vector3>, std::optional<engine::Vector3>,
                        std::optional<engine::Vector3>, std::optional<engine::Vector3>) override {}
  void ApplyItemTarget(uint16_t, ecs::PackedId, bool) override {}
  void ApplyItemTargetId(ecs::PackedId) override {}
  void ApplyWeaponEvent(uint16_t, int32_t, int32_t) override {}
};

}  // namespace kestrel::character::testing
