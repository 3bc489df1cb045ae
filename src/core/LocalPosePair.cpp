/*
 * Splits matrices into local position, rotation and scale and writes them to two transforms,
 * second before first.
 */
#include "core/LocalPosePair.h"

namespace kestrel {

void LocalPosePair::Write(const engine::Ref<engine::Transform>& t, const engine::Matrix4x4& m) {
  engine::Vector4 c = m.GetColumn(3);
  t->SetLocalPosition(engine::Vector3(c.x, c.y, c.z));
  t->SetLocalRotation(m.rotation());
  t->SetLocalScale(m.lossyScale());
}

void LocalPosePair::ApplyRelative(const engine::Matrix4x4& m) const {
  // When m is the inverse of reference, second receives target itself.
  Write(second, target * (reference * m).inverse());
  Write(first, m * firstStored);
}

void LocalPosePair::ApplyStored() const {
  Write(second, secondStored);
  Write(first, firstStored);
}

}  // namespace kestrel
