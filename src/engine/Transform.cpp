/*
 * Stores a local pose per transform and derives world values by walking the parent chain, with
 * composed matrices kept in a cache indexed by object slot. The local setters end in MarkChanged,
 * which raises the pose version of the transform and its whole subtree; that version is what makes
 * cached matrices stale, so code that writes a local field directly must call it too. World
 * setters convert their argument into the parent's space and go through the local setters.
 * Hierarchy edits work on whichever sibling list Siblings returns for the current parent, and
 * SetParent does its refusals before it changes anything.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/detail/RotationMath.h"

namespace kestrel::engine {

namespace {
uint64_t gPoseEpoch = 1;
uint64_t gHierarchyEpoch = 1;

// World matrices composed once per pose: a bone's matrix is asked for by
// every collider, rig and query below it, and each ask would multiply the
// levels up to the root again. Kept per object slot and valid while the
// slot's object, its pose version (bumped on every change of its own or a
// parent's pose, and by re-parenting) and its parent are the ones it was
// made with. Main thread only, as the objects are.
struct WorldCache {
  uint32_t generation = 0;
  uint32_t version = 0;  // 0: none
  // Compared with the current parent but not followed, so it may outlive the object it points to.
  const Transform* parent = nullptr;
  Matrix4x4 matrix;
};

std::vector<WorldCache>& WorldCaches() {
  static auto* caches = new std::vector<WorldCache>();  // never freed: transforms may outlive statics
  return *caches;
}
}  // namespace

uint64_t Transform::PoseEpoch() { return gPoseEpoch; }
uint64_t Transform::HierarchyEpoch() { return gHierarchyEpoch; }

// The moved list holds raw pointers, so a listed transform has to take itself out before its
// memory goes away.
Transform::~Transform() {
  if (listedMoved_) std::erase(*movedList_, this);
}

// Descendants are marked as well because their world pose depends on this one, so one call costs
// time proportional to the subtree. The listedMoved_ flag keeps a transform from entering the
// moved list twice between syncs.
void Transform::MarkChanged() {
  ++gPoseEpoch;
  hasChanged_ = true;
  ++poseVersion_;
  if (movedList_ && !listedMoved_) {
    listedMoved_ = true;
    movedList_->push_back(this);
  }
  for (Transform* c : children_) c->MarkChanged();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkChanged();
}

void Transform::SetLocalRotation(Quaternion q) {
  // Normalized on the way in, since the inverse and product formulas used for world rotation
  // expect unit quaternions.
  localRotation_ = q.normalized();
  MarkChanged();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkChanged();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
  localPosition_ = p;
  localRotation_ = q.normalized();
  MarkChanged();
}

Vector3 Transform::position() const {
  return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

// The parent's inverse turns the world point into a local one; a root's local position is already
// its world position.
void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

// Each ancestor is multiplied on the left, giving root * ... * parent * local. Scale plays no
// part, so the result is a pure rotation even under non-uniformly scaled parents.
Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = detail::Multiply(t->localRotation_, q);
  return q;
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent * local, so local is inverse(parent) * world.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  // The scale that, with the world rotation, best matches the world matrix.
  Matrix4x4 m = Matrix4x4::Rotate(Quaternion::Inverse(rotation())) * localToWorldMatrix();
  // With the rotation taken off, the diagonal holds the scale. Skew from rotated, non-uniformly
  // scaled parents lands in the other cells and is dropped here.
  return {m.m00, m.m11, m.m22};
}

// Returns the cached matrix if it still matches, otherwise composes it from the parent's matrix,
// which may itself come from the cache, and stores the result. A transform without a slot gets the
// right matrix but is recomputed on each call.
Matrix4x4 Transform::localToWorldMatrix() const {
  const Ref<Transform> self(const_cast<Transform*>(this));
  const uint32_t slot = self.slotIndex();  // 0 for a transform whose handles are gone
  std::vector<WorldCache>& caches = WorldCaches();
  if (slot != 0 && slot < caches.size()) {
    // This reference must not be kept past the block: the recursive call for the parent can resize
    // the vector and move its entries.
    const WorldCache& c = caches[slot];
    if (c.version != 0 && c.version == poseVersion_ && c.generation == self.slotGeneration() && c.parent == parent_)
      return c.matrix;
  }
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) m = parent_->localToWorldMatrix() * m;
  if (slot != 0) {
    // Grows at least twofold so that rising slot numbers don't resize each time: slot 100 with 64
    // entries gives max(101, 128) = 128. New entries have version 0 and so count as empty.
    if (caches.size() <= slot) caches.resize(std::max<size_t>(slot + 1, caches.size() * 2));
    caches[slot] = {self.slotGeneration(), poseVersion_, parent_, m};
  }
  return m;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  // Undo each level in turn; stays exact for non-uniform scale.
  if (parent_) p = parent_->InverseTransformPoint(p);
  // Undoes translation, rotation and scale in that order, the reverse of TRS. With no rotation,
  // position x 10 and scale x 2, an incoming x of 14 becomes (14 - 10) / 2 = 2.
  Vector3 local = Quaternion::Inverse(localRotation_) * (p - localPosition_);
  // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
  auto div = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {div(local.x, localScale_.x), div(local.y, localScale_.y), div(local.z, localScale_.z)};
}

Vector3 Transform::TransformDirection(Vector3 d) const { return rotation() * d; }

Vector3 Transform::InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

Vector3 Transform::InverseTransformVector(Vector3 v) const {
  // Same level-by-level undoing as InverseTransformPoint, but positions are left out because a
  // vector has no origin.
  if (parent_) v = parent_->InverseTransformVector(v);
  Vector3 local = Quaternion::Inverse(localRotation_) * v;
  auto div = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {div(local.x, localScale_.x), div(local.y, localScale_.y), div(local.z, localScale_.z)};
}

void Transform::Translate(Vector3 t, Space relativeTo) {
  // In Self space the offset is turned by the rotation but not scaled, so a step of 1 stays one
  // world unit on a scaled object.
  SetPosition(position() + (relativeTo == Space::World ? t : TransformDirection(t)));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world branch has the effect
    // of multiplying on the left.
    SetLocalRotation(localRotation_ * q);
  } else {
    Quaternion r = rotation();
    // The product reduces to q * r, a turn about the world axes applied after the current
    // rotation.
    SetRotation(r * (Quaternion::Inverse(r) * q * r));
  }
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
  if (relativeTo == Space::Self) {
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
  } else {
    SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  // Turns the offset from the pivot, then the object by the same amount. Half a turn about the y
  // axis through (1, 0, 0) takes (3, 0, 0) to (-1, 0, 0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  Vector3 d = worldPosition - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is left as it is.
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::LookAt(const Ref<Transform>& target, Vector3 worldUp) {
  if (Transform* t = target.get()) LookAt(t->position(), worldUp);
}

// The answer follows parent_, so SetParent calls it once before and once after changing that
// field. A transform without a parent needs owner_ to be set; callers check this first.
std::vector<Transform*>& Transform::Siblings() const {
  if (parent_) return parent_->children_;
  if (owner_->prefabStore_) return owner_->prefabStore_->roots;
  return owner_->player_->roots_;
}

void Transform::SetParent(Ref<Transform> parentRef, bool worldPositionStays) {
  Transform* p = parentRef.get();
  // Also covers detaching a root, where both are null. Sibling order is untouched in that case.
  if (p == parent_) return;
  if (!owner_) return;
  if (owner_->prefabAsset_ || (p && p->owner_ && p->owner_->prefabAsset_)) {
    // Moving into or out of an asset would change what later copies are made of.
    Debug::LogError("SetParent: '" + name() + "' or '" + (p ? p->name() : std::string("(none)")) +
                        "' is part of a prefab asset; instantiate it first.",
                    this);
    return;
  }
  if (p && p->owner_ && p->owner_->player_ != owner_->player_) {
    Debug::LogError("SetParent: '" + name() + "' and '" + p->name() + "' belong to different players.", this);
    return;
  }
  // Walks up from the new parent. Meeting this transform would mean a loop, and the parent walks
  // in this class would then not end.
  for (Transform* t = p; t; t = t->parent_) {
    if (t == this) {
      Debug::LogError("SetParent: '" + p->name() + "' is '" + name() + "' or below it; refused.", this);
      return;
    }
  }
  if (p && p->owner_ && p->owner_->destroyed_) {
    Debug::LogError("SetParent: '" + p->name() + "' is being destroyed; refused.", this);
    return;
  }
  // The world pose has to be read while the old parent is still in place.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  if (!p && parent_) {
    // A child that becomes a root stays in the scene of its former root.
    const Transform* r = parent_;
    while (r->parent_) r = r->parent_;
    owner_->sceneHandle_ = r->owner_->sceneHandle_;
    owner_->persistent_ = r->owner_->persistent_;
  }
  // Must be fetched before parent_ changes, or the entry would be searched for in the new list and
  // stay in the old one.
  auto& old = Siblings();
  old.erase(std::remove(old.begin(), old.end(), this), old.end());
  parent_ = p;
  Siblings().push_back(this);
  if (p) owner_->persistent_ = false;  // only roots are kept across loads

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    if (p) {
      // Local scale is the world scale divided by the parent's: 4 under a parent of 2 gives 2, and
      // a zero parent axis gives 0. It is approximate where lossyScale is.
      Vector3 ps = p->lossyScale();
      auto div = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
      localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    } else {
      localScale_ = worldScale;
    }
  }
  ++gHierarchyEpoch;
  // Needed even after the setters above, since localScale_ was written directly and nothing is
  // marked when the world pose is not kept.
  MarkChanged();
  owner_->RefreshActivation();
}

Ref<Transform> Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return Ref<Transform>(const_cast<Transform*>(t));
}

Ref<Transform> Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogError("Transform child out of bounds: " + std::to_string(index) + " of " +
                        std::to_string(childCount()) + " on '" + name() + "'.",
                    this);
    return nullptr;
  }
  return Ref<Transform>(children_[index]);
}

int Transform::GetSiblingIndex() const {
  if (!owner_) return 0;
  const auto& s = Siblings();
  auto it = std::find(s.begin(), s.end(), this);
  return it == s.end() ? 0 : static_cast<int>(it - s.begin());
}

// The transform is removed first, so the index is its final place in the list: moving A to 1 in A,
// B, C gives B, A, C. Out-of-range values are clamped to the ends.
void Transform::SetSiblingIndex(int index) {
  if (!owner_) return;
  auto& s = Siblings();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

Ref<Transform> Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;  // tolerate "a//b" and a trailing '/'
    const Transform* next = nullptr;
    // Takes the first live child with that name and does not come back to try another: with two
    // children called "a", "a/b" is looked up under the first one.
    for (Transform* c : t->children_) {
      if (!c->owner_->destroyed_ && c->owner_->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
  }
  // An empty path, or one made of slashes alone, gives null and not this transform.
  return t == this ? nullptr : Ref<Transform>(const_cast<Transform*>(t));
}

bool Transform::IsChildOf(const Ref<Transform>& parentRef) const {
  const Transform* p = parentRef.get();
  if (!p) return false;
  // The walk starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == p) return true;
  }
  return false;
}

void Transform::DetachChildren() {
  // Works on a copy because SetParent removes entries from children_ during the loop.
  std::vector<Transform*> kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

std::vector<Ref<Transform>> Transform::children() const {
  std::vector<Ref<Transform>> out;
  out.reserve(children_.size());
  for (Transform* c : children_) out.emplace_back(c);
  return out;
}

std::unique_ptr<Component> Transform::Clone() const {
  Debug::LogError("A Transform is cloned with its game object, not on its own.", this);
  return nullptr;
}

}  // namespace kestrel::engine
