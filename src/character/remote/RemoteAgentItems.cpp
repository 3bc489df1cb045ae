// Another player's items: the modules by slot, switching between items with
// the local player's timing rules (a pair the rules call inconsistent is
// logged and ignored, since it can only come from reports), the item reports
// forwarded to modules, the body capsule and the view pose.

#include <algorithm>

#include "battle/commands/CommandCenter.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CameraRig.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/ICharacterView.h"
#include "character/core/RemoteModules.h"
#include "character/operations/AgentOperation.h"
#include "character/remote/BodyOverrideRemoteModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/Log.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

using battle::CommandCenter;
using engine::Quaternion;
using engine::Vector3;

namespace {
const settings::BattleSettings::RemoteAgentGroup& AgentValues() {
  return settings::BattleSettings::GetInstance().CharacterCore.RemoteAgent;
}
// Yields 0 for a null item or one without a config, so callers can test a missing item the same
// way as one that is of no loadout kind.
int32_t LoadoutKindOf(const Equipment* item) {
  return item && item->GetConfig() ? EquipmentRowUtil::GetLoadoutKind(item->GetConfig()) : 0;
}
float Lower(const Equipment* item) { return item ? item->GetActionTime54() : 0.0f; }
// The time is the product of the two numbers in the holster pair. With no item to put away there
// is nothing to wait for, so a null from gives 0.
float Timing(const Equipment* from, const Equipment* to, bool flag) {
  return from ? from->GetHolsterTimes(to, flag).GetProduct() : 0.0f;
}
// One test shared by every agent, since it lives at file scope and not in the object. While it is
// null, IsInTeamZone answers false.
RemoteCharacterAgent::TeamZoneTest teamZoneTest = nullptr;
}  // namespace

void RemoteCharacterAgent::SetTeamZoneTest(TeamZoneTest test) { teamZoneTest = test; }
RemoteCharacterAgent::TeamZoneTest RemoteCharacterAgent::GetTeamZoneTest() { return teamZoneTest; }

// ---- modules ----

void RemoteCharacterAgent::CreateLoadoutModules() {
  // Without a character nothing is touched. An empty loadout slot likewise leaves its module
  // pointer as it was.
  Character* c = GetCharacterRef();
  if (!c) return;
  // The slot's module is the one that acts, also when one was filed before.
  if (Equipment* item = c->GetLoadoutEquipment1()) {
    BuildModuleFor(item);
    loadoutModule1_ = FindModule(item->GetSlotId());
  }
  if (Equipment* item = c->GetLoadoutEquipment2()) {
    BuildModuleFor(item);
    loadoutModule2_ = FindModule(item->GetSlotId());
  }
}

// Finds before it makes, so calling it again for the same slot gives back the module already
// there, whatever its type. That is what lets several creators below share it.
RemoteEquipmentModule* RemoteCharacterAgent::PlainModuleFor(Equipment* item) {
  if (!item) return nullptr;
  RemoteEquipmentModule* m = FindModule(item->GetSlotId());
  return m ? m : MakeModule<RemoteEquipmentModule>(*item);
}

RemoteEquipmentModule* RemoteCharacterAgent::CreateModuleA() {
  Character* c = GetCharacterRef();
  return c ? PlainModuleFor(c->GetExtraEquipment()) : nullptr;
}

RemoteEquipmentModule* RemoteCharacterAgent::CreateModuleB() {
  Character* c = GetCharacterRef();
  return c ? PlainModuleFor(c->GetEntryEquipmentB()) : nullptr;
}

void RemoteCharacterAgent::CreateFixedModules() {
  Character* c = GetCharacterRef();
  if (!c) return;
  CreateModuleA();
  PlainModuleFor(c->GetEntryEquipmentA());
  CreateModuleB();
  PlainModuleFor(c->GetFixedEquipment4());
  PlainModuleFor(c->GetFixedEquipment5());
  if (Equipment* body = c->GetFixedEquipment3()) {
    // A module already filed under the body item's slot is taken as it is; a
    // BodyOverrideRemoteModule is made only when the slot has none.
    bodyOverrideModule_ = FindModule(body->GetSlotId());
    if (!bodyOverrideModule_) bodyOverrideModule_ = MakeModule<BodyOverrideRemoteModule>(*body);
  }
}

