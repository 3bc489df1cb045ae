#include "character/core/ItemKinds.h"

#include <type_traits>
#include <vector>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/BattleModeService.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/RemoteModules.h"
#include "character/core/RopeLineView.h"
#include "character/core/WeaponItem.h"
#include "character/items/DeviceItems.h"
#include "character/items/InstalledChargeController.h"
#include "character/items/ItemFamilies.h"
#include "character/items/OperableToolController.h"
#include "character/items/PlaceableDeviceItem.h"
#include "character/items/SceneToolItems.h"
#include "character/items/ActionItemKinds.h"
#include "character/items/BuiltInControllers.h"
#include "character/items/ThrownProjectileControllers.h"
#include "character/items/ToolItems.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "character/remote_device/LocalDeviceController.h"
#include "character/weapons/RemoteViewController.h"
#include "character/weapons/WeaponVariants.h"
#include "core/Log.h"
#include "engine/ComponentRegistry.h"

namespace kestrel::character {

namespace {
// A new firearm starts the ammunition of its weapon row (one without a row was logged when made).
template <class T>
std::unique_ptr<Equipment> WithAmmunition(std::unique_ptr<T> item) {
  if (item->GetWeaponRow()) item->SetWeaponRow(item->GetWeaponRow());
  return item;
}
}  // namespace

void RegisterItemKinds() {
  for (const char* stem : {"Hands", "Kit", "Knife", "Tool"}) ItemClasses::RegisterPlain(stem);
  // The built-in items: the body override (3) and the items only held ready (4, 5).
  const auto builtIn = [](const char* stem, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    ItemClass c = *ItemClasses::Find(stem);
    c.MakeController = [](LocalCharacterAgent& a, Equipment& i) { return std::make_unique<T>(a, i); };
    ItemClasses::Register(std::move(c));
  };
  builtIn("Hands", static_cast<BodyOverrideController*>(nullptr));
  builtIn("Kit", static_cast<BuiltInItemController*>(nullptr));
  builtIn("Knife", static_cast<BuiltInItemController*>(nullptr));
  // The hand grenade: a thrown item of its timing row that leaves the hand as a projectile.
  ItemClasses::RegisterPlain("Throwable", kNeedsB | kNeedsE | kNeedsActionTiming);
  ItemClass throwable = *ItemClasses::Find("Throwable");
  throwable.MakeItem = [](int32_t id, Character* owner) { return std::make_unique<ThrownItem>(id, owner); };
  throwable.MakeController = [](LocalCharacterAgent& a, Equipment& i) {
    return std::make_unique<ThrowableKind26Controller>(a, i);
  };
  // Its throw is action 28 on every client, so another player's grenade goes
  // with the module that puts it out of the hand on that action.
  throwable.MakeRemote = [](RemoteCharacterAgent& o, Equipment& i) {
    return std::make_unique<RemoteTimedHideModule>(o, i);
  };
  ItemClasses::Register(std::move(throwable));
  const auto firearm = [](const char* stem) {
    ItemClass c;
    c.Stem = stem;
    c.MakeController = [](LocalCharacterAgent& a, Equipment& i) { return std::make_unique<EquipmentController>(a, i); };
    c.MakeRemote = [](RemoteCharacterAgent& o, Equipment& i) { return std::make_unique<RemoteWeaponModule>(o, i); };
    return c;
  };
  ItemClass rifle = firearm("Rifle");
  rifle.MakeItem = [](int32_t id, Character* owner) { return WithAmmunition(std::make_unique<WeaponItem>(id, owner)); };
  ItemClasses::Register(std::move(rifle));
  ItemClass linked;
  linked.Stem = "Linked";
  linked.MakeItem = [](int32_t id, Character* owner) {
    return WithAmmunition(std::make_unique<LinkedWeaponItem>(id, owner));
  };
  linked.MakeController = [](LocalCharacterAgent& a, Equipment& i) { return std::make_unique<EquipmentController>(a, i); };
  linked.MakeRemote = [](RemoteCharacterAgent& o, Equipment& i) {
    return std::make_unique<RemoteModeWeaponModule>(o, i);
  };
  ItemClasses::Register(std::move(linked));
  // The other firearm kinds: the launcher and the mounted weapon start the ammunition of the weapon
  // row their own rows name; the alternative use and the weapon-row item only read theirs.
  ItemClass launcher = firearm("Launcher");
  launcher.MakeItem = [](int32_t id, Character* owner) {
    return WithAmmunition(std::make_unique<LauncherItem>(id, owner));
  };
  ItemClasses::Register(std::move(launcher));
  ItemClass mounted = firearm("Mounted");
  mounted.MakeItem = [](int32_t id, Character* owner) {
    return WithAmmunition(std::make_unique<MountedWeaponItem>(id, owner));
  };
  ItemClasses::Register(std::move(mounted));
  ItemClass alternative = firearm("AltWeapon");
  alternative.MakeItem = [](int32_t id, Character* owner) { return std::make_unique<AltWeaponItem>(id, owner); };
  ItemClasses::Register(std::move(alternative));
  ItemClasses::RegisterPlain("WeaponRow");
  ItemClass weaponRow = *ItemClasses::Find("WeaponRow");
  weaponRow.MakeItem = [](int32_t id, Character* owner) { return std::make_unique<WeaponRowItem>(id, owner); };
  ItemClasses::Register(std::move(weaponRow));
  RegisterToolItemKinds();
  RegisterDeviceItemKinds();
  RegisterSceneToolItemKinds();
  RegisterOperableToolKinds();
  RegisterPlacedToolKinds();
  RegisterPlaceableDeviceKinds();
  RegisterRemoteViewKind();
  RegisterInstalledChargeKinds();
  RegisterWeaponControllers();
  RegisterActionItemKinds();
  RegisterItemFamilies();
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

namespace {
template <class Agent>
battle::IBattleAgent* MakeAgent(Character& character, const engine::Ref<engine::GameObject>& prefab,
                                const std::string& name) {
  if (!prefab) {
    // No prefab asset (a headless run): the agent on an object of its own.
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(CharacterAgent::ComposeName(character, name));
    Agent* agent = object->AddComponent<Agent>().get();
    agent->SetCharacter(&character);
    return agent;
  }
  CharacterAgent* agent = CharacterAgent::Spawn(character, prefab, name);
  if (agent && !dynamic_cast<Agent*>(agent)) {
    Log::Error("CharacterAgent: prefab " + prefab->name() + " carries no " + Agent::kTypeName);
    engine::Object::Destroy(agent->gameObject().get());
    return nullptr;
  }
  return agent;
}
}  // namespace

void RegisterAgentClasses() {
  engine::ComponentRegistry::Register<LocalCharacterAgent>(LocalCharacterAgent::kTypeName);
  engine::ComponentRegistry::Register<RemoteCharacterAgent>(RemoteCharacterAgent::kTypeName);
  RopeLineView::Register();
  engine::ComponentRegistry::Register<PlacementViewObject>(PlacementViewObject::kTypeName);
}

void InstallCharacterHooks() {
  RegisterAgentClasses();
  battle::CharacterHooks hooks = battle::BattleSession::GetCharacterHooks();
  hooks.createAgent = [](battle::CharacterHooks::AgentKind kind, battle::IBattleCharacter* target,
                         const engine::Ref<engine::GameObject>& prefab,
                         const std::string& name) -> battle::IBattleAgent* {
    auto* character = dynamic_cast<Character*>(target);
    if (!character) {
      Log::Error("CharacterAgent: " + name + " without a character of the character layer");
      return nullptr;
    }
    if (kind == battle::CharacterHooks::AgentKind::kLocal) return MakeAgent<LocalCharacterAgent>(*character, prefab, name);
    return MakeAgent<RemoteCharacterAgent>(*character, prefab, name);
  };
  hooks.createCharacter = [](std::unique_ptr<battle::CharacterSpawnInfo> info,
                             bool remote) -> battle::IBattleCharacter* {
    MadeCharacters& made = Made();
    const battle::BattleSession* session = battle::ActiveBattle::GetSession();
    if (session != made.session) {
      made.characters.clear();
      made.session = session;
    }
    // Another player's character shows the body view, the local player's its own view (the body view is
    // still made: it registers the items).
    std::unique_ptr<Character> c = Character::Create(std::move(info), remote);
    if (!c) return nullptr;
    made.characters.push_back(std::move(c));
    return made.characters.back().get();
  };
  hooks.createModeService = [] { return std::make_shared<BattleModeService>(); };
  hooks.releaseBattle = [] { DeviceBodyPool::Clear(); };
  battle::BattleSession::SetCharacterHooks(std::move(hooks));
}

}  // namespace kestrel::character
