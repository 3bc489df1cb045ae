#pragma once
// 4x4 matrices, column vectors (M * v), stored column-major as the engine's
// fields name them: mRC is row R, column C.

#include <string>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine {

struct Matrix4x4 {
  // Column-major storage.
  float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
  float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
  float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
  float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

  constexpr Matrix4x4() = default;
  Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3);

  static Matrix4x4 identity();
  static Matrix4x4 zero() { return {}; }
  static Matrix4x4 Translate(Vector3 v);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 v);
  /// Translation * rotation * scale.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  /// Perspective projection (fov in degrees, depth mapped to [-1, 1]).
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }

  float operator()(int row, int column) const { return (&m00)[row + column * 4]; }
  float& operator()(int row, int column) { return (&m00)[row + column * 4]; }
  /// Element by column-major index 0..15.
  float operator[](int index) const { return (&m00)[index]; }
  float& operator[](int index) { return (&m00)[index]; }

  Vector4 GetColumn(int i) const;
  Vector4 GetRow(int i) const;
  void SetColumn(int i, Vector4 v);
  void SetRow(int i, Vector4 v);

  /// The inverse; all zeros for a singular matrix.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;
  /// Rotation part of a TRS matrix.
  Quaternion rotation() const;
  /// Scale part (column lengths, the first one signed by the determinant).
  Vector3 lossyScale() const;

  /// Full projective transform (divides by w).
  Vector3 MultiplyPoint(Vector3 p) const;
  /// Affine transform (ignores the bottom row).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  /// Direction transform (no translation).
  Vector3 MultiplyVector(Vector3 v) const;

  std::string ToString() const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, Vector4 v);
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

}  // namespace kestrel::engine