RemoteEquipmentModule* RemoteCharacterAgent::CreateAuxiliaryModule(Equipment* item) {
  // A null item returns early, so auxiliaryModule_ keeps the module from an earlier call.
  if (!item) {
    Log::Error("RemoteCharacterAgent: no auxiliary item");
    return nullptr;
  }
  RemoteEquipmentModule* m = FindModule(item->GetSlotId());
  auxiliaryModule_ = m ? m : MakeModule<RemoteEquipmentModule>(*item);
  return auxiliaryModule_;
}

RemoteEquipmentModule* RemoteCharacterAgent::CreateRecordModule(const OperationSlotDescription& record) {
  if (!record.item) {
    Log::ErrorFormat("RemoteCharacterAgent: the record of slot {0} names no item", record.slot);
    return nullptr;
  }
  // A second module for a taken slot would never hear a report.
  if (RemoteEquipmentModule* m = FindModule(record.item->GetSlotId())) return m;
  return MakeModule<RemoteRecordModule>(*record.item);
}

// Resolves in a fixed order: the cached loadout modules by item identity, then whatever is filed
// under the slot, and only then a newly built module.
RemoteEquipmentModule* RemoteCharacterAgent::GetModuleForRecord(const OperationSlotDescription& record) {
  Character* c = GetCharacterRef();
  Equipment* item = record.item;
  if (!item) {
    Log::ErrorFormat("RemoteCharacterAgent: the record of slot {0} names no item", record.slot);
    return nullptr;
  }
  // The cached pointer is returned even when it is null, with no fall back to the slot lookup, so
  // CreateLoadoutModules has to have run before records of loadout items are resolved.
  if (c && item == c->GetLoadoutEquipment1()) return loadoutModule1_;
  if (c && item == c->GetLoadoutEquipment2()) return loadoutModule2_;
  if (RemoteEquipmentModule* m = FindModule(item->GetSlotId())) return m;
  return BuildModuleFor(item);
}

RemoteEquipmentModule* RemoteCharacterAgent::GetModuleById(int32_t id) const {
  // The slot is the low 16 bits: id 0x00020005 looks up slot 5. Zero and negative ids are turned
  // away first, even if their low bits would name a slot.
  if (id <= 0) return nullptr;
  return FindModule(static_cast<uint16_t>(id & 0xFFFF));
}

// The body override wins while the character has one and its module exists; next comes the second
// loadout module in body mode 2; the first loadout module is the fallback. The result can be null,
// so callers check it.
RemoteEquipmentModule* RemoteCharacterAgent::GetBodyModule() const {
  Character* c = GetCharacterRef();
  if (c && c->GetBodyOverride() && bodyOverrideModule_) return bodyOverrideModule_;
  if (c && c->GetBodyMode() == 2 && loadoutModule2_) return loadoutModule2_;
  return loadoutModule1_;
}

// The module must not be null, because typeid dereferences it. A missing character or local player
// is printed as config 0.
void RemoteCharacterAgent::LogModuleOfOtherType(int32_t id, const RemoteEquipmentModule* module) const {
  battle::IBattleAgent* localAgent = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* local = localAgent ? localAgent->GetCharacter() : nullptr;
  Log::ErrorFormat("RemoteCharacterAgent: the module under {0} is a {1} (character config {2}, local player config {3})",
                   id, typeid(*module).name(), GetCharacterRef() ? GetCharacterRef()->GetSpawnConfigId() : 0,
                   local ? local->GetSpawnConfigId() : 0);
}

// ---- equipping ----

void RemoteCharacterAgent::SetEquipmentPair(const ItemPair& pair) {
  Character* c = GetCharacterRef();
  if (!c || !pair.First) return;
  // The pair's first item becomes the active id and its second the item id. Unlike
  // SetItemIdsDirect, this always writes both, with 0 standing for no second item.
  CommandCenter::SetActiveItemId(c, pair.First->GetSlotId());
  CommandCenter::SetItemId(c, pair.Second ? pair.Second->GetSlotId() : uint16_t{0});
}

