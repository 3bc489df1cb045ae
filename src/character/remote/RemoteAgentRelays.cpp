// The received relays about another player, each turned into the agent's own
// operations: movement reports into queued pose entries, item reports into
// the item modules, life reports into the down, revive and anchor sequences.

#include <any>
#include <array>
#include <string>

#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "engine/Time.h"
#include "battle/context/BattleObjects.h"
#include "battle/requests/NetConvert.h"
#include "character/core/AgentStates.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/RemoteModules.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "character/core/WeaponView.h"
#include "character/remote/PlaceableDeviceRemoteModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {

using battle::NetConvert;

/// The pose kind whose motion state is the reported one; -1 for none.
int32_t PoseKindOfMotion(int32_t motion) {
  for (int32_t kind = 1; kind < RemoteCharacterAgent::kPoseKindCount; ++kind) {
    if (RemoteCharacterAgent::BlendSetMotionState(kind) == motion) return kind;
  }
  return -1;
}

/// The weapon in the remote character's hands as the session's shot routing sees it.
class RemoteShotWeapon final : public battle::IShotWeapon {
 public:
  explicit RemoteShotWeapon(Character& character) : character_(character) {}
  /// The held weapon's view shows the received shot as its own fire (not the local player's quick tap).
  void PresentFire(int fireMode) override {
    const auto* weapon = dynamic_cast<const WeaponItem*>(character_.GetSelectedEquipment());
    if (IWeaponView* view = weapon ? weapon->FindWeaponView() : nullptr) view->OnShot(fireMode, false);
  }
  /// The shots leave from the character's eyes, as the shooter aimed them.
  engine::Vector3 GetMuzzlePosition() const override { return character_.GetViewPoint(); }

 private:
  Character& character_;
};

}  // namespace

// ---- poses and movement: queued, so they play 0.1875 s behind the sender

void RemoteCharacterAgent::ApplyPoseReport(std::optional<float> x, std::optional<float> y, std::optional<float> z,
                                           std::optional<float> a, std::optional<float> b, std::optional<float> c) {
  EnqueuePose(x, y, z, a, b, c);
}

void RemoteCharacterAgent::ApplyMovement4(int32_t mode, engine::Vector3 first, engine::Vector3) {
  EnqueuePoseKind(mode, first, lastEuler_);
}

void RemoteCharacterAgent::ApplyMovement6(engine::Vector3& first, engine::Vector3&, engine::Vector3& extra) {
  EnqueueTimedMove(first, lastEuler_, extra);
}

void RemoteCharacterAgent::ApplyMovement8(engine::Vector3& first, engine::Vector3&, engine::Vector3& a,
                                          engine::Vector3& b, engine::Vector3& c) {
  EnqueueLeap(first, lastEuler_, a, b, c);
}

void RemoteCharacterAgent::ApplyMovement10(uint32_t value, uint8_t byte, engine::Vector3 first, engine::Vector3,
                                           engine::Vector3 a, engine::Vector3 b, float f, float g) {
  // The thrower's report carries the rope's height value, then its yaw; the queued throw takes the yaw first.
  const std::array<float, 8> floats{a.x, a.y, a.z, b.x, b.y, b.z, g, f};
  EnqueueRopeThrow(value, byte, first, lastEuler_, floats);
}

void RemoteCharacterAgent::ApplyMovement12(int32_t mode, engine::Vector3 optionalVector, engine::Vector3 vector,
                                           float value) {
  const std::array<float, 6> floats{optionalVector.x, optionalVector.y, optionalVector.z,
                                    vector.x,         vector.y,         vector.z};
  EnqueueRopeGrab(mode, floats, value);
}

void RemoteCharacterAgent::ApplyMovement16(int32_t mode, engine::Vector3 first, engine::Vector3) {
  const int32_t kind = PoseKindOfMotion(mode);
  if (kind < 0) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} reported motion state {1}, which no pose kind takes; dropped",
                     GetCharacterId(), mode);
    return;
  }
  EnqueuePoseKind(kind, first, lastEuler_);
}

