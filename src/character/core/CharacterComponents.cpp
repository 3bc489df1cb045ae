/*
 * Turns the trait entries of a character into components and into the items or listener those
 * components bring along. InstallTraitKind picks the host call for an entry's kind, and the Attach
 * methods then do the work. Each runs the base Attach first; the item components get their
 * equipment through MakeItem, which has the character adopt it, and store it on the character or
 * in the component. Item counts and active states are set through the command center.
 * RegisterCharacterTraitAssets makes the matching asset types known to the settings loader.
 */
#include "character/core/CharacterComponents.h"

#include <type_traits>

#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/ItemClasses.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/WeaponPartRules.h"
#include "core/Log.h"
#include "engine/SettingsBases.h"
#include "session/AssetProvider.h"
#include "settings/AssetFields.h"

namespace kestrel::character {

// A new kind needs its own case here; without one its entries are logged and skipped, and no
// component is added.
void InstallTraitKind(int32_t kind, const CharacterEntry& entry, IComponentHost& host) {
  switch (kind) {
    case 0: host.AddComponentA(entry); break;
    case 1: host.AddComponentB(entry); break;
    case 2: host.AddComponentC(entry); break;
    case 3: host.AddComponentD(entry); break;
    case 4: host.AddComponentE(entry); break;
    case 5: host.AddComponentF(entry); break;
    case 6: host.AddComponentG(entry); break;
    case 7: host.AddComponentH(entry); break;
    case 8: host.AddComponentI(entry); break;
    default: Log::ErrorFormat("CharacterTraitAsset: unknown component kind {0}; entry skipped", kind); break;
  }
}

void RegisterCharacterTraitAssets() {
  // The initializer of a static local runs once, so repeated calls register nothing twice.
  static const bool registered = [] {
    // The null pointer only carries the type into the lambda and is never dereferenced.
    auto add = [](auto* tag) {
      using T = std::remove_pointer_t<decltype(tag)>;
      settings::RegisterAssetFields<T>(T::kTypeName);
    };
    add(static_cast<TraitAsset0*>(nullptr));
    add(static_cast<TraitAsset1*>(nullptr));
    add(static_cast<TraitAsset2*>(nullptr));
    add(static_cast<TraitAsset3*>(nullptr));
    add(static_cast<TraitAsset4*>(nullptr));
    add(static_cast<TraitAsset5*>(nullptr));
    add(static_cast<TraitAsset6*>(nullptr));
    add(static_cast<TraitAsset7*>(nullptr));
    add(static_cast<TraitAsset8*>(nullptr));
    add(static_cast<TraitAssetNone*>(nullptr));
    // Entries load by the base, whatever kind the file names.
    engine::SettingsBases::Register<CharacterTraitAsset>("CharacterTraitAsset");
    return true;
  }();
  (void)registered;
}

// An entry without a row gives a count of 0. Outside a session the mode is null, and the count is
// asked for without one.
void ApplyEntryItemCount(const CharacterEntry& entry, Equipment& item) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const config::BattleModeRow* mode = session ? session->GetBattleModeRow() : nullptr;
  battle::CommandCenter::SetItemCount(&item, entry.Row ? config::ItemUseCount(*entry.Row, mode) : 0);
}

namespace {
// A missing entry or row gives equipment id 0, which the callers pass on like any other id.
int32_t EntryEquipment(const CharacterEntry* e) { return e && e->Row ? e->Row->GetEquipmentId() : 0; }

// A null countFrom leaves the callback empty, so no count is set here. Otherwise the callback
// keeps the raw pointer, and the entry must stay alive until it has run.
Equipment* MakeItem(Character& c, int32_t equipmentId, const CharacterEntry* countFrom) {
  ItemClasses::MadeCallback init;
  if (countFrom) init = [countFrom](Equipment& item) { ApplyEntryItemCount(*countFrom, item); };
  return c.Adopt(ItemClasses::Create(equipmentId, 0, &c, init));
}

void SwitchOff(Equipment* item) {
  if (item) battle::CommandCenter::SetActive(item, false);
}
}  // namespace