void RemoteCharacterAgent::SetItemIdsDirect(const ItemPair& pair) {
  Character* c = GetCharacterRef();
  if (!c || !pair.First) return;
  // Only a missing second item is written here, as 0. A second item that is present leaves the
  // item id alone, which is why the lowering path in EquipPairAnimated calls SetEquipmentPair as
  // well.
  if (!pair.Second) CommandCenter::SetItemId(c, uint16_t{0});
  CommandCenter::SetActiveItemId(c, pair.First->GetSlotId());
}

// Goes through the draw and lower animations, while EquipBodyDefaultDirect only writes the ids.
// Both do nothing when there is no body module.
void RemoteCharacterAgent::EquipBodyDefault() {
  RemoteEquipmentModule* body = GetBodyModule();
  if (body) EquipPairAnimated(GetSwapPair(&body->GetItem()));
}

void RemoteCharacterAgent::EquipBodyDefaultDirect() {
  RemoteEquipmentModule* body = GetBodyModule();
  if (body) SetEquipmentPair(GetSwapPair(&body->GetItem()));
}

namespace {
void LogPair(const char* what, int characterId, const ItemPair& pair) {
  Log::ErrorFormat("RemoteCharacterAgent: character {0} reported {1} pair ({2}, {3}); ignored", characterId, what,
                   pair.First ? pair.First->GetEquipmentId() : 0, pair.Second ? pair.Second->GetEquipmentId() : 0);
}
}  // namespace

void RemoteCharacterAgent::EquipPairAnimated(const ItemPair& pair) {
  Character* c = GetCharacterRef();
  if (!c || !pair.First) return;
  // Both items are read before SetItemIdsDirect writes the ids, so the branches below compare the
  // report with what the character had on entry.
  Equipment* held = c->GetSelectedEquipment();
  Equipment* active = c->GetActiveEquipment();
  Equipment* first = pair.First;
  Equipment* second = pair.Second;
  // The module is found by the slot of the item being drawn, not through activeModule_. If there
  // is none the draw is logged and skipped, but the ids stay written.
  auto draw = [this](Equipment* moduleItem, bool alternate, const battle::FloatPair& timing) {
    if (RemoteEquipmentModule* m = FindModule(moduleItem->GetSlotId())) {
      m->PlayDraw(alternate, timing);
    } else {
      Log::ErrorFormat("RemoteCharacterAgent: no module for item {0} to draw", moduleItem->GetEquipmentId());
    }
  };
  // Writes the second id too, then lets the module that is active at this moment play its action.
  // The pair is captured by reference, which holds because the lambda is only called inside this
  // function.
  auto lower = [this, &pair] {
    SetEquipmentPair(pair);
    if (activeModule_) activeModule_->PlayAction53();
  };
  SetItemIdsDirect(pair);
  // With A held and B active, the pair (A, B) draws A with the alternate flag, (A, none) only
  // changes the ids, and (A, C) takes the lowering path.
  if (active && held == first) {
    if (!second) return;
    if (second == active) {
      draw(first, true, first->GetDrawTimes(held, true));
    } else if (held != second) {
      lower();
    } else {
      LogPair("an inconsistent", GetCharacterId(), pair);
    }
  } else if (active && active == first) {
    if (second) {
      if (held == second || second == active) {
        LogPair(held == second ? "an unsupported" : "an inconsistent", GetCharacterId(), pair);
      } else {
        lower();
      }
    } else if (held) {
      draw(active, false, active->GetDrawTimes(held, false));
    }
  } else if (!active && held == first) {
    if (second) {
      if (held != second) lower();
    } else {
      draw(held, false, held->GetDrawTimes(held, false));
    }
  } else {
    draw(first, second == held, first->GetDrawTimes(held, second == held));
  }
}

