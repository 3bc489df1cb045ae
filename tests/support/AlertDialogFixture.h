/*
 * Builds the alert dialog's object tree from the name constants of AlertDialogView, so the tree
 * follows when a name changes. MakeNode creates and attaches one object, MakeButton puts a button
 * on top of that, and MakeAlertDialogPrefab combines both into a title and two alternative
 * layouts.
 */
#pragma once
// The alert dialog's prefab built in code, for tests that open dialogs.
#include <string>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/AlertDialogView.h"

namespace kestrel::testing {

// A null parent leaves the node as a root, which is how the dialog's own root is made.
inline engine::Ref<engine::GameObject> MakeNode(const std::string& name, const engine::Ref<engine::GameObject>& parent) {
  auto go = engine::GameObject::Create(name);
  engine::RectTransform::Of(go);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  return go;
}

inline void MakeButton(const std::string& name, const engine::Ref<engine::GameObject>& parent, bool label) {
  auto b = MakeNode(name, parent);
  b->AddComponent<engine::Image>();
  b->AddComponent<engine::Button>();
  if (label) MakeNode(ui::AlertDialogView::kLabel, b)->AddComponent<engine::Text>();
}

inline engine::Ref<engine::GameObject> MakeAlertDialogPrefab() {
  auto root = MakeNode("AlertDialogView", nullptr);
  MakeNode(ui::AlertDialogView::kTitle, root)->AddComponent<engine::Text>();
  // Both layouts have a message and a close button under the same names, so a lookup must go
  // through the layout to tell them apart.
  auto buttons = MakeNode(ui::AlertDialogView::kButtonLayout, root);
  MakeNode(ui::AlertDialogView::kMessage, buttons)->AddComponent<engine::Text>();
  MakeButton(ui::AlertDialogView::kFirstButton, buttons, true);
  MakeButton(ui::AlertDialogView::kSecondButton, buttons, true);
  MakeButton(ui::AlertDialogView::kCloseButton, buttons, false);
  auto timed = MakeNode(ui::AlertDialogView::kTimedLayout, root);
  MakeNode(ui::AlertDialogView::kMessage, timed)->AddComponent<engine::Text>();
  MakeButton(ui::AlertDialogView::kCloseButton, timed, false);
  return root;
}

}  // namespace kestrel::ui::testing
