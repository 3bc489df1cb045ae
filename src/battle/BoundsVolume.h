#pragma once
// A box (centre and size, local to its object) that stands in for a disabled
// box collider in the world's queries, with the tags that say what it marks.
// So far only the box and the tags: the volume tests come with the battle's
// volume code.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"

namespace kestrel::battle {

class BoundsVolume : public engine::Behaviour {
 public:
  void SetCenter(engine::Vector3 center) { localBounds_.center = center; }
  /// Negative components count as their magnitude; the extents become half the size.
  void SetSize(engine::Vector3 size) { localBounds_.SetSize(engine::Vector3::Max(size, -size)); }
  const engine::Bounds& GetLocalBounds() const { return localBounds_; }

  /// A tag already listed is not added again.
  void AddTag(const std::string& tag) {
    if (!HasTag(tag)) tags_.push_back(tag);
  }
  bool HasTag(const std::string& tag) const { return std::find(tags_.begin(), tags_.end(), tag) != tags_.end(); }
  const std::vector<std::string>& GetTags() const { return tags_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new BoundsVolume(*this));
  }

 private:
  engine::Bounds localBounds_{engine::Vector3(), engine::Vector3::one()};
  std::vector<std::string> tags_;
};

}  // namespace kestrel::battle