// An empty optional means the pair contradicts the current items, while 0 means it is valid but
// needs no wait. BeginTimedSwitch depends on that difference: it refuses the first and starts a
// timer for the second.
std::optional<float> RemoteCharacterAgent::GetSwitchDuration(const ItemPair& pair) const {
  Character* c = GetCharacterRef();
  if (!c) return 0.0f;
  Equipment* held = c->GetSelectedEquipment();
  Equipment* active = c->GetActiveEquipment();
  Equipment* first = pair.First;
  Equipment* second = pair.Second;
  // Tested first so that a pair already in place costs nothing. Null counts as equal to null, so A
  // held, none active and the pair (A, none) gives 0.
  if (held == first && active == second) return 0.0f;
  if (active) {
    if (held == first) {
      if (second && (second == held || second == active)) return std::nullopt;
      // Only the active item leaves, so its own action time is the whole cost and the held item
      // adds nothing.
      return Lower(active);
    }
    if (active == first) {
      if (second && second == held) return 0.0f;
      if (second && second == active) return std::nullopt;
      return Timing(held, active, true);
    }
    // With A held and B active, the pair (C, A) keeps A as the second item, so only B's action
    // time counts. The pair (C, none) costs A's holster time toward C.
    if (second && second == held) return Lower(active);
    return Timing(held, first, false);
  }
  if (held == first) {
    if (second && second == held) return std::nullopt;
    return 0.0f;
  }
  // The held item stays on as the second one, so nothing has to be put away.
  if (second && second == held) return 0.0f;
  return Timing(held, first, false);
}

// False means the pair was refused and done will not run. True means it was accepted, not that
// done has run: it may be called at once, be handed to PlayHolster, or go unused where only
// PlayAction54 is played.
bool RemoteCharacterAgent::SwitchItemThen(std::function<void()> done, const ItemPair& pair,
                                          std::optional<float> start) {
  Character* c = GetCharacterRef();
  if (!c || !pair.First) return false;
  Equipment* held = c->GetSelectedEquipment();
  Equipment* active = c->GetActiveEquipment();
  Equipment* first = pair.First;
  Equipment* second = pair.Second;
  // A first item of a loadout kind is accepted only if it is already active and the held item is
  // the loadout item of that kind. For kind 1 the held item must be the first loadout item; any
  // other non-zero kind is checked against the second. Otherwise the refusal is silent.
  if (const int32_t k = LoadoutKindOf(first); k != 0) {
    Equipment* loadout = k == 1 ? c->GetLoadoutEquipment1() : c->GetLoadoutEquipment2();
    if (!active || active != first || held != loadout) return false;
  }
  // Moves done out of the parameter, so it may be called at most once per switch; each branch that
  // uses it returns straight after. Without an active module there is nothing to animate and done
  // runs immediately.
  auto switchOut = [&](Equipment* toward, bool flag) {
    if (activeModule_) {
      activeModule_->PlayHolster(std::move(done), flag, toward, start);
    } else if (done) {
      done();
    }
  };
  auto holster = [this] {
    if (activeModule_) activeModule_->PlayAction54();
  };
  if (held == first && active == second) {
    if (done) done();
    return true;
  }
  if (!active) {
    if (held != first) {
      // A null second item cannot get here, because held == first with nothing active and no
      // second item has already returned above. What remains is a new second item, which needs no
      // putting away.
      switchOut(first, false);
    } else if (second != held) {
      if (done) done();
    } else {
      LogPair("an inconsistent", GetCharacterId(), pair);
      return false;
    }
    return true;
  }
  if (held == first) {
    if (second && (second == held || second == active)) {
      LogPair("an inconsistent", GetCharacterId(), pair);
      return false;
    }
    holster();
    return true;
  }
  if (active != first) {
    // The held item carries on as the second one, so only the active item plays its action.
    // Otherwise the active module is put away toward the new first item.
    if (second && second == held) {
      holster();
    } else {
      switchOut(first, false);
    }
    return true;
  }
  if (second && (second == held || second == active)) {
    LogPair(second == held ? "an unsupported" : "an inconsistent", GetCharacterId(), pair);
    return false;
  }
  // The active item stays first, so the flag is true, the same value GetSwitchDuration passes when
  // it times this case.
  switchOut(active, true);
  return true;
}

