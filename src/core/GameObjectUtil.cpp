/*
 * Walks transform trees, looks up or adds components by name, and places prefab copies under a
 * parent. The layer and activity helpers return false or do nothing for a missing object, while
 * GetOrAddComponent throws. Both InstantiateUnder forms share one sequence: instantiate, stop on a
 * null copy, parent, then overwrite local values.
 */
#include "core/GameObjectUtil.h"

#include <string>
#include <vector>

#include "core/ListPool.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"

namespace kestrel {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

void GameObjectUtil::SetLayerRecursively(const Ref<GameObject>& go, int layer) {
  if (!go) return;
  // Pooled stack, so the walk allocates nothing in the steady state.
  auto stack = ListPool::Get<std::vector<Transform*>>();
  stack->push_back(go->transform().get());
  while (!stack->empty()) {
    Transform* t = stack->back();
    stack->pop_back();
    t->gameObject()->SetLayer(layer);
    // Pushed last to first, so the first child is popped next and the walk runs in pre-order.
    for (int i = t->childCount() - 1; i >= 0; --i) stack->push_back(t->GetChild(i).get());
  }
  // Emptied before going back, so the pooled vector keeps no transform pointers.
  stack->clear();
  ListPool::Release(std::move(stack));
}

bool GameObjectUtil::IsInLayerMask(const Ref<GameObject>& go, int layerMask) {
  // Layer 3 gives bit 8, so mask 10 (8 + 2) matches and mask 6 does not.
  return go && (layerMask & (1 << go->layer())) != 0;
}

bool GameObjectUtil::HasLayer(const Ref<GameObject>& go, int layer) { return go && go->layer() == layer; }

Ref<engine::Component> GameObjectUtil::GetOrAddComponent(const Ref<GameObject>& go, std::string_view typeName) {
  if (!go) throw NullReferenceError("GameObjectUtil.GetOrAddComponent: the game object is missing");
  // Looked up first, so an unknown name throws before any component is searched or added; entry
  // serves only as that check.
  const auto* entry = engine::ComponentRegistry::Find(typeName);
  if (!entry) throw std::invalid_argument("GameObjectUtil.GetOrAddComponent: '" + std::string(typeName) +
                                          "' is not a component type");
  if (Ref<engine::Component> c = go->GetComponent(typeName)) return c;
  return go->AddComponent(typeName);
}

Ref<GameObject> GameObjectUtil::InstantiateUnder(const Ref<GameObject>& prefab, const Ref<Transform>& parent,
                                                 engine::Vector3 localPosition, engine::Vector3 localScale,
                                                 engine::Quaternion localRotation) {
  Ref<GameObject> copy = engine::Object::Instantiate(prefab);
  if (!copy) return copy;
  Ref<Transform> t = copy->transform();
  t->SetParent(parent, true);
  // Must follow SetParent, which adjusts the local values to hold the world pose.
  t->SetLocalPosition(localPosition);
  t->SetLocalScale(localScale);
  t->SetLocalRotation(localRotation);
  return copy;
}

Ref<GameObject> GameObjectUtil::InstantiateUnder(const Ref<GameObject>& prefab, const Ref<Transform>& parent) {
  Ref<GameObject> copy = engine::Object::Instantiate(prefab);
  if (!copy) return copy;
  Ref<Transform> t = copy->transform();
  t->SetParent(parent, true);
  t->SetLocalPosition(engine::Vector3(0, 0, 0));
  t->SetLocalRotation(engine::Quaternion::identity());
  return copy;
}

void GameObjectUtil::SetActiveIfChanged(const Ref<GameObject>& go, bool active) {
  if (go && go->activeSelf() != active) go->SetActive(active);
}

}  // namespace kestrel