void RemoteCharacterAgent::ApplyMovement14(int32_t mode, engine::Vector3 first, engine::Vector3,
                                           engine::Vector3 extra) {
  EnqueueRopeLeave(mode, first, lastEuler_, extra);
}

void RemoteCharacterAgent::ApplyMovement18(engine::Vector3 first, engine::Vector3, engine::Vector3 a,
                                           engine::Vector3 b) {
  EnqueueRopeWindow(first, lastEuler_, a, b);
}

void RemoteCharacterAgent::ApplyMoveUpdate(int32_t mode, const net::NetPoseDelta& delta, engine::Vector3 first,
                                           engine::Vector3) {
  EnqueueBlendSet(mode, delta, first, lastEuler_);
}

// The barricade's report: its target and the operation's type.
void RemoteCharacterAgent::ApplyMovement30(uint32_t value, uint8_t byte) {
  LinkedDeviceReport(static_cast<int32_t>(value), byte);
}

// ---- stance, aim and body

void RemoteCharacterAgent::SetByteState(uint8_t state) { SetIntValue(state); }

void RemoteCharacterAgent::ApplyByteValue(uint8_t value) {
  Character* c = GetCharacterRef();
  if (!c) return;
  if (value < 1 || value > 3) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} reported lean side {1}; ignored", GetCharacterId(),
                     static_cast<int>(value));
    return;
  }
  c->SetRequestedLeanSide(value);
}

void RemoteCharacterAgent::SetFlag(bool flag) { SetWeaponRaised(flag); }

void RemoteCharacterAgent::ApplyValueAndFlag(uint32_t value, bool flag) {
  EnterAnchor(static_cast<int32_t>(value), flag);
}

void RemoteCharacterAgent::ApplyValueWithFlag(uint32_t value, uint8_t flag) {
  ExitAnchor(static_cast<int32_t>(value), flag != 0);
}

void RemoteCharacterAgent::ApplyStateFlag(bool flag) { SetFollow(flag); }

void RemoteCharacterAgent::ApplyActionState(uint8_t code, battle::FloatPair& values) {
  if (!GetCharacterRef()) return;
  PlayAction(code, values.First, values.Second);
  ++GetRemoteActionStats().actionStates;
}

void RemoteCharacterAgent::ApplyValue(int32_t code) { SetValueE(code); }

void RemoteCharacterAgent::SetDisplayItems(IdPair pair, std::optional<uint32_t> value,
                                           std::optional<engine::Vector3> vector) {
  Character* c = GetCharacterRef();
  if (!c) return;
  std::optional<int32_t> mode;
  if (value) mode = static_cast<int32_t>(*value);
  c->SetDisplayPair(pair, mode, vector);
}

// ---- items

void RemoteCharacterAgent::ApplyItemAction(uint16_t itemId, int32_t code) {
  RemoteItemNotice notice;
  // The item's own operation codes (a sight switch, to the second sight and back, and a device's
  // three phases) are events of the active module, which acts on them; read as use stages they
  // reached no module, and a stage module took a device phase for a stage out of its range.
  notice.NoticeKind = IsItemEventCode(code) ? RemoteItemNotice::kEvent : RemoteItemNotice::kUseStage;
  notice.Slot = itemId;
  notice.Value = code;
  Dispatch(notice);
}

void RemoteCharacterAgent::ApplyActiveItem(uint16_t itemId) { SetActiveItemSlot(itemId); }

void RemoteCharacterAgent::ApplyItemSwitch(uint16_t itemId) { EquipByConfigTimed(itemId); }

void RemoteCharacterAgent::ApplyIntValue(int32_t value) { ActivateItem(value); }

void RemoteCharacterAgent::ApplySignal() { UseAuxiliaryItem(); }

