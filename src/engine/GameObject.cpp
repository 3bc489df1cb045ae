/*
 * Builds, searches, activates and copies trees of game objects. Attach is the way components enter
 * an object, and RefreshActivation is where a change of active state reaches the subtree and its
 * components. Lookups share a depth-first walk downwards and a parent walk upwards, both skipping
 * destroyed components. Instantiate overloads end in InstantiateTree, which builds a sleeping
 * copy, rewires its references through a CloneMap and only then wakes it. Prefab assets are trees
 * moved out of their player, with their roots kept in one static list that scans can read.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/ReferenceRemaps.h"
#include "engine/detail/Guard.h"
#include "engine/detail/SceneTable.h"

namespace kestrel::engine {

GameObject::GameObject(std::string name, Player* player) : Object(std::move(name)), player_(player) {}

namespace {
/// The roots of the live prefab assets (their own memory is their assets').
std::vector<GameObject*>& PrefabRoots() {
  // Allocated once and not deleted, so an asset destroyed during static destruction can still take
  // itself off the list.
  static auto* roots = new std::vector<GameObject*>();
  return *roots;
}
}  // namespace

// Does extra work only for a prefab root, since the other objects hold no store. The root leaves
// the list before its parts are freed, so a scan can't reach a half-freed tree.
GameObject::~GameObject() {
  if (!prefabStore_) return;
  auto& roots = PrefabRoots();
  roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  // Deepest parts were made last: free them before their parents.
  std::vector<std::unique_ptr<GameObject>> parts = std::move(prefabStore_->parts);
  while (!parts.empty()) parts.pop_back();
}

// Moves ownership of each object from the player's slots to the caller: the root is returned, the
// rest go into its store. Gives null, changing nothing, when the root has no player, has a parent
// or is active in the hierarchy.
std::unique_ptr<GameObject> GameObject::TakeAsPrefabAsset(GameObject* root, bool activeSelf) {
  Player* player = root->player_;
  if (!player || root->transform_->parent_ || root->activeInHierarchy_) return nullptr;
  std::vector<GameObject*> tree;
  root->CollectSubtree(tree);
  auto store = std::make_unique<PrefabStore>();
  std::unique_ptr<GameObject> owned;
  for (GameObject* g : tree) {
    for (auto& c : g->components_) {
      // The player must drop its behaviours here, as they will no longer belong to it once the
      // objects are moved.
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) player->Unregister(b);
    }
    std::unique_ptr<GameObject> taken;
    if (g->objectIndex_ >= 0 && g->objectIndex_ < static_cast<int>(player->objects_.size())) {
      taken = std::move(player->objects_[g->objectIndex_]);  // the empty slot is compacted at the frame's end
    }
    g->objectIndex_ = -1;
    g->player_ = nullptr;
    g->sceneHandle_ = 0;
    g->persistent_ = false;
    g->prefabAsset_ = true;
    if (g == root) {
      owned = std::move(taken);
    } else {
      // CollectSubtree lists parents before children, and parts keeps that order; the destructor
      // relies on it when it frees from the back.
      store->parts.push_back(std::move(taken));
    }
  }
  auto& live = player->roots_;
  live.erase(std::remove(live.begin(), live.end(), root->transform_), live.end());
  store->roots.push_back(root->transform_);
  // Set directly, not through SetActive, so no refresh runs. InstantiateTree later reads this
  // value to decide whether a copy wakes.
  root->activeSelf_ = activeSelf;  // still inactive in the hierarchy: an asset never wakes
  root->prefabStore_ = std::move(store);
  PrefabRoots().push_back(root);
  return owned;
}

// Each root is scanned on its own, then its parts, because the store holds everything but the
// root. There is no activity test: asset objects are always inactive and would all be skipped.
std::vector<Component*> GameObject::CollectInPrefabAssets(TypeTest test) {
  std::vector<Component*> out;
  for (GameObject* root : PrefabRoots()) {
    for (Component* c : root->CollectComponents(test)) out.push_back(c);
    for (const auto& part : root->prefabStore_->parts) {
      if (!part) continue;
      for (Component* c : part->CollectComponents(test)) out.push_back(c);
    }
  }
  return out;
}

Ref<GameObject> GameObject::Create(std::string name) {
  return Ref<GameObject>(Player::Current().NewGameObject(std::move(name)));
}

// Splits the path at its first slash: "/a/b/c" looks for a root "a" and asks its Transform for
// "b/c". A trailing slash leaves an empty rest, so "a/" finds the same object as "a".
Ref<GameObject> GameObject::Find(std::string_view path) {
  if (!Player::HasCurrent()) return nullptr;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (Transform* root : Player::Current().roots_) {
    GameObject* go = root->owner_;
    // Root names may repeat, so a root whose path fails or ends at an inactive object doesn't end
    // the search; the next one of that name is tried.
    if (go->destroyed_ || go->name() != head) continue;
    if (rest.empty()) {
      if (go->activeInHierarchy_) return Ref<GameObject>(go);
      continue;
    }
    Ref<Transform> t = root->Find(rest);
    if (t && t->owner_->activeInHierarchy_) return Ref<GameObject>(t->owner_);
  }
  return nullptr;
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<Ref<GameObject>> found;
  if (!Player::HasCurrent()) return found;
  for (const Ref<Transform>& t : Player::Current().FindObjectsOfType<Transform>(false)) {
    if (t && t->gameObject()->CompareTag(tag)) found.push_back(t->gameObject());
  }
  return found;
}

// Climbs to the root first, since the scene handle and the persistent flag count only there.
Scene GameObject::scene() const {
  const GameObject* root = this;
  while (root->transform_ && root->transform_->parent_) root = root->transform_->parent_->owner_;
  // Must come before the persistent test: an asset has no player to ask for a scene table.
  if (root->prefabAsset_) return Scene();
  if (root->persistent_) return detail::SceneTable::MakeScene(player_->sceneTable().Persistent());
  return detail::SceneTable::MakeScene(root->sceneHandle_);
}

// Under an inactive parent only the object's own flag changes; the refresh finds it still inactive
// in the hierarchy and runs no hooks for it.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActivation();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]", this);
    return;
  }
  layer_ = layer;
}

// Null stands for a refused Transform, which is how both AddComponent forms report one. Also gives
// null when the object is already destroyed.
Component* GameObject::Attach(std::unique_ptr<Component> component) {
  if (!component) {
    Debug::LogError("Can't add component to '" + name() + "': a game object has exactly one Transform.", this);
    return nullptr;
  }
  if (destroyed_) {
    Debug::LogError("Can't add component to '" + name() + "': it is being destroyed.", this);
    return nullptr;
  }
  Component* c = component.get();
  c->owner_ = this;
  components_.push_back(std::move(component));
  // Only the first Transform is taken as the object's own.
  if (auto* t = dynamic_cast<Transform*>(c); t && !transform_) transform_ = t;
  if (auto* b = dynamic_cast<Behaviour*>(c); b && player_) player_->Register(b);
  // Comes last because it can run hooks, which need the owner, the component list and the
  // registration in place.
  c->RefreshEnabledState();
  // A hook may have destroyed the component just added; the caller then gets null instead of a
  // dead pointer.
  return IsAlive(c) ? c : nullptr;
}

Ref<Component> GameObject::AddComponent(std::string_view typeName) {
  std::unique_ptr<Component> c = ComponentRegistry::Create(typeName);
  if (!c) return nullptr;
  // The created Transform is dropped here, and the null passed on logs the error.
  if (dynamic_cast<Transform*>(c.get())) return Ref<Component>(Attach(nullptr));
  return Ref<Component>(Attach(std::move(c)));
}

Component* GameObject::FindComponent(TypeTest test) const {
  for (const auto& c : components_) {
    if (!c->destroyed_ && (!test || test(c.get()))) return c.get();
  }
  return nullptr;
}

std::vector<Component*> GameObject::CollectComponents(TypeTest test) const {
  std::vector<Component*> out;
  for (const auto& c : components_) {
    if (!c->destroyed_ && (!test || test(c.get()))) out.push_back(c.get());
  }
  return out;
}

namespace {
// Uses the registry's instance test when there is one; a type without it matches by its exact name
// only.
bool MatchesName(const Component* c, std::string_view typeName, const ComponentRegistry::Entry* e) {
  if (e && e->isInstance) return e->isInstance(c);
  return c->TypeName() == typeName;
}

// Visits parents before children until visit returns false. An inactive object is skipped with its
// whole subtree, as nothing below it can be active; an inactive start therefore visits nothing
// unless includeInactive is set.
void WalkDown(const GameObject* go, bool includeInactive, const std::function<bool(const GameObject*)>& visit) {
  std::vector<const GameObject*> stack{go};
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (!visit(g)) return;
    Transform* t = g->transform().get();
    // Pushed last to first so that the first child is popped first: children A and B, with A1
    // under A, are visited as A, A1, B.
    for (int i = t->childCount() - 1; i >= 0; --i) {
      Ref<Transform> child = t->GetChild(i);
      if (child) stack.push_back(child->gameObject().get());
    }
  }
}
}  // namespace

Ref<Component> GameObject::GetComponent(std::string_view typeName) const {
  // Looked up once for the whole search; a null entry is fine, as MatchesName then compares names.
  const ComponentRegistry::Entry* e = ComponentRegistry::Find(typeName);
  for (const auto& c : components_) {
    if (!c->destroyed_ && MatchesName(c.get(), typeName, e)) return Ref<Component>(c.get());
  }
  return nullptr;
}

Ref<Component> GameObject::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
  const ComponentRegistry::Entry* e = ComponentRegistry::Find(typeName);
  Component* found = nullptr;
  WalkDown(this, includeInactive, [&](const GameObject* g) {
    for (const auto& c : g->components_) {
      if (!c->destroyed_ && MatchesName(c.get(), typeName, e)) {
        found = c.get();
        return false;
      }
    }
    return true;
  });
  return Ref<Component>(found);
}

Component* GameObject::FindInChildren(TypeTest test, bool includeInactive) const {
  Component* found = nullptr;
  WalkDown(this, includeInactive, [&](const GameObject* g) {
    found = g->FindComponent(test);
    return found == nullptr;
  });
  return found;
}

std::vector<Component*> GameObject::CollectInChildren(TypeTest test, bool includeInactive) const {
  std::vector<Component*> out;
  WalkDown(this, includeInactive, [&](const GameObject* g) {
    for (Component* c : g->CollectComponents(test)) out.push_back(c);
    return true;
  });
  return out;
}

Component* GameObject::FindInParent(TypeTest test, bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent_) {
    const GameObject* g = t->owner_;
    // Skips instead of stopping: an inactive object can have active parents further up.
    if (!includeInactive && !g->activeInHierarchy_) continue;
    if (Component* c = g->FindComponent(test)) return c;
  }
  return nullptr;
}

std::vector<Component*> GameObject::CollectInParent(TypeTest test, bool includeInactive) const {
  std::vector<Component*> out;
  for (const Transform* t = transform_; t; t = t->parent_) {
    const GameObject* g = t->owner_;
    if (!includeInactive && !g->activeInHierarchy_) continue;
    for (Component* c : g->CollectComponents(test)) out.push_back(c);
  }
  return out;
}

std::vector<Ref<Component>> GameObject::GetAllComponents() const { return Cast<Component>(CollectComponents(nullptr)); }

// Lists this object, then each child's subtree in sibling order, inactive objects included.
void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
  out.push_back(this);
  for (Transform* c : transform_->children_) c->owner_->CollectSubtree(out);
}

void GameObject::RefreshActivation() {
  // First settle every flag below this object, then run the hooks, so a hook
  // sees a consistent hierarchy.
  std::vector<GameObject*> changed;
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    Transform* p = g->transform_->parent_;
    bool now = !g->prefabAsset_ && g->activeSelf_ && (!p || p->owner_->activeInHierarchy_);
    // An unchanged object can't change anything below it, so its branch is left alone. The
    // starting object is exempt, and its children are looked at even when its own flag stays the
    // same.
    if (now == g->activeInHierarchy_ && g != this) continue;
    if (now != g->activeInHierarchy_) {
      g->activeInHierarchy_ = now;
      changed.push_back(g);
    }
    for (auto it = g->transform_->children_.rbegin(); it != g->transform_->children_.rend(); ++it) {
      stack.push_back((*it)->owner_);
    }
  }
  for (GameObject* g : changed) {
    if (g->destroyed_) continue;
    // The pointers are copied because a hook may attach components and so reallocate components_.
    // Those newcomers get their own refresh in Attach.
    std::vector<Component*> comps;
    comps.reserve(g->components_.size());
    for (auto& c : g->components_) comps.push_back(c.get());
    // Reads the flag afresh, so a change made by an earlier hook counts. Coroutines are stopped
    // before the components are refreshed.
    if (!g->activeInHierarchy_) {
      for (Component* c : comps) {
        if (auto* b = dynamic_cast<Behaviour*>(c)) player_->StopAll(b);
      }
    }
    for (Component* c : comps) {
      if (!c->destroyed_) c->RefreshEnabledState();
    }
  }
}

// ---- Instantiate ----

GameObject* GameObject::CloneTree(const GameObject* src, Transform* parent, CloneMap& map, bool rootInactive) {
  // A prefab asset's copy goes to the current player.
  Player* target = src->player_ ? src->player_ : &Player::Current();
  GameObject* d = target->NewGameObject(src->name());
  // Both the object and its Transform are recorded, so references to either can be redirected to
  // the copy.
  map.Add(src, d);
  map.Add(src->transform().get(), d->transform().get());
  d->SetLayer(src->layer());
  d->SetTag(src->tag());
  d->SetStatic(src->isStatic());
  if (rootInactive) {
    d->SetActive(false);  // dormant until the whole tree is built
  } else {
    d->SetActive(src->activeSelf());
  }
  Transform* st = src->transform().get();
  Transform* dt = d->transform().get();
  // Parenting comes before components are attached: a child starts as an active root, and only its
  // place under the dormant tree keeps its components from waking in Attach.
  if (parent) dt->SetParent(Ref<Transform>(parent), false);
  dt->SetLocalPosition(st->localPosition());
  dt->SetLocalRotation(st->localRotation());
  dt->SetLocalScale(st->localScale());
  for (const Ref<Component>& c : src->GetAllComponents()) {
    // The new object already has its own Transform, whose pose was copied above.
    if (c.get() == st) continue;
    std::unique_ptr<Component> copy = c->Clone();
    if (!copy) continue;
    Component* raw = copy.get();
    map.Add(c.get(), raw);
    d->Attach(std::move(copy));
  }
  for (const Ref<Transform>& child : st->children()) {
    CloneTree(child->gameObject().get(), dt, map, false);
  }
  return d;
}

// With a position given, rotation must be given too, and keepWorld is ignored. For example, with
// no rotation or scaling, an original at local (1,0,0) under a parent at (5,0,0) has world
// position (6,0,0). An unparented copy lands at (6,0,0); under a new parent at (10,0,0) without
// keepWorld it keeps (1,0,0) locally and lands at (11,0,0).
GameObject* GameObject::InstantiateTree(const GameObject* original, Transform* parent, bool keepWorld,
                                        const Vector3* position, const Quaternion* rotation, CloneMap& map) {
  Transform* ot = original->transform_;
  Vector3 worldPos = ot->position();
  Quaternion worldRot = ot->rotation();
  GameObject* root = CloneTree(original, nullptr, map, true);
  root->SetName(original->name() + "(Clone)");
  Transform* rt = root->transform_;
  if (parent) rt->SetParent(Ref<Transform>(parent), false);
  if (position) {
    rt->SetPosition(*position);
    rt->SetRotation(*rotation);
  } else if (!parent || keepWorld) {
    rt->SetPosition(worldPos);
    rt->SetRotation(worldRot);
  }
  // Needs the finished tree, since a component may refer to one cloned after it, and must precede
  // waking so that hooks see the copy's references and not the original's. The map also holds game
  // objects, which the cast filters out.
  for (const auto& [o, c] : map.pairs()) {
    if (auto* comp = dynamic_cast<Component*>(c); comp && IsAlive(comp)) {
      detail::Guarded(comp, [&] {
        ReferenceRemaps::Apply(*comp, map);
        comp->RemapReferences(map);
      });
    }
  }
  // Wakes the tree in one go, so its hooks run before Instantiate returns. If the original is
  // inactive itself, this does nothing and the copy stays asleep.
  root->SetActive(original->activeSelf_);
  return root;
}

Ref<GameObject> Object::Instantiate(Ref<GameObject> original) {
  if (!original) {
    Debug::LogError("The object you want to instantiate is null.");
    return nullptr;
  }
  CloneMap map;
  return Ref<GameObject>(GameObject::InstantiateTree(original.get(), nullptr, true, nullptr, nullptr, map));
}

Ref<GameObject> Object::Instantiate(Ref<GameObject> original, Ref<Transform> parent, bool instantiateInWorldSpace) {
  if (!original) {
    Debug::LogError("The object you want to instantiate is null.");
    return nullptr;
  }
  CloneMap map;
  return Ref<GameObject>(
      GameObject::InstantiateTree(original.get(), parent.get(), instantiateInWorldSpace, nullptr, nullptr, map));
}

Ref<GameObject> Object::Instantiate(Ref<GameObject> original, Vector3 position, Quaternion rotation,
                                    Ref<Transform> parent) {
  if (!original) {
    Debug::LogError("The object you want to instantiate is null.");
    return nullptr;
  }
  CloneMap map;
  return Ref<GameObject>(GameObject::InstantiateTree(original.get(), parent.get(), true, &position, &rotation, map));
}

// Copies the whole game object that holds the component, children included, then finds the
// component's copy through the map. With a parent the copy keeps its local pose, without one its
// world pose.
Component* Object::InstantiateComponent(Component* original, Ref<Transform> parent) {
  if (!IsAlive(original)) {
    Debug::LogError("The object you want to instantiate is null.");
    return nullptr;
  }
  CloneMap map;
  GameObject* root =
      GameObject::InstantiateTree(original->owner_, parent.get(), parent ? false : true, nullptr, nullptr, map);
  Object* clone = map.Find(original);
  // The map has no match if the component's Clone gave null, and a hook may have destroyed the
  // copy while the tree woke; both give null.
  return root && IsAlive(clone) ? static_cast<Component*>(clone) : nullptr;
}

}  // namespace kestrel::engine
