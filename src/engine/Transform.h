#pragma once
// Position, rotation and scale of a game object and its place in the
// hierarchy. Local values are stored; world values are composed through the
// parents on demand (world = parent.localToWorld * TRS(local)), so a moved
// parent never leaves stale children. Scale under rotated parents is lossy,
// as in any TRS hierarchy.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Matrix4x4.h"

namespace kestrel::engine {

namespace detail {
class PhysicsWorld;
}

class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // Local pose.
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

  // World pose.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  /// World scale, exact only without rotated, non-uniformly scaled parents.
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  /// Rotation only.
  Vector3 TransformDirection(Vector3 d) const;
  Vector3 InverseTransformDirection(Vector3 d) const;
  /// Rotation and scale, no translation.
  Vector3 TransformVector(Vector3 v) const;
  Vector3 InverseTransformVector(Vector3 v) const;

  enum class Space { World, Self };
  void Translate(Vector3 translation, Space relativeTo = Space::Self);
  void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float angle);
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
  void LookAt(const Ref<Transform>& target, Vector3 worldUp = Vector3::up());

  // Hierarchy.
  Ref<Transform> parent() const { return Ref<Transform>(parent_); }
  /// Reparents; with worldPositionStays the world pose is kept. Refuses cycles.
  void SetParent(Ref<Transform> parent, bool worldPositionStays = true);
  Ref<Transform> root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Null (with an error) when out of range.
  Ref<Transform> GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// Child by name or by a "a/b/c" path below this transform (inactive ones too).
  Ref<Transform> Find(std::string_view path) const;
  bool IsChildOf(const Ref<Transform>& parent) const;
  void DetachChildren();
  std::vector<Ref<Transform>> children() const;

  /// Set whenever the pose of this transform or a parent changes; cleared by the game.
  bool hasChanged() const { return hasChanged_; }
  void SetHasChanged(bool changed) { hasChanged_ = changed; }

  /// Engine bookkeeping (physics follows transforms with these): bumped on every
  /// change of this transform's world pose or scale, never cleared by the game.
  uint32_t poseVersion() const { return poseVersion_; }
  /// Bumped by every pose change of any transform, and by every re-parenting.
  static uint64_t PoseEpoch();
  static uint64_t HierarchyEpoch();

  std::unique_ptr<Component> Clone() const override;

 private:
  friend class GameObject;
  friend class Object;
  friend class Player;
  friend class detail::PhysicsWorld;

  void MarkChanged();
  /// Sibling list this transform lives in (the parent's children or the player's roots).
  std::vector<Transform*>& Siblings() const;

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  bool hasChanged_ = true;
  uint32_t poseVersion_ = 1;
  // Set while physics follows this transform: its first pose change after a
  // sync lists it there, so a sync looks only at what moved. The list belongs
  // to the player's physics scene, which outlives the player's objects.
  std::vector<Transform*>* movedList_ = nullptr;
  bool listedMoved_ = false;
};

}  // namespace kestrel::engine
