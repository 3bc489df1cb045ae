#pragma once
// A named child with a rect transform, for the preparation tests' prefabs, and
// the loadout records the tests send.

#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::ui::testing {

inline engine::Ref<engine::GameObject> Under(const engine::Ref<engine::GameObject>& parent, const char* name) {
  auto go = engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

/// An option record: the option id and its kind.
inline std::shared_ptr<net::LobbyRecord103> Option(int64_t id, int64_t kind) {
  auto o = std::make_shared<net::LobbyRecord103>();
  o->SetField0(id);
  o->SetField1(kind);
  return o;
}

/// A weapon entry of a loadout: the weapon id and its option records.
inline std::shared_ptr<net::LobbyRecord216> Weapon(int64_t id, std::vector<std::shared_ptr<net::LobbyRecord103>> options) {
  auto w = std::make_shared<net::LobbyRecord216>();
  w->SetField0(id);
  w->SetField1(std::move(options));
  return w;
}

}  // namespace kestrel::ui::testing
