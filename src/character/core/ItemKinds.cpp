#include "character/core/ItemKinds.h"

#include <vector>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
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

namespace {
// The characters of the running battle session: the session's body list and
// its agents refer to them until the battle ends, even after Destroy.
struct MadeCharacters {
  const battle::BattleSession* session = nullptr;
  std::vector<std::unique_ptr<Character>> characters;
};
MadeCharacters& Made() {
  static MadeCharacters made;
  return made;
}
}  // namespace

void ReleaseBattleCharacters() {
  Made().characters.clear();
  Made().session = nullptr;
}

void InstallCharacterHooks() {
  battle::CharacterHooks hooks = battle::BattleSession::GetCharacterHooks();
  hooks.createCharacter = [](std::unique_ptr<battle::CharacterSpawnInfo> info,
                             bool /*remote*/) -> battle::IBattleCharacter* {
    MadeCharacters& made = Made();
    const battle::BattleSession* session = battle::ActiveBattle::GetSession();
    if (session != made.session) {
      made.characters.clear();
      made.session = session;
    }
    // The battle start binds the first view variant for every character.
    std::unique_ptr<Character> c = Character::Create(std::move(info), true);
    if (!c) return nullptr;
    made.characters.push_back(std::move(c));
    return made.characters.back().get();
  };
  battle::BattleSession::SetCharacterHooks(std::move(hooks));
}

}  // namespace kestrel::character