// Returns the full time the switch takes, waiting included, or 0 when it is refused. On refusal no
// timer is started and done is dropped.
float RemoteCharacterAgent::BeginTimedSwitch(Equipment* item, std::function<void()> done) {
  Character* c = GetCharacterRef();
  // The item must be the very object the character keeps under that slot; another object with the
  // same slot id is refused.
  if (!c || !item || c->GetItem(item->GetSlotId()) != item) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} cannot switch to item {1}", GetCharacterId(),
                     item ? item->GetEquipmentId() : 0);
    return 0;
  }
  if (LoadoutKindOf(item) != 0) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} switches to item {1} of a loadout kind", GetCharacterId(),
                     item->GetEquipmentId());
    return 0;
  }
  const ItemPair pair = GetSwapPair(item);
  const std::optional<float> b = GetSwitchDuration(pair);
  if (!b) {
    LogPair("an inconsistent switch", GetCharacterId(), pair);
    return 0;
  }
  // The active item counts as the one switched from, with the held item as the fallback. The slot
  // is 0 when there was no item or when it is the target itself.
  Equipment* from = c->GetActiveEquipment() ? c->GetActiveEquipment() : c->GetSelectedEquipment();
  switchedFromSlot_ = from && from != item ? from->GetSlotId() : uint16_t{0};
  // If the pair needs 0.3 and the minimum is 0.5, the timer waits 0.2 and 0.5 is returned. If it
  // needs 0.8, the wait is 0 and 0.8 is returned.
  const float t = std::max(*b, settings::BattleSettings::GetInstance().CharacterCore.Movement.MinSwitchTime);
  // The switch starts late enough that the whole takes at least the minimum.
  BattleTimer::Start(itemTimer_, std::nullopt, t - *b)->OnCompleteWithTime([this, pair, done = std::move(done)](float end, float) {
    // The pair was chosen when the timer started, but SwitchItemThen reads the held and active
    // items again now, so a change made during the wait can still get the pair refused. The
    // callback holds this, so the agent must outlive the timer.
    SwitchItemThen(
        [this, pair, done] {
          // The timer is stopped and the ids written before done runs, so the caller's callback
          // already sees the new ids.
          StopItemTimer();
          SetItemIdsDirect(pair);
          if (done) done();
        },
        pair, end);
  });
  return t;
}

// Switches at once, with no timer and no minimum time, unlike BeginTimedSwitch. It also leaves
// switchedFromSlot_ unchanged.
void RemoteCharacterAgent::EquipByConfigTimed(int32_t id) {
  Character* c = GetCharacterRef();
  Equipment* item = c ? c->GetItem(static_cast<uint16_t>(id & 0xFFFF)) : nullptr;
  if (!item) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} has no item {1} to switch to", GetCharacterId(), id);
    return;
  }
  if (LoadoutKindOf(item) != 0) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} switches to item {1} of a loadout kind", GetCharacterId(),
                     item->GetEquipmentId());
    return;
  }
  const ItemPair pair = GetSwapPair(item);
  SwitchItemThen(
      [this, pair] {
        SetItemIdsDirect(pair);
        // Counted only when the switch completes, so refused pairs do not raise the number.
        ++GetRemoteActionStats().switches;
      },
      pair, std::nullopt);
}

// A slot without a module sets activeModule_ to null, after which the switch and show code skips
// its module calls.
void RemoteCharacterAgent::SelectHeldModule(uint16_t slot) { activeModule_ = FindModule(slot); }

void RemoteCharacterAgent::ChangeHeldItem(uint16_t slot) {
  Character* c = GetCharacterRef();
  if (!c) return;
  Equipment* held = c->GetSelectedEquipment();
  // The old item is hidden only if the character still selects it and it differs from the new
  // slot. A report for the item already held therefore never hides it.
  if (held && held->GetSlotId() != slot) {
    if (RemoteEquipmentModule* old = FindModule(held->GetSlotId())) {
      CommandCenter::Deactivate(&old->GetItem());
      old->OnHidden();
    }
  }
  // What gets shown is the module in activeModule_, not one looked up from slot, so
  // SelectHeldModule must already have run for that slot. The old item is deactivated above first,
  // so the two are not both active through this path.
  if (activeModule_) {
    activeModule_->OnShown();
    CommandCenter::Activate(&activeModule_->GetItem());
  }
}

