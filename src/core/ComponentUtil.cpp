/*
 * Looks up transforms by path or by name, sets the sorting of renderers and edits dropdown option
 * lists. The path lookups ask the parent transform directly, and the required form throws where
 * the optional one returns null. The name lookups nest: the search over loaded scenes asks each
 * scene, which asks each root, and all of them end in one recursive walk that stops at the first
 * match. The dropdown methods share a null check that throws before the options are touched.
 */
#include "core/ComponentUtil.h"

#include <string>

#include "engine/Renderer.h"
#include "engine/SceneManager.h"

namespace kestrel {

using engine::Ref;
using engine::Transform;

Ref<engine::RectTransform> ComponentUtil::GetRequiredChild(const Ref<Transform>& parent, std::string_view path) {
  if (!parent) throw NullReferenceError("ComponentUtil.GetRequiredChild: the parent is missing (path '" +
                                        std::string(path) + "')");
  Ref<Transform> child = parent->Find(path);
  if (!child)
    throw NullReferenceError("ComponentUtil.GetRequiredChild: '" + parent->name() + "' has no child '" +
                             std::string(path) + "'");
  return engine::RectTransform::Of(child->gameObject());
}

Ref<engine::GameObject> ComponentUtil::FindChildObject(const Ref<Transform>& parent, std::string_view path) {
  if (!parent) return nullptr;
  Ref<Transform> child = parent->Find(path);
  return child ? child->gameObject() : nullptr;
}

engine::Ref<engine::Transform> HierarchyUtil::FindChildRecursive(const engine::Ref<engine::Transform>& t,
                                                                 std::string_view name, bool includeSelf) {
  engine::Transform* self = t.get();
  if (!self) return nullptr;
  if (includeSelf && self->gameObject()->name() == name) return t;
  for (int i = 0; i < self->childCount(); ++i) {
    // The flag is passed on as true, so a caller's false exempts only the starting transform: its
    // children and everything below them are still compared.
    if (engine::Ref<engine::Transform> found = FindChildRecursive(self->GetChild(i), name, true)) return found;
  }
  return nullptr;
}

// A lower scene index wins when several scenes hold the name; scenes that are not valid are
// skipped.
engine::Ref<engine::GameObject> HierarchyUtil::FindInLoadedScenes(std::string_view name) {
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    engine::Scene scene = engine::SceneManager::GetSceneAt(i);
    if (!scene.IsValid()) continue;
    if (engine::Ref<engine::GameObject> found = FindInScene(scene, name)) return found;
  }
  return nullptr;
}

engine::Ref<engine::GameObject> HierarchyUtil::FindInScene(const engine::Scene& scene, std::string_view name) {
  for (const engine::Ref<engine::GameObject>& root : scene.GetRootGameObjects()) {
    if (!root) continue;
    if (engine::Ref<engine::Transform> found = FindChildRecursive(root->transform(), name, true)) {
      return found->gameObject();
    }
  }
  return nullptr;
}

namespace {
// Children are tested before the descent, so an inactive child shields its whole subtree,
// including descendants whose own flag is on. The starting object is not tested here;
// SetRendererSorting does that first.
void SortRenderers(engine::GameObject& go, const std::string& layerName, int order) {
  for (const engine::Ref<engine::Renderer>& r : go.GetComponents<engine::Renderer>()) {
    r->sortingLayerName = layerName;
    r->sortingOrder = order;
  }
  engine::Transform* t = go.transform().get();
  for (int i = 0; i < t->childCount(); ++i) {
    engine::GameObject* child = t->GetChild(i)->gameObject().get();
    if (child && child->activeSelf()) SortRenderers(*child, layerName, order);
  }
}
// Paired with a const overload so that the reading methods can share the check without gaining
// write access to the options.
engine::Dropdown& Required(engine::Dropdown* d) {
  if (!d) throw NullReferenceError("no dropdown");
  return *d;
}
const engine::Dropdown& Required(const engine::Dropdown* d) {
  if (!d) throw NullReferenceError("no dropdown");
  return *d;
}
}  // namespace

void HierarchyUtil::SetRendererSorting(const engine::Ref<engine::GameObject>& object, const std::string& layerName,
                                       int order) {
  engine::GameObject* go = object.get();
  // Only the object's own active flag counts; its parents are not looked at.
  if (!go || !go->activeSelf()) return;
  SortRenderers(*go, layerName, order);
}

void HierarchyUtil::AddDropdownSpriteOption(engine::Dropdown* dropdown, engine::Ref<engine::Sprite> sprite) {
  Required(dropdown).options.push_back({std::string(), std::move(sprite)});
}

void HierarchyUtil::AddDropdownTextOption(engine::Dropdown* dropdown, std::string text) {
  Required(dropdown).options.push_back({std::move(text), nullptr});
}

void HierarchyUtil::AddDropdownOption(engine::Dropdown* dropdown, engine::Dropdown::OptionData option) {
  Required(dropdown).options.push_back(std::move(option));
}

engine::Dropdown::OptionData HierarchyUtil::GetDropdownOption(const engine::Dropdown* dropdown, int index) {
  const auto& options = Required(dropdown).options;
  // The negative test must come before the cast, which would turn -1 into a huge unsigned value.
  // With three options, 0 to 2 pass and 3 throws.
  if (index < 0 || static_cast<size_t>(index) >= options.size()) {
    throw IndexOutOfRangeError("no dropdown option at " + std::to_string(index));
  }
  return options[static_cast<size_t>(index)];
}

int HierarchyUtil::GetDropdownOptionCount(const engine::Dropdown* dropdown) {
  return static_cast<int>(Required(dropdown).options.size());
}

int HierarchyUtil::RemoveDropdownOptions(engine::Dropdown* dropdown, std::string_view text) {
  auto& options = Required(dropdown).options;
  const size_t before = options.size();
  std::erase_if(options, [text](const engine::Dropdown::OptionData& o) { return o.text == text; });
  // The count is the drop in size: five options of which two match leave three, so the result is
  // 2, and 0 means no text matched.
  return static_cast<int>(before - options.size());
}

}  // namespace kestrel