// The mount-point installs: the pose, the launch of the installed object, the retrieve and its results.
void RemoteCharacterAgent::ApplyItemPose(int32_t code, uint8_t slot, engine::Vector3 position,
                                         engine::Quaternion rotation) {
  ItemActionB(slot, code, 0, 0, position, rotation);
}

void RemoteCharacterAgent::ApplyItemLaunch(uint8_t b, uint8_t a, int32_t code, uint32_t value,
                                           engine::Vector3 position, engine::Quaternion rotation) {
  (void)code, (void)value;
  const std::array<float, 7> pose{position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w};
  ItemActionA(a, b, pose);
}

void RemoteCharacterAgent::ApplyIdBytes(uint8_t a, uint8_t b) { ItemActionC(a, b); }

void RemoteCharacterAgent::ApplyIdParts(uint8_t a, uint8_t b) { ItemActionD(a, b); }

void RemoteCharacterAgent::ApplyItemResult(uint8_t a, int32_t code, uint8_t b) { ItemActionE(a, code, b); }

void RemoteCharacterAgent::ApplyIdValue(int32_t value, ecs::PackedId id) {
  ItemObjectValue(static_cast<int32_t>(id.value & 0xFFFF), std::any(value));
}

void RemoteCharacterAgent::ApplyPlacementValue(uint32_t value) { ItemObjectA(static_cast<int32_t>(value)); }

void RemoteCharacterAgent::UndoPlacement(uint32_t value) {
  // A placeable device keeps no state of the placement to take back: the replayed relay deploys it again.
  // The device's slot as its placement named it (two bytes: slots run past 255).
  if (dynamic_cast<PlaceableRemoteModule*>(GetModuleById(static_cast<int32_t>(value & 0xFFFF)))) return;
  ItemObjectB(static_cast<int32_t>(value));
}

void RemoteCharacterAgent::ApplyKeyLow32(uint32_t value) { RaiseItemObject(static_cast<int32_t>(value)); }

void RemoteCharacterAgent::AttachObject(battle::IWorldObject* object) {
  if (!object) return;
  AttachItemObject(object->GetId(), std::any(object));
}

namespace {
RemoteCharacterAgent::AnchoredTally anchoredTally;
}

const RemoteCharacterAgent::AnchoredTally& RemoteCharacterAgent::GetAnchoredTally() { return anchoredTally; }

void RemoteCharacterAgent::ApplyKindEightObject(battle::IWorldObject* object) {
  ++anchoredTally.named;
  if (object) ++anchoredTally.found;
  AttachObject(object);
}

void RemoteCharacterAgent::AttachKeyedObject(uint32_t value, battle::IItemObject* object) {
  (void)value;
  if (!object) return;
  AttachItemObject(object->GetId(), std::any(object));
}

void RemoteCharacterAgent::ReleaseKeyedObject(ecs::PackedId id) {
  Character* c = GetCharacterRef();
  if (!c) return;
  if (auto* object = dynamic_cast<battle::IItemObject*>(c->FindCarried(id))) c->DetachCarried(object);
}

battle::IItemObject* RemoteCharacterAgent::TakeObject(ecs::PackedId id, int32_t mode) {
  // Every mode's release left the object in the world; the replay puts it back in the character's hands.
  (void)mode;
  Character* c = GetCharacterRef();
  return c ? c->TakeBackCarried(id) : nullptr;
}

// ---- the item relays every agent takes

void RemoteCharacterAgent::ApplyWeaponEvent(uint16_t slot, int32_t kind, int32_t phase) {
  RemoteItemNotice n;
  n.NoticeKind = RemoteItemNotice::kWeaponEvent;
  n.Slot = slot;
  n.Value = kind;
  n.Phase = phase;
  Dispatch(n);
}

