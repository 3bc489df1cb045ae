#pragma once
// Writes matrix poses to a pair of transforms as local position (column 3),
// rotation and lossy scale. The owner sets the matrices and blends them with
// MathUtil::LerpMatrix before applying.

#include "engine/Matrix4x4.h"
#include "engine/Transform.h"

namespace kestrel {

struct LocalPosePair {
  engine::Ref<engine::Transform> first;
  engine::Ref<engine::Transform> second;
  engine::Matrix4x4 firstStored = engine::Matrix4x4::identity();
  engine::Matrix4x4 reference = engine::Matrix4x4::identity();
  engine::Matrix4x4 target = engine::Matrix4x4::identity();
  engine::Matrix4x4 secondStored = engine::Matrix4x4::identity();

  /// second = target * inverse(reference * m); first = m * firstStored.
  void ApplyRelative(const engine::Matrix4x4& m) const;
  void ApplyStored() const;

  static void Write(const engine::Ref<engine::Transform>& t, const engine::Matrix4x4& m);
};

}  // namespace kestrel
