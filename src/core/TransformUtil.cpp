/*
 * Searches transform hierarchies by name, finds or adds components, and places transforms under a
 * parent. The walks use explicit stacks or queues of raw pointers borrowed from ListPool instead
 * of recursion, and empty them before handing them back, so the pool holds no pointers from a
 * finished walk. FindChild and FindContaining share DepthFirst, while FindDeep goes level by
 * level. InstantiateNamed builds on SetParentAndReset, which in turn uses ResetLocal.
 */
#include "core/TransformUtil.h"

#include <algorithm>

#include "core/ListPool.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/ui/RectTransform.h"

namespace kestrel {

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {
using Stack = std::vector<Transform*>;

/// Depth first below `root`, children in sibling order, each before its subtree.
template <class Match>
Ref<Transform> DepthFirst(Transform* root, Match match) {
  auto stack = ListPool::Get<Stack>();
  // Pushed from last to first, so the first sibling lies on top: children A, B and C are visited
  // as A with its subtree, then B, then C.
  for (int i = root->childCount() - 1; i >= 0; --i) stack->push_back(root->GetChild(i).get());
  Transform* found = nullptr;
  while (!stack->empty() && !found) {
    Transform* t = stack->back();
    stack->pop_back();
    if (match(t)) {
      found = t;
      break;
    }
    for (int i = t->childCount() - 1; i >= 0; --i) stack->push_back(t->GetChild(i).get());
  }
  stack->clear();
  ListPool::Release(std::move(stack));
  return Ref<Transform>(found);
}
}  // namespace

Ref<Transform> TransformUtil::FindDeep(const Ref<Transform>& root, std::string_view name) {
  if (!root || name.empty()) return nullptr;
  if (root->name() == name) return root;
  auto queue = ListPool::Get<Stack>();
  queue->push_back(root.get());
  Ref<Transform> found;
  // The vector serves as a queue: head moves forward while children are appended, so shallower
  // transforms are asked before deeper ones. An index, unlike an iterator, stays valid when
  // push_back reallocates.
  for (size_t head = 0; head < queue->size() && !found; ++head) {
    Transform* t = (*queue)[head];
    found = t->Find(name);
    if (found) break;
    for (int i = 0; i < t->childCount(); ++i) queue->push_back(t->GetChild(i).get());
  }
  queue->clear();
  ListPool::Release(std::move(queue));
  return found;
}

Ref<Transform> TransformUtil::FindContaining(const Ref<Transform>& root, std::string_view text) {
  if (!root) return nullptr;
  // The root itself is not tested. An empty text matches any name, so it yields the first child,
  // if there is one.
  return DepthFirst(root.get(), [&](Transform* t) { return t->name().find(text) != std::string::npos; });
}

Ref<Transform> TransformFinder::FindChild(const Ref<Transform>& t, std::string_view name) {
  if (!t) return nullptr;
  return DepthFirst(t.get(), [&](Transform* c) { return c->name() == name; });
}

Ref<Component> TransformUtil::GetOrAddComponent(const Ref<Component>& component, std::string_view typeName) {
  if (!component) throw ArgumentNullError("TransformUtil.GetOrAddComponent: component");
  // The name is checked first, so an unknown type raises instead of looking like a component that
  // has to be added.
  if (!engine::ComponentRegistry::Find(typeName))
    throw std::invalid_argument("TransformUtil.GetOrAddComponent: '" + std::string(typeName) +
                                "' is not a component type");
  Ref<GameObject> go = component->gameObject();
  if (Ref<Component> c = go->GetComponent(typeName)) return c;
  return go->AddComponent(typeName);
}

Ref<Component> TransformUtil::FindChildComponent(const Ref<Transform>& transform, std::string_view childName,
                                                 std::string_view typeName) {
  if (!transform) throw ArgumentNullError("TransformUtil.FindChildComponent: transform");
  Ref<Transform> child = transform->Find(childName);
  if (!child) return nullptr;
  return child->GetComponent(typeName);
}

void TransformUtil::BuildNameIndex(const Ref<Transform>& root, NameIndex& index,
                                   const std::vector<Ref<Transform>>* leaveOut) {
  index.clear();
  if (!root) return;
  auto stack = ListPool::Get<Stack>();
  stack->push_back(root.get());
  while (!stack->empty()) {
    Transform* t = stack->back();
    stack->pop_back();
    // Leaving out a transform drops its whole subtree, because its children are never pushed. This
    // holds for the root too, which gives an empty index.
    if (leaveOut && std::any_of(leaveOut->begin(), leaveOut->end(), [&](const Ref<Transform>& x) { return x == t; }))
      continue;
    std::string name = t->name();
    // Children are pushed in sibling order and popped in reverse, so of two siblings sharing a new
    // name the later one is indexed and the earlier one reported. The children of a skipped
    // duplicate are still visited.
    if (index.count(name)) {
      engine::Debug::LogError("TransformUtil.BuildNameIndex: duplicate name '" + name + "' is skipped", t);
    } else {
      index.emplace(std::move(name), Ref<Transform>(t));
    }
    for (int i = 0; i < t->childCount(); ++i) stack->push_back(t->GetChild(i).get());
  }
  stack->clear();
  ListPool::Release(std::move(stack));
}

void TransformUtil::ResetLocal(const Ref<Transform>& t) {
  t->SetLocalPosition(engine::Vector3(0, 0, 0));
  t->SetLocalRotation(engine::Quaternion::identity());
  t->SetLocalScale(engine::Vector3(1, 1, 1));
}

void TransformUtil::FitToParent(const Ref<Transform>& t, const Ref<Transform>& parent) {
  if (!t) return;
  if (parent) t->SetParent(parent, false);
  t->SetLocalPosition(engine::Vector3(0, 0, 0));
  t->SetLocalRotation(engine::Quaternion::identity());
  // Read after SetParent, so without a parent argument the fit is made to the present parent.
  Ref<Transform> outer = t->parent();
  Ref<engine::RectTransform> own = t->gameObject()->GetComponent<engine::RectTransform>();
  Ref<engine::RectTransform> around = outer ? outer->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  if (!own || !around) return;
  engine::Rect o = around->rect(), r = own->rect();
  // A 100 by 50 rect in a 200 by 100 parent gets the scale 2, 2. A zero side cannot be divided by,
  // so the scale is then left as it was.
  if (r.width != 0 && r.height != 0) t->SetLocalScale(engine::Vector3(o.width / r.width, o.height / r.height, 1));
}

void TransformUtil::SetParentAndReset(const Ref<Transform>& t, const Ref<Transform>& parent) {
  t->SetParent(parent, true);
  // The reset has to follow SetParent, or local values set by the reparenting could remain.
  ResetLocal(t);
}

Ref<Transform> TransformUtil::InstantiateNamed(const Ref<Transform>& prefab, const Ref<Transform>& parent,
                                               std::string name) {
  if (!prefab) throw NullReferenceError("TransformUtil.InstantiateNamed: the prefab is missing");
  Ref<GameObject> copy = engine::Object::Instantiate(prefab->gameObject());
  if (!copy) return nullptr;
  copy->SetName(std::move(name));
  Ref<Transform> t = copy->transform();
  SetParentAndReset(t, parent);
  return t;
}

}  // namespace kestrel
