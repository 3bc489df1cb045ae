// What battle messages and other code reach through the local agent: the
// item controllers by item id (counted and mode items, item windows), the
// movement state, the item notice, and the small queries and forwarders the
// interface and the item code read.

#include "battle/RequestSender.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/core/ItemUseController.h"
#include "character/core/ItemReleaseNotice.h"
#include "character/items/ItemModeController.h"
#include "character/items/ScoutDroneController.h"
#include "config/tables/WeaponPartRules.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementState.h"
#include "character/movement/MovementStates.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
// Null when there is no sender or it is of another class, so the result must be tested before use.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

/// The controller of the item id as the class; another class (or none) is logged with what was asked.
template <class T>
T* ControllerAs(const LocalCharacterAgent& agent, uint16_t slotId, const char* what) {
  EquipmentController* controller = agent.FindController(slotId);
  // Casting a null pointer gives null, so a missing controller and one of the wrong class both end
  // in the same log line.
  auto* typed = dynamic_cast<T*>(controller);
  if (!typed)
    Log::ErrorFormat("LocalCharacterAgent: {0} for item {1}, whose controller is {2}; ignored", what, slotId,
                     controller ? "of another class" : "missing");
  return typed;
}
}  // namespace

// ---- items whose use the server confirms ----

namespace {
// Keeps two answers apart: found says the item has a controller of some class, while the returned
// pointer says it can take a confirmed use. Only a wrong class is logged here; a missing
// controller is left to the caller to see through found.
ItemUseController* UseControllerOf(const LocalCharacterAgent& agent, uint16_t itemId, bool& found, const char* what) {
  EquipmentController* controller = agent.FindController(itemId);
  found = controller != nullptr;
  auto* use = dynamic_cast<ItemUseController*>(controller);
  if (controller && !use)
    Log::ErrorFormat("LocalCharacterAgent: {0} for item {1}, whose controller takes no confirmed use; ignored", what,
                     itemId);
  return use;
}
}  // namespace

// The return value tells whether the item has a controller, not whether the answer was used: a
// controller of the wrong class still gives true.
bool LocalCharacterAgent::ApplyItemUseResult(uint16_t itemId, bool accepted, bool announce) {
  bool found = false;
  if (ItemUseController* use = UseControllerOf(*this, itemId, found, "an item use answer")) use->OnUseResult(accepted, announce);
  return found;
}

// Returns the same kind of answer as ApplyItemUseResult: false only when the item has no
// controller.
bool LocalCharacterAgent::ConsumeItem(uint16_t itemId) {
  bool found = false;
  if (ItemUseController* use = UseControllerOf(*this, itemId, found, "an item's end of use")) use->EndUse();
  return found;
}

bool LocalCharacterAgent::NotifyItemReleased(uint16_t slot) {
  EquipmentController* controller = FindController(slot);
  if (!controller) {
    Log::ErrorFormat("LocalCharacterAgent: a release of item {0}'s object, which has no controller; ignored", slot);
    return false;
  }
  // A controller that does not listen for releases has nothing to do on one.
  if (auto* notice = dynamic_cast<IItemReleaseNotice*>(controller)) notice->OnReleased();
  return true;
}

// ---- counted and mode items ----

void LocalCharacterAgent::ForwardItemReady(uint16_t slotId) {
  if (auto* c = ControllerAs<ScoutDroneController>(*this, slotId, "a ready notice")) c->MarkRemoteReady();
}

void LocalCharacterAgent::ForwardItemCount(uint16_t slotId) {
  if (auto* c = ControllerAs<ScoutDroneController>(*this, slotId, "a count notice")) c->CarReturned();
}

void LocalCharacterAgent::ForwardItemCharge(uint16_t slotId, bool start, int32_t quiet) {
  if (auto* c = ControllerAs<ScoutDroneController>(*this, slotId, "a charge notice")) c->StartCountdown(start, quiet != 0);
}

void LocalCharacterAgent::ForwardItemMode(int32_t first, int32_t second, uint16_t slotId) {
  if (auto* c = ControllerAs<ItemModeController>(*this, slotId, "a mode notice")) c->SetSpawnStage(first, second);
}

void LocalCharacterAgent::SetAgentTarget(int32_t first, int32_t second, int32_t slotId) {
  // Checked before the narrowing cast, because 65536 would otherwise wrap to 0 and reach the
  // controller of item 0.
  if (slotId < 0 || slotId > 0xFFFF) {
    Log::ErrorFormat("LocalCharacterAgent: a mode notice names item {0}, outside the slot ids; ignored", slotId);
    return;
  }
  ForwardItemMode(first, second, static_cast<uint16_t>(slotId));
}

// ---- item windows ----

engine::Vector2 LocalCharacterAgent::SetItemWindow(bool second, int32_t rowId, float duration, float offset) {
  const std::optional<uint16_t> slot = config::CharacterItemSlot(rowId);  // logs a missing row
  if (!slot) return {};
  EquipmentController* controller = FindController(*slot);
  if (!controller) {
    Log::ErrorFormat("LocalCharacterAgent: no controller for item {0} (row {1}); no window", *slot, rowId);
    return {};
  }
  return second ? controller->SetWindowB(duration, offset) : controller->SetWindowA(duration, offset);
}

// ---- the movement state ----

void LocalCharacterAgent::ForwardToMoveState(int32_t value) { ForwardServerValue(value); }

// True only in the rappel state, and only while that state allows an item switch. In all other
// states the answer is false, even if they would allow one.
bool LocalCharacterAgent::CanUseFromCurrentMoveState() const {
  MovementState* current = GetCurrentMovementState();
  return movement_ && current && current == &movement_->rappel && current->AllowsItemSwitch();
}

