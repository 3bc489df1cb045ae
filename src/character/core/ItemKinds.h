#pragma once
// The item kinds the shipped tables name, registered by their class stem.
// Most are plain items for now; "Rifle" is the gun-type WeaponItem. Also the
// battle's way to make characters.

namespace kestrel::character {

/// Registers (again) every known kind; the application calls it at start-up.
void RegisterItemKinds();
/// Installs Character::Create as the battle session's character maker (its
/// agent maker stays as it is). The characters of a battle are kept until the
/// first character of the next battle session is made.
void InstallCharacterHooks();
/// Frees the characters made through the hook (tests, the end of the process).
void ReleaseBattleCharacters();

}  // namespace kestrel::character