// Passes no entry for the count, so the item keeps the count it was created with. It is stored on
// the character and then switched off.
void EntryItemComponentA::Attach(Character* c, const CharacterEntry* e) {
  CharacterComponent::Attach(c, e);
  c->SetEntryEquipmentA(MakeItem(*c, EntryEquipment(e), nullptr));
  SwitchOff(c->GetEntryEquipmentA());
}

void EntryItemComponentB::Attach(Character* c, const CharacterEntry* e) {
  CharacterComponent::Attach(c, e);
  c->SetEntryEquipmentB(MakeItem(*c, EntryEquipment(e), nullptr));
  SwitchOff(c->GetEntryEquipmentB());
}

void ExtraItemComponent::Attach(Character* c, const CharacterEntry* e) {
  CharacterComponent::Attach(c, e);
  if (!e->Descriptor) {
    Log::Error("ExtraItemComponent: the entry has no descriptor");
    return;
  }
  // The equipment id comes from the descriptor, but the count still comes from the entry's row;
  // without a row the count is 0.
  c->SetExtraEquipment(MakeItem(*c, e->Descriptor->EquipmentId, e));
  SwitchOff(c->GetExtraEquipment());
}

// Unlike the components above, this one keeps the item itself and sets no field on the character.
void KeptItemComponent::Attach(Character* c, const CharacterEntry* e) {
  CharacterComponent::Attach(c, e);
  SetItem(MakeItem(*c, EntryEquipment(e), e));
  SwitchOff(GetItem());
}

void LoadoutItemComponent::Attach(Character* c, const CharacterEntry* e) {
  CharacterComponent::Attach(c, e);
  const int32_t id = EntryEquipment(e);
  // Reuses a loadout item of the same equipment id instead of making a second one, and gives it
  // the entry's count. The first loadout item wins if both match. Neither a reused nor a new item
  // is switched off here.
  for (Equipment* loadout : {c->GetLoadoutEquipment1(), c->GetLoadoutEquipment2()}) {
    if (loadout && loadout->GetConfig() && loadout->GetConfig()->GetId() == id) {
      SetItem(loadout);
      ApplyEntryItemCount(*e, *loadout);
      return;
    }
  }
  SetItem(MakeItem(*c, id, e));
}

void ListenerComponent::Attach(Character* c, const CharacterEntry* e) {
  CharacterComponent::Attach(c, e);
  const CharacterTraitAsset* d = e->Descriptor.get();
  engine::Ref<engine::GameObject> prefab = d ? d->ListenerPrefab : nullptr;
  // A prefab set directly on the descriptor wins. The path is tried only without one, and only
  // while the asset provider has a source to load from.
  if (d && !prefab && !d->ListenerPrefabPath.empty()) {
    auto& assets = session::AssetProvider::GetInstance();
    if (assets.HasSource()) prefab = assets.Load<engine::GameObject>(d->ListenerPrefabPath);
  }
  if (!prefab) {
    Log::Error("ListenerComponent: the entry's descriptor has no listener prefab" +
               (d && !d->ListenerPrefabPath.empty() ? " ('" + d->ListenerPrefabPath + "' does not load)" : std::string()));
    return;
  }
  engine::Ref<engine::GameObject> o = engine::Object::Instantiate(prefab);
  if (!o) return;
  o->SetName(prefab->name());
  // Takes the first component that implements the listener interface and ignores the rest. If
  // there is none, the character's listener stays as it was.
  for (const engine::Ref<engine::Component>& component : o->GetComponents<engine::Component>()) {
    if (dynamic_cast<ICharacterListener*>(component.get())) {
      c->SetListener(component);
      return;
    }
  }
}

}  // namespace kestrel::character
