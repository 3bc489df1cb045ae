#pragma once
// Trigger volumes: the base keeps the members it watches, tells a member when
// it comes inside or goes out and raises its own enter and exit events; a
// subclass supplies the geometry. BoundsVolume is an oriented box on its
// transform (centre and size in the transform's space, scaled by it). The
// volume registry offers every member to every volume. Main thread only.

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/audio/AudioServices.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "engine/physics/Collider.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class VolumeBase;

class IVolumeMember {
 public:
  virtual ~IVolumeMember() = default;
  /// The points tested against volumes; null for none.
  virtual const std::vector<engine::Vector3>* GetPoints() const = 0;
  virtual void OnVolumeEntered(VolumeBase& volume) { (void)volume; }
  virtual void OnVolumeExited(VolumeBase& volume) { (void)volume; }
};

class VolumeBase : public engine::Behaviour, public ITriggerVolume {
 public:
  using Handler = std::function<void(IVolumeMember*)>;

  /// Watches the member from now on and updates it at once.
  void Offer(IVolumeMember* member) override;
  void Forget(IVolumeMember* member);
  /// Tests a watched member: entering or leaving tells the member and raises the event.
  void UpdateMember(IVolumeMember* member);
  void UpdateAll();
  bool IsInside(IVolumeMember* member) const { return inside_.count(member) != 0; }

  virtual bool ContainsPoint(engine::Vector3 point) const = 0;
  virtual bool ContainsMember(const IVolumeMember* member) const = 0;

  bool updateFlag = true;
  Handler Entered;
  Handler Exited;

 protected:
  void OnDestroy() override;

 private:
  std::vector<IVolumeMember*> watched_;
  std::set<IVolumeMember*> inside_;
};

class BoundsVolume final : public VolumeBase {
 public:
  void SetCenter(engine::Vector3 center) { localBounds_.center = center; }
  /// Negative components count as their magnitude; the extents become half the size.
  void SetSize(engine::Vector3 size) { localBounds_.SetSize(engine::Vector3::Max(size, -size)); }
  const engine::Bounds& GetLocalBounds() const { return localBounds_; }
  void SetLocalRotation(engine::Quaternion rotation) { localRotation_ = rotation; }
  /// The world box from the transform; with the update flag on also the
  /// corners, and the registry is told of the new shape.
  void Refresh();
  /// Called from Refresh when the world box changed (filled by the world's
  /// volume grid, so zones on the box follow it).
  using ShapeHook = std::function<void(BoundsVolume&)>;
  static void SetShapeChangedHook(ShapeHook hook) { ShapeChanged() = std::move(hook); }
  const std::vector<engine::Vector3>& GetCorners() const { return corners_; }
  const engine::Bounds& GetWorldBounds() const { return worldBounds_; }

  bool ContainsPoint(engine::Vector3 point) const override;
  bool ContainsMember(const IVolumeMember* member) const override;

  /// What the box marks (the world's queries read them); a tag already
  /// listed is not added again.
  void AddTag(const std::string& tag) {
    if (!HasTag(tag)) tags_.push_back(tag);
  }
  bool HasTag(const std::string& tag) const { return std::find(tags_.begin(), tags_.end(), tag) != tags_.end(); }
  const std::vector<std::string>& GetTags() const { return tags_; }
  /// The trigger box the volume was made from, if any.
  engine::Ref<engine::BoxCollider> GetCollider() const { return collider_; }
  void SetCollider(engine::Ref<engine::BoxCollider> collider) { collider_ = collider; }

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<BoundsVolume>(new BoundsVolume(*this));
    copy->shaped_ = false;
    return copy;
  }

 protected:
  void Update() override { Refresh(); }

 private:
  static ShapeHook& ShapeChanged() {
    static ShapeHook hook;
    return hook;
  }

  engine::Bounds localBounds_{engine::Vector3(), engine::Vector3(1, 1, 1)};
  engine::Quaternion localRotation_ = engine::Quaternion::identity();
  engine::Bounds worldBounds_;
  engine::Quaternion worldRotation_ = engine::Quaternion::identity();
  engine::Quaternion inverseRotation_ = engine::Quaternion::identity();
  std::vector<engine::Vector3> corners_;
  engine::Matrix4x4 worldMatrix_;
  std::vector<std::string> tags_;
  engine::Ref<engine::BoxCollider> collider_;
  bool shaped_ = false;
};

}  // namespace kestrel::battle
