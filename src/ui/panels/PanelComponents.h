#pragma once
// The panels' components that scene and prefab files can name.

namespace kestrel::ui {

/// Registers the panel components and their serialized fields (idempotent).
void RegisterPanelComponents();

}  // namespace kestrel::ui