// ---- item reports ----

void RemoteCharacterAgent::PlaceItemObject(int32_t id, const std::vector<std::any>* list, std::any a, std::any b,
                                           const Vector3& position, const Vector3& euler) {
  ScenePlacementRecord placement(position, Quaternion::Euler(euler), std::move(a), std::move(b));
  if (list) placement.List = *list;
  // Only the low 8 bits name the slot here, so id 0x0305 goes to slot 5. The raise and item action
  // reports use the low 16 bits instead.
  if (RemoteEquipmentModule* m = GetModuleOfType<RemoteEquipmentModule>(id & 0xFF)) m->OnPlacement(placement);
}

void RemoteCharacterAgent::AttachItemObject(ecs::PackedId objectId, const std::any& object) {
  const uint16_t slot = static_cast<uint16_t>(objectId.ToUInt64() & 0xFFFF);
  if (RemoteEquipmentModule* m = ModuleForNotice(slot, "item object")) m->OnItemObject(object);
}

void RemoteCharacterAgent::ItemObjectValue(int32_t id, const std::any& value) {
  // An empty value is dropped before any module is looked up.
  if (!value.has_value()) return;
  if (RemoteEquipmentModule* m = ModuleForNotice(static_cast<uint16_t>(id & 0xFF), "item object value")) {
    m->OnItemObjectValue(value);
  }
}

void RemoteCharacterAgent::RaiseItemObject(int32_t id) {
  RemoteEquipmentModule* m = ModuleForNotice(static_cast<uint16_t>(id & 0xFFFF), "raise");
  if (!m) return;
  // The item is made active before it is raised, so the module's Raise starts with its item
  // already in place.
  SetActiveItem(&m->GetItem());
  m->Raise();
}

void RemoteCharacterAgent::SwitchOutItem(Equipment* item) {
  if (!item) return;
  if (RemoteEquipmentModule* m = ModuleForNotice(item->GetSlotId(), "switch out")) {
    // Uses the item's own module, not activeModule_, and passes an empty callback, so no ids are
    // written when the holster ends.
    m->PlayHolster({}, true, item, std::nullopt);
  }
}

void RemoteCharacterAgent::LinkedDeviceReport(int32_t target, int32_t type) {
  if (!linkedDeviceModule_) {
    Log::ErrorFormat("RemoteCharacterAgent: character {0} has no linked device for report ({1}, {2})",
                     GetCharacterId(), target, type);
  } else {
    linkedDeviceModule_->Report(target, type);
  }
  // Runs whether or not a linked device was there to take the report.
  HoldFollow();
}

// Gives null when the slot has no record-driven module, and the action is then dropped. The letter
// in what only serves the log message.
RemoteRecordModule* RemoteCharacterAgent::RecordModule(int32_t id, const char* what) const {
  RemoteRecordModule* m = FindModuleAs<RemoteRecordModule>(static_cast<uint16_t>(id & 0xFFFF), "record-driven module");
  if (!m) Log::ErrorFormat("RemoteCharacterAgent: item action {0} of character {1} ignored", what, GetCharacterId());
  return m;
}

void RemoteCharacterAgent::ActivateItem(int32_t id) {
  if (auto* m = FindModuleAs<IActivatableModule>(static_cast<uint16_t>(id & 0xFFFF), "activatable module")) {
    m->Activate();
  }
}

void RemoteCharacterAgent::ItemActionA(int32_t a, int32_t id, const std::array<float, 7>& values) {
  RemoteRecordModule* m = RecordModule(id, "A");
  if (!m) return;
  // Of the lettered item actions, only this one also makes its item the active one.
  SetActiveItem(&m->GetItem());
  m->PlayActionA(a, values);
}

void RemoteCharacterAgent::ItemActionB(int32_t id, int32_t b, int32_t c, int32_t d, const Vector3& position,
                                       const Quaternion& rotation) {
  RemoteRecordModule* m = RecordModule(id, "B");
  if (!m) return;
  // The report places the mount bounds' centre; the item stands at its origin.
  const Vector3 corrected = position - rotation * AgentValues().MountBoundsCentre;
  // The centre is in the item's own axes, so it is rotated before it is subtracted. With a centre
  // of (0, 0.5, 0) and a reported position of (2, 1, 3), no rotation gives (2, 0.5, 3), and half a
  // turn about Z gives (2, 1.5, 3).
  m->PlayActionB(b, d, c, corrected, rotation);
}

