/*
 * Builds the local agent's listeners from the character's component records and keeps each in the
 * slot numbered by its record's entry. NotifyAttached must size the slot table first, since
 * StoreListener refuses an index outside it. Most factories then put either the listener or a
 * binding of its controller on the channel of the same index, if the slot has one. Each update
 * ticks the stored listeners and runs the controllers, and the remaining methods handle charge
 * notices and pass linked-object and camera phases to the held item.
 */
#include "character/local_agent/LocalCharacterAgent.h"

#include <memory>
#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/core/CharacterComponents.h"
#include "character/core/UseBindings.h"
#include "character/items/ExtraWeaponController.h"
#include "character/items/ItemModeController.h"
#include "character/local_agent/AgentListeners.h"
#include "character/local_agent/ControllerOfClass.h"
#include "character/local_agent/SensorListener.h"
#include "character/operations/TimedOperation.h"
#include "character/weapons/RemoteViewController.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "engine/Component.h"

namespace kestrel::character {

namespace {
using ChargeHandler = battle::ContextEvent<battle::ChargeNotice>::HandlerType;
}  // namespace

// The table is sized before the base class is notified, so slots exist for any listener created
// from there on. It is sized only while empty, so attaching again keeps the listeners already
// stored.
void LocalCharacterAgent::NotifyAttached() {
  // The character's entries name their slots by index, so the slots are as many as its component slots.
  if (const Character* c = GetCharacterRef(); c && sensorListeners_.empty()) sensorListeners_.resize(c->GetComponentCount());
  CharacterAgent::NotifyAttached();
}

// Null means either an index out of range, including the -1 of a record without an entry, or a
// slot not yet filled.
SensorListener* LocalCharacterAgent::GetSensorListener(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= sensorListeners_.size()) return nullptr;
  return sensorListeners_[static_cast<size_t>(index)].get();
}

// Takes ownership of the listener whatever the outcome. On success the returned pointer is only
// borrowed and dies when the slot is replaced. A refused listener is released before it is
// destroyed, and the null result tells the factory to skip registration.
SensorListener* LocalCharacterAgent::StoreListener(int32_t index, std::unique_ptr<SensorListener> listener) {
  if (index < 0 || static_cast<size_t>(index) >= sensorListeners_.size()) {
    Log::ErrorFormat("LocalCharacterAgent: listener index {0} outside the {1} slots", index, sensorListeners_.size());
    if (listener) listener->Release();
    return nullptr;
  }
  auto& slot = sensorListeners_[static_cast<size_t>(index)];
  // The old listener must be released before the assignment below, which destroys it.
  if (slot) slot->Release();
  slot = std::move(listener);
  return slot.get();
}

// Slots past kLastPanelSlot have no channel and a null requester is ignored, so factories can call
// this without checking either.
void LocalCharacterAgent::RegisterInChannel(int32_t index, IChannelRequester* requester) {
  if (index < 0 || index > kLastPanelSlot || !requester) return;
  AddChannelRequester(index, requester);
}

void LocalCharacterAgent::SetOnChannel(int channel, IChannelRequester* requester, bool on) {
  if (on)
    channels_.Add(requester, channel);
  else
    channels_.Remove(requester, channel);
}

void LocalCharacterAgent::UpdateListeners() {
  // By index: a tick may store a listener into a later slot.
  for (size_t i = 0; i < sensorListeners_.size(); ++i) {
    // Slots whose factory has not run, or whose listener was refused, are empty and skipped.
    if (SensorListener* listener = sensorListeners_[i].get()) listener->Tick();
  }
}

// ---- the listener factories ----

int32_t LocalCharacterAgent::RecordIndex(const CharacterComponent& record) {
  // A record without an entry gives -1, which StoreListener and RegisterInChannel both refuse.
  const CharacterEntry* entry = record.GetEntry();
  return entry ? entry->Index : -1;
}

Equipment* LocalCharacterAgent::RecordItem(const CharacterComponent& record) {
  // A component that holds its own item settles the answer, even if that item is null; the
  // character is asked only for the other component types.
  if (const auto* holding = dynamic_cast<const ItemHoldingComponent*>(&record)) return holding->GetItem();
  const Character* c = record.GetCharacter();
  if (!c) return nullptr;
  if (dynamic_cast<const EntryItemComponentA*>(&record)) return c->GetEntryEquipmentA();
  if (dynamic_cast<const EntryItemComponentB*>(&record)) return c->GetEntryEquipmentB();
  if (dynamic_cast<const ExtraItemComponent*>(&record)) return c->GetExtraEquipment();
  return nullptr;
}

