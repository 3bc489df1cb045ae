#pragma once
// The item classes of the action controllers made for an item by its class:
// the two-sight rifle, the revive ability, the held-report weapon, the quick
// use, the small controllers, the extra weapon, the toxin removal and the
// mount-point deployable. Registered with the other item kinds at start-up.

namespace kestrel::character {

/// After the plain and firearm kinds, whose item makers the weapon stems reuse.
void RegisterActionItemKinds();

}  // namespace kestrel::character
