#pragma once
// A tagged zone shaped as a sphere around an offset from its object, scaled
// by the object's largest scale component.

#include <memory>
#include <vector>

#include "engine/Vector.h"
#include "world/grid/TagList.h"

namespace kestrel::world {

class SphereVolume final : public TagList {
 public:
  engine::Vector3 centerOffset;

  float GetRadius() const { return radius_; }
  /// Stores the radius, then refreshes the world sphere.
  void SetRadius(float radius);
  /// World centre and radius from the transform; an always-evaluating zone
  /// also forgets the observers it found inside (they are tested afresh). A
  /// static zone's grid points are the corners of the sphere's bounding box.
  void Refresh() override;
  /// The base's release, then the found observers.
  void Release() override;
  /// Strictly inside: a point on the surface is outside.
  bool ContainsPoint(float x, float y, float z) override;
  /// As soon as one of the observer's world points is inside; false for none.
  /// An observer found inside is listed until the next refresh or release.
  bool ContainsAny(IGridObserver* observer);
  const std::vector<IGridObserver*>& GetFound() const { return found_; }
  /// An observer going away leaves the found list too.
  void ForgetObserver(IGridObserver* observer) override;

  engine::Vector3 GetWorldCenter() const { return worldCenter_; }
  float GetWorldRadius() const { return worldRadius_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SphereVolume>(*this); }

 protected:
  /// The world sphere follows the object's place as the zone is enabled.
  void Setup() override { Refresh(); }
  bool ContainsObject(ITaggedMember* member) override;

 private:
  float radius_ = 0.5f;
  engine::Vector3 worldCenter_;
  float worldRadius_ = 0.5f;
  float worldRadiusSquared_ = 0.25f;
  std::vector<IGridObserver*> found_;
};

}  // namespace kestrel::world
