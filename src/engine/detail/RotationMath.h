#pragma once
// The rotation products, defined where the compiler can inline them: the pose
// passes make thousands of them a frame, and a call each costs as much as the
// product. Quaternion.cpp's operators are these same sums, so a result is the
// same whichever way it was reached.

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine::detail {

inline Quaternion Multiply(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Vector3 Rotate(Quaternion q, Vector3 v) {
  // v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
  Vector3 u(q.x, q.y, q.z);
  Vector3 t = 2.0f * Vector3::Cross(u, v);
  return v + q.w * t + Vector3::Cross(u, t);
}

}  // namespace kestrel::engine::detail