namespace {
/// The item of a factory's record; a record without one is logged.
Equipment* NeedItem(const CharacterComponent& record, int32_t index, const char* listener) {
  Equipment* item = LocalCharacterAgent::RecordItem(record);
  if (!item) Log::ErrorFormat("LocalCharacterAgent: the {0} listener of slot {1} has no item", listener, index);
  return item;
}

/// A timed-operation binding (the item's operation) as the controller's use binding.
ItemUseBinding* InstallTimedBinding(EquipmentController& controller) {
  // The controller owns the new binding, so what is returned is a borrowed pointer read back from
  // its slot.
  controller.SetStateSlotB(std::make_unique<TimedUseBinding>(controller));
  return controller.GetStateSlotB();
}
}  // namespace

// The item comes from the agent's own character and not from the record, which supplies only the
// slot index.
SensorListener* LocalCharacterAgent::CreateExtraItemListener(const CharacterComponent& record) {
  const int32_t index = RecordIndex(record);
  const Character* c = GetCharacterRef();
  Equipment* extra = c ? c->GetExtraEquipment() : nullptr;
  if (!extra) {
    Log::ErrorFormat("LocalCharacterAgent: the extra-item listener of slot {0} finds no extra item", index);
    return nullptr;
  }
  EquipmentController* controller = ControllerOfClass<ExtraWeaponController>(*this, *extra);
  SensorListener* stored = StoreListener(index, std::make_unique<ExtraItemListener>(*this, controller));
  // Registration waits for a successful store, so a refused listener leaves nothing on a channel.
  // Without a controller the listener is still stored, but there is no binding to register.
  if (stored && controller) RegisterInChannel(index, InstallTimedBinding(*controller));
  return stored;
}

// The two loadout items reuse the agent's existing slot controllers, and any other item gets its
// controller from CreateController. The value of which selects the listener type: 0 for A, 1 for
// B, anything else for E.
SensorListener* LocalCharacterAgent::CreateSlotListener(const CharacterComponent& record, int which) {
  const int32_t index = RecordIndex(record);
  Equipment* item = NeedItem(record, index, "slot");
  if (!item) return nullptr;
  const Character* c = GetCharacterRef();
  EquipmentController* controller = nullptr;
  // Items are matched by identity, so a different item of the same kind does not count as the
  // loadout one.
  if (c && item == c->GetLoadoutEquipment1())
    controller = GetPrimarySlotController();
  else if (c && item == c->GetLoadoutEquipment2())
    controller = GetAlternateSlotController();
  else
    controller = CreateController(*item);
  if (controller) {
    // The same operation the item's panel button binds.
    const config::EquipmentRow* row = item->GetConfig();
    // An item without a config row binds operation 0.
    const int32_t operation = row ? row->GetOperationId35() : 0;
    controller->BindOperation(operation, TimedOperation::ValueOf(operation));
  }
  std::unique_ptr<SensorListener> made;
  if (which == 0)
    made = std::make_unique<SlotListenerA>(*this, controller);
  else if (which == 1)
    made = std::make_unique<SlotListenerB>(*this, controller);
  else
    made = std::make_unique<SlotListenerE>(*this, controller);
  SensorListener* stored = StoreListener(index, std::move(made));
  // The index range is tested here too because SetChannelIndex must only be told of a slot that
  // has a channel. A listener at kLastPanelSlot + 1 is stored and ticked but gets neither a
  // registration nor a channel index.
  if (stored && controller && index >= 0 && index <= kLastPanelSlot) {
    RegisterInChannel(index, controller->GetStateSlotB());
    if (auto* indexed = dynamic_cast<IChannelIndexed*>(controller)) indexed->SetChannelIndex(index);
  }
  return stored;
}

// The listener itself is the channel's requester here, not a binding of its controller, so it is
// registered even when the controller is null. The controller is also handed to the agent as its
// auxiliary one.
SensorListener* LocalCharacterAgent::CreateAuxiliaryListener(const CharacterComponent& record) {
  const int32_t index = RecordIndex(record);
  Equipment* item = NeedItem(record, index, "auxiliary");
  if (!item) return nullptr;
  EquipmentController* controller = ControllerOfClass<RemoteViewController>(*this, *item);
  if (controller) SetAuxiliaryController(controller);
  SensorListener* stored = StoreListener(index, std::make_unique<AuxiliaryListener>(*this, controller));
  if (stored) RegisterInChannel(index, stored);
  return stored;
}

