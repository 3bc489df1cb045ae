#include "character/core/ItemKinds.h"

#include "battle/session/CharacterFactory.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/WeaponItem.h"

namespace kestrel::character {

void RegisterItemKinds() {
  for (const char* stem : {"Hands", "Kit", "Knife", "Tool"}) ItemClasses::RegisterPlain(stem);
  ItemClasses::RegisterPlain("Throwable", kNeedsB | kNeedsE);
  ItemClass rifle;
  rifle.Stem = "Rifle";
  rifle.MakeItem = [](int32_t id, Character* owner) { return std::make_unique<WeaponItem>(id, owner); };
  rifle.MakeController = [](Character& a, Equipment& i) { return std::make_unique<EquipmentController>(a, i); };
  rifle.MakeRemote = [](Character& o, Equipment& i) { return std::make_unique<RemoteEquipmentModule>(o, i); };
  ItemClasses::Register(std::move(rifle));
  ItemClass linked;
  linked.Stem = "Linked";
  linked.MakeItem = [](int32_t id, Character* owner) { return std::make_unique<LinkedWeaponItem>(id, owner); };
  linked.MakeController = [](Character& a, Equipment& i) { return std::make_unique<EquipmentController>(a, i); };
  linked.MakeRemote = [](Character& o, Equipment& i) { return std::make_unique<RemoteEquipmentModule>(o, i); };
  ItemClasses::Register(std::move(linked));
}

void InstallCharacterFactory() {
  battle::CharacterFactory::SetMaker([](const battle::CharacterSpawnInfo& spawn, bool firstView) {
    return std::unique_ptr<battle::RegistryMember>(Character::Create(spawn, firstView));
  });
}

}  // namespace kestrel::character
