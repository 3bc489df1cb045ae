#pragma once
// What the received battle commands ask of the character agents. Every agent
// offers IAgentEquipment; only the agents of other players offer
// IRemoteCharacter, so a command that finds the local agent and tests for it
// does nothing. Each operation applies one relayed message to the agent's
// character; the remote agent implements every one of them.

#include <cstdint>
#include <optional>

#include "battle/commands/CommandRecords.h"
#include "character/core/CharacterValues.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::battle {
class IWorldObject;
class IItemObject;
}

namespace kestrel::character {

class IRemoteCharacter {
 public:
  virtual ~IRemoteCharacter() = default;
  /// The six optional values of a relayed pose report, in body order.
  virtual void ApplyPoseReport(std::optional<float> x, std::optional<float> y, std::optional<float> z,
                               std::optional<float> a, std::optional<float> b, std::optional<float> c) = 0;
  virtual void ApplyMovement4(int32_t mode, engine::Vector3 first, engine::Vector3 second) = 0;
  virtual void ApplyMovement6(engine::Vector3& first, engine::Vector3& second, engine::Vector3& extra) = 0;
  virtual void ApplyMovement8(engine::Vector3& first, engine::Vector3& second, engine::Vector3& a, engine::Vector3& b,
                              engine::Vector3& c) = 0;
  virtual void ApplyMovement10(uint32_t value, uint8_t byte, engine::Vector3 first, engine::Vector3 second,
                               engine::Vector3 a, engine::Vector3 b, float f, float g) = 0;
  virtual void ApplyMovement12(int32_t mode, engine::Vector3 optionalVector, engine::Vector3 vector, float value) = 0;
  virtual void ApplyMovement16(int32_t mode, engine::Vector3 first, engine::Vector3 second) = 0;
  virtual void ApplyMovement14(int32_t mode, engine::Vector3 first, engine::Vector3 second, engine::Vector3 extra) = 0;
  virtual void ApplyMovement18(engine::Vector3 first, engine::Vector3 second, engine::Vector3 a, engine::Vector3 b) = 0;
  virtual void ApplyMovement30(uint32_t value, uint8_t byte) = 0;
  virtual void SetByteState(uint8_t state) = 0;
  virtual void ApplyByteValue(uint8_t value) = 0;
  virtual void SetFlag(bool flag) = 0;
  virtual void ApplyItemAction(uint16_t itemId, int32_t code) = 0;
  /// Rotations as Euler angles; the pair is present when the relay named an object.
  virtual void ApplyPlacement(uint32_t value, uint32_t optionalValue, engine::Vector3 firstPosition,
                              engine::Vector3 secondPosition, engine::Vector3 firstAngles,
                              engine::Vector3 secondAngles, std::optional<ecs::IdIndexPair> object) = 0;
  virtual void ApplyPlacementValue(uint32_t value) = 0;
  /// A placeable device's report: kind 1 aiming at the placement (angles in degrees, position), 2 the aim
  /// ended, 3 recalled (the placed object's id, 0 for none).
  virtual void ApplyPlaceableReport(uint16_t slot, int32_t kind, uint64_t objectId,
                                    std::optional<engine::Vector3> angles, std::optional<engine::Vector3> position) = 0;
  virtual void ApplyKeyLow32(uint32_t value) = 0;
  /// The world object registered under the relayed id (null for none).
  virtual void AttachObject(battle::IWorldObject* object) = 0;
  virtual void UndoPlacement(uint32_t value) = 0;
  virtual void SetDisplayItems(IdPair pair, std::optional<uint32_t> value, std::optional<engine::Vector3> vector) = 0;
  virtual void ApplyValueAndFlag(uint32_t value, bool flag) = 0;
  virtual void ApplyValueWithFlag(uint32_t value, uint8_t flag) = 0;
  virtual void ApplyItemPose(int32_t code, uint8_t slot, engine::Vector3 position, engine::Quaternion rotation) = 0;
  virtual void ApplyItemLaunch(uint8_t b, uint8_t a, int32_t code, uint32_t value, engine::Vector3 position,
                               engine::Quaternion rotation) = 0;
  virtual void ApplyIdBytes(uint8_t a, uint8_t b) = 0;
  /// The result of this player's item launch (the low bytes of a kind-15 id's a and b parts, and its code).
  virtual void ApplyItemResult(uint8_t a, int32_t code, uint8_t b) = 0;
  virtual void ApplyShot(const net::NetVectorPairB& ray, const net::NetPose& pose, uint8_t a, uint8_t b) = 0;
  virtual void ApplyIntValue(int32_t value) = 0;
  virtual void ApplySignal() = 0;
  virtual void ApplyIdParts(uint8_t a, uint8_t b) = 0;
  virtual void ApplyIdValue(int32_t value, ecs::PackedId id) = 0;
  virtual void ApplyValue(int32_t code) = 0;
  virtual void ApplyStateFlag(bool flag) = 0;
  virtual void ApplyActiveItem(uint16_t itemId) = 0;
  virtual void ApplyItemSwitch(uint16_t itemId) = 0;
  virtual void ApplyKindEightObject(battle::IWorldObject* object) = 0;
  /// A keyed object handed to the character, and its return before a replay.
  virtual void AttachKeyedObject(uint32_t value, battle::IItemObject* object) = 0;
  virtual void ReleaseKeyedObject(ecs::PackedId id) = 0;
  /// The object the character took (a pick-up of the mode) given back before a replay; null without one.
  virtual battle::IItemObject* TakeObject(ecs::PackedId id, int32_t mode) = 0;
  /// The pose delta is passed whole; the agent reads its optional parts.
  virtual void ApplyMoveUpdate(int32_t mode, const net::NetPoseDelta& delta, engine::Vector3 first,
                               engine::Vector3 second) = 0;
  virtual void ApplyActionState(uint8_t code, battle::FloatPair& values) = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Vector3 GetPredictedPosition() const = 0;
  /// Set while a full state of the player has been asked for and not yet come.
  virtual bool IsResyncPending() const = 0;
  virtual void SetResyncPending(bool pending) = 0;
};

/// The data of an item-vector relay as an item's second forwarded operation receives it.
struct ItemEventVectors {
  uint32_t extra = 0;
  std::optional<engine::Vector3> a, b, c, d;
};

class IAgentEquipment {
 public:
  virtual ~IAgentEquipment() = default;
  /// The agent's item view object (its state is set through the view).
  virtual void* GetItemView() = 0;
  virtual void ResetItemView() = 0;
  /// Sets the item view's state: two ints, two floats (the view stamps the engine time).
  virtual void SetItemViewState(int32_t a, int32_t b, float c, float d) = 0;
  /// The item view's state is used up.
  virtual void ApplyUse237() = 0;
  /// Another player's agent this agent's item works on (a revive), and its undo before a replay.
  virtual void AttachTarget(uint16_t value, int32_t code, IAgentEquipment* second) = 0;
  virtual void DetachTarget(int32_t code, IAgentEquipment* second) = 0;
  /// An item's report with its optional vectors (a use stage at a point, for one).
  virtual void ApplyItemVectors(uint16_t value, int32_t mode, uint32_t extra, std::optional<engine::Vector3> a,
                                std::optional<engine::Vector3> b, std::optional<engine::Vector3> c,
                                std::optional<engine::Vector3> d) = 0;
  /// An item of the slot set on an object (the flag: the server took it).
  virtual void ApplyItemTarget(uint16_t value, ecs::PackedId id, bool flag) = 0;
  /// The held item let go of the object.
  virtual void ApplyItemTargetId(ecs::PackedId id) = 0;
  /// A weapon state of the slot's item: its kind and phase.
  virtual void ApplyWeaponEvent(uint16_t value, int32_t codeA, int32_t codeB) = 0;
};

}  // namespace kestrel::character