void RemoteCharacterAgent::ItemActionC(int32_t a, int32_t id) {
  if (RemoteRecordModule* m = RecordModule(id, "C")) m->PlayActionC(a);
}

void RemoteCharacterAgent::ItemActionD(int32_t a, int32_t id) {
  if (RemoteRecordModule* m = RecordModule(id, "D")) m->PlayActionD(a);
}

void RemoteCharacterAgent::ItemActionE(int32_t a, int32_t b, int32_t id) {
  if (RemoteRecordModule* m = RecordModule(id, "E")) m->PlayActionE(a, b);
}

void RemoteCharacterAgent::ItemObjectA(int32_t id) {
  if (auto* m = GetModuleOfType<IItemObjectReportModule>(id & 0xFF)) m->OnItemObjectA();
}

void RemoteCharacterAgent::ItemObjectB(int32_t id) {
  if (auto* m = GetModuleOfType<IItemObjectReportModule>(id & 0xFF)) m->OnItemObjectB();
}

const IItemObjectSource* RemoteCharacterAgent::ObjectSourceFor(const battle::IItemObject& object) const {
  const uint16_t slot = static_cast<uint16_t>(object.GetId().ToUInt64() & 0xFFFF);
  RemoteEquipmentModule* m = ModuleForNotice(slot, "item object query");
  if (!m) return nullptr;
  // It is the item that must implement the source interface, not its module. The returned pointer
  // belongs to the item and is null if either step fails.
  const auto* source = dynamic_cast<const IItemObjectSource*>(&m->GetItem());
  if (!source) Log::ErrorFormat("RemoteCharacterAgent: the item of slot {0} owns no objects", slot);
  return source;
}

std::any RemoteCharacterAgent::ItemObjectQuery(const battle::IItemObject& object) const {
  const IItemObjectSource* source = ObjectSourceFor(object);
  // An empty any stands for a failed lookup, so callers should test has_value before casting.
  return source ? source->QueryObject(object) : std::any{};
}

std::any RemoteCharacterAgent::ItemObjectQuery2(const battle::IItemObject& object, int32_t value) const {
  const IItemObjectSource* source = ObjectSourceFor(object);
  return source ? source->QueryObject(object, value) : std::any{};
}

// ---- body capsule ----

void RemoteCharacterAgent::UpdateCapsule() {
  Character* c = GetCharacterRef();
  if (!c) return;
  const auto& v = AgentValues();
  const int32_t state = c->GetMotionState();
  // State 49 differs only in this offset: the switch below does not list it, so it keeps
  // StandHeight. Every other state puts the centre back to 0.
  SetCapsuleCentreZ(state == 49 ? v.CrawlCentreZ : 0.0f);
  float h = v.StandHeight;
  switch (state) {
    case 4: case 5: case 22: case 23: case 31: case 32: case 35: case 36:
    case 42: case 43: case 44: case 45: case 46: case 47: case 48:
      // The height of a sphere with that radius: a LowRadius of 0.4 gives 0.8.
      h = 2 * v.LowRadius;
      break;
    case 18: case 19: case 20: case 21: case 27: case 28: case 29: case 30:
      h = v.RopeHeight;
      break;
    case 3: case 8: case 24: case 34:
      h = v.MidHeight;
      break;
    default:
      break;
  }
  SetCapsuleHeight(h);
}

void RemoteCharacterAgent::SetCapsuleHeight(float h) {
  capsuleHeight_ = h;
  if (capsule_) capsule_->SetHeight(h);
}

void RemoteCharacterAgent::SetCapsuleCentreZ(float z) {
  // An exact comparison works because the values come straight from the settings or are 0, never
  // from arithmetic. It spares the collider a write on each update.
  if (z == capsuleCentreZ_) return;
  capsuleCentreZ_ = z;
  if (capsule_) {
    // Only z is replaced; x and y are read back so the collider keeps them.
    const Vector3 centre = capsule_->center();
    capsule_->SetCenter({centre.x, centre.y, z});
  }
}


