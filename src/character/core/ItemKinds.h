#pragma once
// The item kinds the shipped tables name, registered by their class stem.
// Most are plain items for now; "Rifle" is the gun-type WeaponItem.

namespace kestrel::character {

/// Registers (again) every known kind; the application calls it at start-up.
void RegisterItemKinds();

}  // namespace kestrel::character