// ---- small queries and forwarders ----

void LocalCharacterAgent::SendObjectPosition(ecs::PackedId objectId) {
  const Character* c = GetCharacterRef();
  battle::RequestSender* sender = Sender();
  if (!c || !sender) return;
  const engine::Vector3 p = c->GetPosition();
  // Only the position is filled in; the last four values go out as absent, not as zero.
  sender->SendMessage92(objectId.value, {p.x, p.y, p.z, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
}

bool LocalCharacterAgent::IsAttribute15Zero() const {
  const Character* c = GetCharacterRef();
  return c && c->HasZeroAttribute15();
}

int32_t LocalCharacterAgent::GetItemSlotId(int32_t equipmentId) { return Character::GetSlotIdOfEquipment(equipmentId); }

// The spawn record's team comes first, and the character's own is used only without that record.
// No character gives 0.
int32_t LocalCharacterAgent::GetTeamId() const {
  const Character* c = GetCharacterRef();
  if (!c) return 0;
  const battle::CharacterSpawnInfo* spawn = c->GetSpawnInfo();
  return spawn ? spawn->GetTeamId() : c->GetTeamId();
}

// An attribute that is not set reads as the default 0, so it counts the same as one stored as 0.
bool LocalCharacterAgent::HasAttribute(int32_t id) const {
  const Character* c = GetCharacterRef();
  return c && c->GetAttributes().GetValue(id, 0) != 0;
}

int32_t LocalCharacterAgent::GetBuffHintValue() const {
  Character* c = GetCharacterRef();
  const battle::BuffSet* buffs = c ? c->GetBuffSet() : nullptr;
  return buffs ? buffs->GetFirstStateValue() : 0;
}

void LocalCharacterAgent::SetDisplayPairWithMode(int32_t first, int32_t second, std::optional<int32_t> mode,
                                                 std::optional<engine::Vector3> extra) {
  if (Character* c = GetCharacter()) c->SetDisplayPair(IdPair{first, second}, mode, extra);
}

// ---- the character's cover ----

void LocalCharacterAgent::SetCoverQuery(CoverQuery query) { CoverQueryRef() = std::move(query); }

// One query shared by all local agents, created on first use and empty until SetCoverQuery fills
// it.
LocalCharacterAgent::CoverQuery& LocalCharacterAgent::CoverQueryRef() {
  static CoverQuery query;
  return query;
}

// The probe starts a little above the character's position. Without a character or an installed
// query the answer is no cover. It also runs on every position change, through
// OnCharacterPositionChanged, so the query should stay cheap.
void LocalCharacterAgent::UpdateCoverTest() {
  if (!coverTestEnabled_) return;
  const Character* c = GetCharacterRef();
  const CoverQuery& query = CoverQueryRef();
  isUnderCover_ = c && query && query(c->GetPosition() + engine::Vector3{0, kCoverProbeRaise, 0});
}

void LocalCharacterAgent::SetCoverTestEnabled(bool on) {
  if (on == coverTestEnabled_) return;
  coverTestEnabled_ = on;
  // Switching on tests at once; otherwise the flag would keep its old value until the character
  // next moved.
  UpdateCoverTest();
}

// ---- the slot controllers ----

EquipmentController* LocalCharacterAgent::GetSlotControllerFor(const Equipment* item) const {
  return item ? FindController(item->GetSlotId()) : nullptr;
}

// Creates the missing controllers for the two loadout items and the three fixed ones, once per
// agent. The flag is raised first, so a call made from inside the creation returns at once.
void LocalCharacterAgent::EnsureItemControllers() {
  if (itemControllersMade_) return;
  itemControllersMade_ = true;
  Character* c = GetCharacter();
  if (!c) return;
  // Each item gets the controller of its class; one already made for its slot is kept.
  bool made = false;
  for (Equipment* item : {c->GetLoadoutEquipment1(), c->GetLoadoutEquipment2()}) {
    // The creation stands before the "|| made" on purpose. The other way round, the first success
    // would short-circuit the rest and the second item would get no controller.
    if (item && !GetSlotControllerFor(item)) made = CreateController(*item) != nullptr || made;
  }
  for (Equipment* item : {c->GetFixedEquipment3(), c->GetFixedEquipment4(), c->GetFixedEquipment5()}) {
    if (item && !FindController(item->GetSlotId())) made = CreateController(*item) != nullptr || made;
  }
  // The cached slot pointers are refreshed only when something new was made.
  if (made) CacheSlotControllers();
}

void LocalCharacterAgent::CacheSlotControllers() {
  Character* c = GetCharacter();
  if (!c) return;
  // A slot whose item or controller is missing keeps the pointer cached before, rather than being
  // cleared.
  if (EquipmentController* primary = GetSlotControllerFor(c->GetLoadoutEquipment1())) primarySlotController_ = primary;
  if (EquipmentController* alternate = GetSlotControllerFor(c->GetLoadoutEquipment2()))
    alternateSlotController_ = alternate;
  // Body mode 2 means the alternate slot is the one in hand; every other mode takes the primary
  // slot.
  EquipmentController* side = c->GetBodyMode() == 2 ? alternateSlotController_ : primarySlotController_;
  if (side) {
    Equipment& item = side->GetItem();
    // An item whose effective item is another one gets a switch queued to its own controller, with
    // nothing as the second half of the pair.
    if (item.GetEffectiveItem() != &item) pendingSwitch_ = ControllerPair{side, nullptr, {}};
  }
  UpdateHandModeFromHeld();
}

}  // namespace kestrel::character