// ---- view ----

void RemoteCharacterAgent::GetViewPose(CharacterViewRecord& record) {
  Character* c = GetCharacterRef();
  // The record is left as it came in when there is no character.
  if (!c) return;
  FillViewInfo(record.ReactionIndex, record.ReactionTime);
  const auto& v = AgentValues();
  // The view's eyes; without a view, the view point and aim the character keeps (as every camera reads them).
  const Vector3 p = c->GetViewEyePosition();
  // The tilt is multiplied on the right, so it turns about the eye's own Z axis. With a blend of
  // 0.5 and an angle of 10 the tilt is -5.
  const Quaternion r = c->GetViewEyeRotation() * Quaternion::Euler(0, 0, -(c->GetLeanBlendA() * v.ViewTiltAngle));
  // Eased once a frame while a pose blend runs, however often the camera asks.
  battle::CameraPose presented;
  PresentCameraPose(presented, p, r);
  record.Position = presented.position;
  record.Rotation = presented.rotation;
  record.Offset = {};
  // This roll has the opposite sign and uses the sum of both angles. With a blend of 0.5 and
  // angles of 4 and 10 it is 7.
  record.Roll = Quaternion::Euler(0, 0, c->GetLeanBlendB() * (v.ViewTiltAngleB + v.ViewTiltAngle));
  if (Equipment* held = c->GetSelectedEquipment()) {
    record.ItemViewA = held->QueryViewA();
    record.ItemViewB = held->QueryViewB();
  } else {
    // Cleared so that a reused record does not keep the views of an item that is no longer held.
    record.ItemViewA = {};
    record.ItemViewB = {};
  }
}

void RemoteCharacterAgent::FillCameraPose(battle::CameraPose& pose) {
  // Checked here as well as in GetViewPose, because otherwise an unfilled record would overwrite
  // the caller's pose.
  if (!GetCharacterRef()) return;
  CharacterViewRecord record;
  GetViewPose(record);
  pose.position = record.Position;
  pose.rotation = record.Rotation;
  // The view camera takes the record's offset and roll as its own pose under the main camera.
  pose.secondPosition = record.Offset;
  pose.secondRotation = record.Roll;
  ++GetRemoteActionStats().watchedViewFrames;
}

Vector3 RemoteCharacterAgent::GetViewValue() const {
  Character* c = GetCharacterRef();
  ICharacterView* view = c ? c->GetView() : nullptr;
  // The zero vector stands for no character or no view, so it cannot be told apart from a real
  // point at the origin.
  return view ? view->GetAuxPoint() : Vector3{};
}

int32_t RemoteCharacterAgent::GetCharacterInt() const {
  Character* c = GetCharacterRef();
  return c ? c->GetExtraInt() : 0;
}

void RemoteCharacterAgent::SetCharacterInt(int32_t value) {
  if (Character* c = GetCharacterRef()) c->SetExtraInt(value);
}

void RemoteCharacterAgent::SetDisplayPair(IdPair pair) {
  if (Character* c = GetCharacterRef()) c->SetDisplayPair(pair);
}

void RemoteCharacterAgent::SyncTransform() {
  Character* c = GetCharacterRef();
  engine::Ref<engine::Transform> t = GetCachedTransform();
  // Copies the position only; the transform's rotation is left alone.
  if (c && t) t->SetPosition(c->GetPosition());
}

void RemoteCharacterAgent::ReapplyStateHeight() { SnapStateHeight(); }

bool RemoteCharacterAgent::IsInTeamZone() const {
  Character* c = GetCharacterRef();
  // A blocked character is never in the zone, and neither is any character while no test is set.
  if (!c || c->IsBlocked() || !teamZoneTest) return false;
  const battle::CharacterSpawnInfo* spawn = c->GetSpawnInfo();
  // A character without spawn info is tested as team 0.
  return teamZoneTest(spawn ? spawn->GetTeamId() : 0, c->GetPosition());
}

}  // namespace kestrel::character