// As with the auxiliary listener, the channel talks to the listener directly; a record without an
// item creates nothing.
SensorListener* LocalCharacterAgent::CreateListenerF(const CharacterComponent& record) {
  const int32_t index = RecordIndex(record);
  Equipment* item = NeedItem(record, index, "item");
  if (!item) return nullptr;
  SensorListener* stored = StoreListener(index, std::make_unique<ItemListenerF>(*this, CreateController(*item)));
  if (stored) RegisterInChannel(index, stored);
  return stored;
}

// Needs no item and joins no channel, so its slot only receives ticks.
SensorListener* LocalCharacterAgent::CreatePassiveListener(const CharacterComponent& record) {
  return StoreListener(RecordIndex(record), std::make_unique<PassiveListener>(*this));
}

// Needs no item: the record gives only the index, used for both the slot and the channel.
SensorListener* LocalCharacterAgent::CreateListener9003(const CharacterComponent& record) {
  const int32_t index = RecordIndex(record);
  SensorListener* stored = StoreListener(index, std::make_unique<Listener9003>(*this));
  if (stored) RegisterInChannel(index, stored);
  return stored;
}

// Requires an item from the record, but its channel gets a timed binding on the controller, as for
// the extra item. With no controller the listener is stored without a channel.
SensorListener* LocalCharacterAgent::CreateModeListener(const CharacterComponent& record) {
  const int32_t index = RecordIndex(record);
  Equipment* item = NeedItem(record, index, "mode");
  if (!item) return nullptr;
  ItemModeController* controller = ControllerOfClass<ItemModeController>(*this, *item);
  SensorListener* stored = StoreListener(index, std::make_unique<ModeListener>(*this, controller));
  if (stored && controller) RegisterInChannel(index, InstallTimedBinding(*controller));
  return stored;
}

// ---- per-frame and snapshot hooks of the controllers ----

void LocalCharacterAgent::UpdateControllers() {
  // The held item updates before the active controller is looked up, so the pending-switch check
  // sees any change that update made. The pass over all controllers comes last.
  if (held_) held_->OnHeldUpdate();
  if (EquipmentController* inUse = GetActiveEquipmentController()) inUse->CheckPendingSwitch();
  // By index: an update may add a controller.
  for (size_t i = 0; i < controllers_.size(); ++i) controllers_[i].second->OnAgentUpdate();
}

void LocalCharacterAgent::NotifySnapshotApplied() {
  // Going by index lets a callback add a controller during the pass without invalidating the loop,
  // and the new one is reached too.
  for (size_t i = 0; i < controllers_.size(); ++i) controllers_[i].second->OnSnapshotApplied();
}

// ---- charge notices ----

void LocalCharacterAgent::SubscribeChargeNotices() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // A live subscription makes this return, so repeated calls add the handler once. If the earlier
  // notices object has been destroyed, lock() gives null and the agent subscribes to the current
  // context's.
  if (!context || chargeNotices_.lock()) return;
  std::shared_ptr<battle::ChargeNotices> notices = battle::ChargeNotices::Of(*context);
  notices->Noticed.Add(ChargeHandler::Bind<&LocalCharacterAgent::OnChargeNotice>(*this));
  // Only a weak reference is kept, so the agent does not prolong the life of the notices object.
  chargeNotices_ = notices;
}

void LocalCharacterAgent::UnsubscribeChargeNotices() {
  // If the notices object is already gone, its handler list went with it and only the reference is
  // cleared. Otherwise the same method and object are bound again so that Remove can match the
  // handler added earlier.
  if (std::shared_ptr<battle::ChargeNotices> notices = chargeNotices_.lock())
    notices->Noticed.Remove(ChargeHandler::Bind<&LocalCharacterAgent::OnChargeNotice>(*this));
  chargeNotices_.reset();
}

// ---- linked object and camera anchor ----

void LocalCharacterAgent::OnLinkedObjectPhase(battle::ISceneItem* item, int32_t phase, bool release, bool linked) {
  if (!GetCharacterRef()) return;
  SetLinkedObject(item, phase);
  // The link is recorded first, so the held item reacts with the new phase already in place. It is
  // told only in phase 3 or 4, and only when both release and linked are set.
  if ((phase == 3 || phase == 4) && release && linked && held_) held_->HandleInputPhase(kInteractionPhase);
}

void LocalCharacterAgent::OnCameraAnchorPhase(battle::IViewingProp* prop, int32_t phase, bool release) {
  if (!GetCharacterRef()) return;
  AnchorCameraAt(prop, phase);
  // Here phase 3 alone with release reaches the held item; a camera anchor has no linked condition
  // and phase 4 is not passed on.
  if (phase == 3 && release && held_) held_->HandleInputPhase(kInteractionPhase);
}

}  // namespace kestrel::character
