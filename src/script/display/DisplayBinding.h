#pragma once
// The item displays for the scripts: ItemDisplay.Create(kind, parent, now),
// CreateOn(kind, transform), GetItemName(id), and on a display SetId, SetPair,
// the three star operations, Release and LevelVisible; ItemIconDisplay() and
// ItemLevelDisplay() make displays directly.

struct lua_State;

namespace kestrel::script {

void OpenDisplayBinding(lua_State* L);

}  // namespace kestrel::script
