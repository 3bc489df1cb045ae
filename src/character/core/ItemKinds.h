#pragma once
// The item kinds the shipped tables name, registered by their class stem.
// Most are plain items for now; "Rifle" is the gun-type WeaponItem. Also the
// battle's way to make characters.

namespace kestrel::character {

/// Registers (again) every known kind; the application calls it at start-up.
void RegisterItemKinds();
/// The agent classes by name, so that prefabs can carry them.
void RegisterAgentClasses();
/// Installs Character::Create as the battle session's character maker and
/// the agent maker: the local agent for the local player, the remote agent
/// for the others and the local proxy, from the prefab (a prefab whose agent
/// is of another class gives none; without a prefab the agent gets an object
/// of its own). The characters of a battle are kept until the first
/// character of the next battle session is made.
void InstallCharacterHooks();
/// Frees the characters made through the hook (tests, the end of the process).
void ReleaseBattleCharacters();

}  // namespace kestrel::character
