/*
 * Turns point tests into enter and exit notifications, and keeps an oriented box in step with its
 * transform. Refresh derives the world box and the inverse rotation that ContainsPoint relies on,
 * so it has to run before a test can see a moved box. UpdateMember compares the new answer with
 * inside_ and reports only a change. Members are held as raw pointers and must be forgotten before
 * they are destroyed.
 */
#include "battle/util/BoundsVolume.h"

#include <algorithm>

#include "engine/Transform.h"

namespace kestrel::battle {

void VolumeBase::Offer(IVolumeMember* member) {
  if (!member) return;
  if (std::find(watched_.begin(), watched_.end(), member) == watched_.end()) watched_.push_back(member);
  UpdateMember(member);
}

// Drops the member silently: neither the exit callback nor the Exited event is raised.
void VolumeBase::Forget(IVolumeMember* member) {
  std::erase(watched_, member);
  inside_.erase(member);
}

void VolumeBase::UpdateMember(IVolumeMember* member) {
  if (!member) return;
  const bool now = ContainsMember(member);
  const bool was = inside_.count(member) != 0;
  if (now && !was) {
    // Recorded before the callbacks, so IsInside already answers true in them and a nested update
    // does not report the entry twice.
    inside_.insert(member);
    member->OnVolumeEntered(*this);
    if (Entered) Entered(member);
  } else if (!now && was) {
    inside_.erase(member);
    member->OnVolumeExited(*this);
    if (Exited) Exited(member);
  }
}

void VolumeBase::UpdateAll() {
  // Handlers may call Offer or Forget, which change watched_; the copy keeps this loop's iterators
  // valid.
  const std::vector<IVolumeMember*> watched = watched_;
  for (IVolumeMember* member : watched) UpdateMember(member);
}

void VolumeBase::OnDestroy() { VolumeRegistry::GetInstance().RemoveVolume(this); }

void BoundsVolume::Refresh() {
  engine::Transform* t = transform().get();
  const engine::Vector3 position = t ? t->position() : engine::Vector3();
  const engine::Quaternion rotation = (t ? t->rotation() : engine::Quaternion::identity()) * localRotation_;
  const engine::Vector3 scale = engine::Vector3::Scale(localBounds_.size(), t ? t->lossyScale() : engine::Vector3(1, 1, 1));
  const engine::Bounds before = worldBounds_;
  const engine::Quaternion rotationBefore = worldRotation_;
  worldMatrix_ = engine::Matrix4x4::TRS(position, rotation, scale);
  worldRotation_ = rotation;
  inverseRotation_ = engine::Quaternion::Inverse(rotation);
  // The centre offset scales with the box as well as with the transform.
  worldBounds_.center = worldMatrix_.MultiplyPoint3x4(localBounds_.center);
  // A local size of 4 under a lossy scale of 0.5 gives a scale of 2 and an extent of 1.
  worldBounds_.extents = scale * 0.5f;
  if (!updateFlag) return;
  corners_.clear();
  const engine::Vector3 e = worldBounds_.extents, c = worldBounds_.center;
  static constexpr float kSigns[8][3] = {{-1, 1, 1},  {1, 1, 1},  {-1, 1, -1},  {1, 1, -1},
                                         {-1, -1, 1}, {1, -1, 1}, {-1, -1, -1}, {1, -1, -1}};
  for (const auto& s : kSigns) corners_.push_back(c + worldRotation_ * engine::Vector3(s[0] * e.x, s[1] * e.y, s[2] * e.z));
  VolumeRegistry::GetInstance().Reregister(this);
  // The first refresh with the flag on counts as a change even if the box equals its defaults.
  const bool changed = !shaped_ || !(before.center == worldBounds_.center) || !(before.extents == worldBounds_.extents) ||
                       !(rotationBefore == worldRotation_);
  shaped_ = true;
  if (changed && ShapeChanged()) ShapeChanged()(*this);
}

bool BoundsVolume::ContainsPoint(engine::Vector3 point) const {
  // Turns the offset from the centre into the box's own axes, so an axis-aligned test suffices.
  // With extents (2, 1, 1) and a quarter turn about y, a point 1.5 away along world z lands 1.5
  // along the long axis and is inside.
  const engine::Vector3 local = inverseRotation_ * (point - worldBounds_.center) + worldBounds_.center;
  return worldBounds_.Contains(local);
}

bool BoundsVolume::ContainsMember(const IVolumeMember* member) const {
  const std::vector<engine::Vector3>* points = member ? member->GetPoints() : nullptr;
  if (!points) return false;
  // One point inside is enough. An empty list, or points that merely surround the box, count as
  // outside.
  return std::any_of(points->begin(), points->end(), [this](engine::Vector3 p) { return ContainsPoint(p); });
}

}  // namespace kestrel::battle
