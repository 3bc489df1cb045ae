#pragma once
// The item kinds whose classes are not registered with their own helpers:
// the thrown families, the charges thrown by hand, the thrown and placed
// devices, the shield, the scout drone, the rope and melee. Called from
// RegisterItemKinds at start-up, after the base classes they extend.

namespace kestrel::character {

void RegisterItemFamilies();

}  // namespace kestrel::character
