#pragma once
// Registers the battle heads-up views of this library with the view manager.

namespace kestrel::ui {

void RegisterBattleHudViews();

}  // namespace kestrel::ui
