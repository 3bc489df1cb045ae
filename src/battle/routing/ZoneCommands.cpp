/*
 * Runs received messages against the map's fixed objects, destructible props and region volumes.
 * Each of those commands finds its target by the id in the message when it runs, and a missing
 * target ends it without a change. Some act on the object directly, while the record, float and
 * stage values go through the CommandCenter facade. The two context event commands have no target
 * object and raise events on the battle context instead. Where PrepareReplay is defined here, it
 * repeats the lookup and takes back what Execute did, so that the command can run again.
 */
#include "battle/routing/ZoneCommands.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/ZoneObjects.h"
#include "battle/requests/NetConvert.h"
#include "battle/routing/SceneItemCommands.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "core/Log.h"
#include "world/level/RegionVolume.h"
#include "world/objects/DestructibleProp.h"

namespace kestrel::battle::routing {

namespace {
// Null both without a battle context and when the lookup gives no object of type T under the id,
// so callers need a single test.
template <class T>
T* Prop(BattleContext* context, uint32_t id) {
  return context ? context->GetSceneProp<T>(static_cast<int32_t>(id)) : nullptr;
}

// The stage, value and point pushes reach every fixed object of the map that holds them by its
// scene id, the zones and the barricade slots alike; the zone's own operations stay the zones'.
template <class P>
IProperty<P>* Field(BattleContext* context, uint32_t id) {
  // The lookup is by property and not by object class, so an object without property P gives null
  // even if its id exists.
  return Prop<IProperty<P>>(context, id);
}

std::vector<int32_t> IdsOf(const net::BattleMessage47& m) {
  std::vector<int32_t> ids;
  ids.reserve(m.Data.Field3.GetCount());
  for (const auto& id : m.Data.Field3.Items()) ids.push_back(static_cast<int32_t>(static_cast<uint32_t>(id)));
  return ids;
}

// A destroyed device counts as missing, so neither the trigger nor its revert reaches it.
ISwitchableObject* Device(BattleContext* context, uint32_t id) {
  ISwitchableObject* device = Prop<ISwitchableObject>(context, id);
  return device && !device->IsDestroyed() ? device : nullptr;
}
}  // namespace

void ZoneActivationCommand::Execute() {
  if (IZone* zone = Prop<IZone>(GetBattleContext(), static_cast<uint32_t>(message_->Data.Field1))) {
    zone->Activate(IdsOf(*message_), NetConvert::ToVector3(message_->Data.Field2));
  }
}

// Passes the same id list that Execute activated; the position is not needed to deactivate.
void ZoneActivationCommand::PrepareReplay() {
  if (IZone* zone = Prop<IZone>(GetBattleContext(), static_cast<uint32_t>(message_->Data.Field1))) {
    zone->Deactivate(IdsOf(*message_));
  }
}

void ZoneFlagCommand::Execute() {
  if (IZone* zone = Prop<IZone>(GetBattleContext(), message_->Data.Field1.value)) zone->SetFlag(message_->Data.Field2.value);
}

void ZoneRecordCommand::Execute() {
  const uint32_t id = message_->Data.Field1.value;
  auto* record = Field<prop::SetRecord>(GetBattleContext(), id);
  auto* stage = Field<prop::SetStage>(GetBattleContext(), id);
  // Both properties are looked up before either is written, so an object holding only one of them
  // is left unchanged.
  if (!record || !stage) return;
  CommandCenter::SetRecord(record, PointRecord{true, NetConvert::ToVector3(message_->Data.Field2)});
  CommandCenter::SetStageA(stage, 0);
}

void ZoneFloatCommand::Execute() {
  // The facade submits nothing when the object already holds the value.
  if (auto* value = Field<prop::SetFloatA>(GetBattleContext(), message_->Data.Field1.value)) {
    CommandCenter::SetFloatA(value, message_->Data.Field2.value);
  }
}

// Sets the stage, and for stage 0 with an object id present first records the height offset of the
// character that owns the id. A missing session, character or record property skips only the
// record; the stage is still set.
void ZoneStageCommand::Execute() {
  const auto& d = message_->Data;
  const auto id = static_cast<uint32_t>(d.Field1);
  auto* zone = Field<prop::SetStage>(GetBattleContext(), id);
  if (!zone) return;
  const int32_t stage = d.Field3;
  if (stage == 0 && d.Field2) {
    BattleSession* session = GetSession();
    // The owner is in bits 32-39 of the packed id: 0x0300000007 gives player 3.
    const int owner = static_cast<int>((d.Field2->value >> 32) & 0xFF);
    // The record is the character's height offset; characters of other kinds have none.
    auto* character = dynamic_cast<character::Character*>(session ? session->FindCharacter(owner) : nullptr);
    if (auto* record = character ? Field<prop::SetRecord>(GetBattleContext(), id) : nullptr) {
      CommandCenter::SetRecord(record, PointRecord{true, character->ChannelValue(battle::channel::HeightOffset{})});
    }
  }
  CommandCenter::SetStageA(zone, stage);
}

// One message raises two events in a fixed order: first the relayed message as it came, then the
// reveal list built from its entries.
void ContextEventCommandA::Execute() {
  BattleContext* context = GetBattleContext();
  if (!context) return;
  context->RaiseRelayedMessageA(message_);
  // The same body is a reveal of side one's players: who reported it, and whom where.
  const auto& d = message_->Data;
  RevealList list;
  list.reporter = d.Field1.value;
  list.entries.reserve(d.Field5.GetCount());
  for (const auto& entry : d.Field5.Items()) list.entries.push_back({entry.Field1.value, NetConvert::ToVector3(entry.Field3)});
  context->RaiseSideOneRevealed(list);
}

void ContextEventCommandB::Execute() {
  // Receivers must any_cast to the exact type of message_, since std::any does not convert.
  if (BattleContext* context = GetBattleContext()) context->RaiseRelayedMessageC(std::any(message_));
}

void SwitchableObjectCommand::Execute() {
  if (ISwitchableObject* device = Device(GetBattleContext(), static_cast<uint32_t>(message_->Data.Field1))) {
    device->ApplyTrigger();
  }
}

void SwitchableObjectCommand::PrepareReplay() {
  if (ISwitchableObject* device = Device(GetBattleContext(), static_cast<uint32_t>(message_->Data.Field1))) {
    device->RevertTrigger();
  }
}

void ObjectTriggerCommand::Execute() {
  if (ITriggerObject* object = Prop<ITriggerObject>(GetBattleContext(), message_->Data.Field1.value)) object->Trigger();
}

void PropHitCommand::Execute() {
  auto* prop = Prop<world::DestructibleProp>(GetBattleContext(), message_->Data.Field2.value);
  if (!prop || prop->IsDestroyed()) return;
  // Keeps an absent field absent instead of turning it into 0.
  auto value = [](const std::optional<net::NetF32>& f) { return f ? std::optional<float>(f->value) : std::nullopt; };
  // Field4 is passed before Field3; the order of the arguments is not that of the message.
  prop->ReceiveLook(value(message_->Data.Field4), value(message_->Data.Field3));
}

// Breaks a prop once. A repeated break finds it destroyed, logs an error and stops, so the sounds,
// the break and the event do not run a second time.
void PropBreakCommand::Execute() {
  const auto& d = message_->Data;
  auto* prop = Prop<world::DestructibleProp>(GetBattleContext(), d.Field1.value);
  if (!prop || prop->IsDestroyed()) {
    Log::ErrorFormat("prop break: destructible prop {0} is {1}", d.Field1.value, prop ? "broken already" : "not there");
    return;
  }
  if (LocalTake::Is(d.Field2.value, d.Field3)) prop->PlayBreakSounds();
  // Whoever was using the prop is out of it before it breaks.
  prop->EnterUseState(false);
  prop->Break();
  if (BattleContext* context = GetBattleContext()) {
    // The prop's id fills only the low 32 bits of the packed id, so its owner bits are 0.
    context->RaiseObjectDestroyed(1, ecs::PackedId(static_cast<uint64_t>(d.Field1.value)));
  }
}

// Clears the destroyed state, since Execute would otherwise take the replayed break for a repeat
// and refuse it.
void PropBreakCommand::PrepareReplay() {
  auto* prop = Prop<world::DestructibleProp>(GetBattleContext(), message_->Data.Field1.value);
  if (prop && prop->IsDestroyed()) prop->SetDestroyed(false);
}

namespace {
std::vector<int32_t> ValuesOf(const net::BattleMessage52& m) {
  std::vector<int32_t> values;
  values.reserve(m.Data.Field3.GetCount());
  for (const auto& v : m.Data.Field3.Items()) values.push_back(v.value);
  return values;
}
}  // namespace

// The volume's state apply and revert are its view operations 10 (the byte and the values) and 11.
void VolumeStateCommand::Execute() {
  // Volumes come from their own static lookup, so unlike the props they need no battle context
  // here.
  if (world::RegionVolume* volume = world::RegionVolume::Find(static_cast<int32_t>(message_->Data.Field1.value))) {
    volume->ForwardViewOperation10(message_->Data.Field2.value, ValuesOf(*message_));
  }
}

// The revert takes no arguments: neither the byte nor the values are passed back to the volume.
void VolumeStateCommand::PrepareReplay() {
  if (world::RegionVolume* volume = world::RegionVolume::Find(static_cast<int32_t>(message_->Data.Field1.value))) {
    volume->ForwardViewOperation11();
  }
}

}  // namespace kestrel::battle::routing