void RemoteCharacterAgent::ApplyItemVectors(uint16_t slot, int32_t mode, uint32_t extra,
                                            std::optional<engine::Vector3> a, std::optional<engine::Vector3> b,
                                            std::optional<engine::Vector3> c, std::optional<engine::Vector3> d) {
  // The extra value names the report's target and the second pair its view; the module plays the stage.
  (void)extra, (void)c, (void)d;
  RemoteItemNotice n;
  n.NoticeKind = RemoteItemNotice::kUseStage;
  n.Slot = slot;
  n.Value = mode;
  n.Position = a;
  n.Euler = b;
  Dispatch(n);
}

void RemoteCharacterAgent::ApplyItemTarget(uint16_t slot, ecs::PackedId object, bool taken) {
  RemoteItemNotice n;
  n.Slot = slot;
  n.ObjectId = object.value;
  if (dynamic_cast<RemoteStationModule*>(FindModule(slot))) {
    n.NoticeKind = taken ? RemoteItemNotice::kStationMount : RemoteItemNotice::kStationApproach;
  } else {
    n.NoticeKind = RemoteItemNotice::kTarget;
  }
  Dispatch(n);
}

void RemoteCharacterAgent::ApplyItemTargetId(ecs::PackedId object) {
  Character* c = GetCharacterRef();
  Equipment* held = c ? c->GetSelectedEquipment() : nullptr;
  RemoteEquipmentModule* module = held ? FindModule(held->GetSlotId()) : nullptr;
  if (!module) {
    Log::WarningFormat("RemoteCharacterAgent: character {0} let go of object {1} holding no item with a module",
                       GetCharacterId(), object.value);
    return;
  }
  if (dynamic_cast<RemoteStationModule*>(module)) {
    RemoteItemNotice n;
    n.NoticeKind = RemoteItemNotice::kStationLeave;
    n.Slot = held->GetSlotId();
    n.ObjectId = object.value;
    Dispatch(n);
    // Off the gun, the item holds it no longer: another character may take it.
    n.NoticeKind = RemoteItemNotice::kStationUnlink;
    Dispatch(n);
    return;
  }
  module->OnTarget(std::any());  // no target any more
}

void RemoteCharacterAgent::ApplyShot(const net::NetVectorPairB& ray, const net::NetPose& pose, uint8_t a,
                                     uint8_t b) {
  Character* c = GetCharacterRef();
  if (!c) return;
  Equipment* held = c->GetSelectedEquipment();
  if (RemoteEquipmentModule* module = held ? FindModule(held->GetSlotId()) : nullptr) module->OnWeaponEvent(a, b);
  if (a == 0) return;  // a miss shows nothing where it would have struck
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (!manager) return;
  const engine::Vector3 origin = NetConvert::ToVector3(ray.Field1);
  const engine::Vector3 point = NetConvert::ToVector3(pose.Position);
  const engine::Vector3 toPoint = point - origin;
  const float distance = toPoint.magnitude();
  engine::RaycastHit hit;
  const int mask = settings::BattleSettings::GetInstance().LayerMasks.RemoteShotLayers;
  // The impact needs the struck surface: the ray toward the reported point finds it (a little past, for rounding).
  if (distance > 0 && engine::Physics::Raycast(origin, toPoint / distance, hit, distance + 0.1f, mask,
                                                  engine::QueryTriggerInteraction::Ignore) &&
      hit.collider) {
    manager->PlayBulletImpact(hit.collider, false, hit.point, hit.normal);
  }
}

battle::IShotWeapon* RemoteCharacterAgent::GetShotWeapon() {
  Character* c = GetCharacterRef();
  if (!c || !dynamic_cast<WeaponItem*>(c->GetSelectedEquipment())) return nullptr;
  if (!shotWeapon_) shotWeapon_ = std::make_unique<RemoteShotWeapon>(*c);
  return shotWeapon_.get();
}

// ---- life

void RemoteCharacterAgent::OnDeath(int32_t kind, int32_t part, int32_t, int32_t, engine::Vector3 position) {
  Die(kind, part, position);
}

