#pragma once
// What the match result's pages share: finding their bound children (a
// missing one is none), writes that skip a missing component, and the sounds,
// which play on the music's object.

#include <string>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui::result {

template <class T>
engine::Ref<T> ComponentAt(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root->Find(path);
  return t ? t->gameObject()->template GetComponent<T>() : nullptr;
}

inline engine::Ref<engine::GameObject> ObjectAt(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root->Find(path);
  return t ? t->gameObject() : nullptr;
}

inline void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

inline void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

void PostSound(const char* name);

/// The panels' bonus constant as text; empty without the table or the row.
std::string BonusConstantText();

/// Whether the scripts hide the result's bonus; a failing script shows it
/// (its error was reported where it ran).
bool BonusHidden();

}  // namespace kestrel::ui::result
