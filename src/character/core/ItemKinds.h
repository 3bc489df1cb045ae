#pragma once
// The item kinds the shipped tables name, registered by their class stem.
// Most are plain items for now; "Rifle" is the gun-type WeaponItem. Also the
// battle's way to make characters.

namespace kestrel::character {

/// Registers (again) every known kind; the application calls it at start-up.
void RegisterItemKinds();
/// Installs Character::Create as the battle's character maker (battle::CharacterFactory).
void InstallCharacterFactory();

}  // namespace kestrel::character