void RemoteCharacterAgent::ApplyAgentState(int32_t code, int32_t) {
  if (!GetCharacterRef()) return;
  RemoteActionStats& stats = GetRemoteActionStats();
  switch (code) {
    case kAgentStateDowned:
      ++stats.downed;
      EnterDowned();
      break;
    case kAgentStateSecondForm:
      ++stats.downedSecondForms;
      SetMotionState47();
      break;
    case kAgentStateMainForm:
      ++stats.downedMainForms;
      SetMotionState46();
      break;
    case kAgentStateRevived:
      ++stats.downedUp;
      LeaveDowned();
      break;
    default:
      Log::WarningFormat("RemoteCharacterAgent: agent state {0} for character {1} is none the agent knows; ignored",
                         code, GetCharacterId());
      break;
  }
}

void RemoteCharacterAgent::OnRevive(battle::ISceneItem* linkedObject, battle::IViewingProp*,
                                    std::pair<uint16_t, uint16_t> itemPair, int32_t) {
  Revive(IdPair(itemPair.first, itemPair.second), 0, linkedObject, {});
}

void RemoteCharacterAgent::ApplyFullState(const RemoteSnapshot& record) {
  ApplySnapshot(record);
  resyncPending_ = false;
}

}  // namespace kestrel::character

namespace kestrel::character {

RemoteSnapshot RemoteSnapshotFromState(const net::CharacterStateData& state) {
  RemoteSnapshot s;
  s.Position = NetConvert::ToVector3(state.Field6.Field1);
  s.Euler = NetConvert::ToVector3(state.Field6.Field2);
  s.PoseKind = static_cast<int32_t>(state.Field22.value);
  s.FirstItemId = state.Field17.Field1.value;
  s.SecondItemId = state.Field17.Field2.value;
  s.Life = static_cast<int32_t>(state.Field21.value);
  s.CountedA = RemoteSnapshot::CountedItem{static_cast<int32_t>(state.Field7.value),
                                           static_cast<int32_t>(state.Field8.value)};
  s.CountedB = RemoteSnapshot::CountedItem{static_cast<int32_t>(state.Field9.value),
                                           static_cast<int32_t>(state.Field10.value)};
  s.DisplayPair = IdPair(static_cast<int32_t>(state.Field11.value), static_cast<int32_t>(state.Field12.value));
  if (state.Field32) {
    const auto& body = state.Field32->Field2;
    s.Base.BodyPart = StateSnapshot::Body{body.Field3.value, body.Field4.value, state.Field32->Field1.value};
  }
  if (state.Field33) {
    s.Base.SecondPart = static_cast<int32_t>(state.Field33->Field1.value);
    s.Anchor = RemoteSnapshot::AnchorPart{static_cast<int32_t>(state.Field33->Field1.value), state.Field33->Field2.value};
  }
  for (const net::BattleData18& entry : state.Field34) {
    s.ItemStates.emplace_back(RemoteSnapshot::ItemState{static_cast<int32_t>(entry.Field1.value),
                                                        entry.Field2 ? static_cast<int32_t>(entry.Field2->value) : 0});
  }
  return s;
}

void ApplyRemoteCharacterState(battle::IBattleAgent& agent, const net::CharacterStateData& state) {
  auto* remote = dynamic_cast<RemoteCharacterAgent*>(&agent);
  if (!remote) {
    Log::Error("ApplyRemoteCharacterState: another player's agent is not a remote character agent; state dropped");
    return;
  }
  remote->ApplyFullState(RemoteSnapshotFromState(state));
}

void RemoteCharacterAgent::OnItemTargetChanged() {
  Character* c = GetCharacterRef();
  if (!c) return;
  if (GetItemTarget().target) {
    battle::CommandCenter::PlayAction(c, kTargetUseAction, {1.0f, 1.0f});
  } else if (c->GetActionId() == kTargetUseAction) {
    battle::CommandCenter::ClearAction(c);
  }
}

}  // namespace kestrel::character
