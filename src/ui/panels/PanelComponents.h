#pragma once
// The panels' components that scene and prefab files can name, and the
// update view's prompt parts.

#include "update/UpdatePrompt.h"

namespace kestrel::ui {

/// A prompt dialog and a store button under `parent`, both inactive; the
/// update view's prompt maker.
app::UpdatePromptParts MakeUpdatePromptParts(const engine::Ref<engine::GameObject>& parent);

/// Registers the panel components and their serialized fields (idempotent).
void RegisterPanelComponents();

}  // namespace kestrel::ui
