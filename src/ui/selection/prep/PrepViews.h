#pragma once
// The match preparation's views (the screen, its steps, its roster and the
// views they open or hide) as view types of the view manager.

namespace kestrel::ui {

/// Registers each view with its prefab name; one that is registered already is kept.
void RegisterPrepViews();

}  // namespace kestrel::ui
