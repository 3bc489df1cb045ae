/*
 * Builds, combines, inverts and applies 4x4 float matrices that multiply column vectors from the
 * left, so translation sits in the last column and in a product the right-hand factor acts first.
 * Elements lie column after column in memory, which the column accessors depend on. The
 * determinant and the inverse share one set of 2x2 minors, computed in double. MultiplyPoint does
 * the full projective transform, while MultiplyPoint3x4 and MultiplyVector leave out the parts
 * that their inputs don't need.
 */
#include "engine/Matrix4x4.h"

#include <cstdio>

namespace kestrel::engine {

Matrix4x4::Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3) {
  SetColumn(0, c0);
  SetColumn(1, c1);
  SetColumn(2, c2);
  SetColumn(3, c3);
}

Matrix4x4 Matrix4x4::identity() {
  // The builders here write only some of the elements and count on a default matrix being all
  // zero.
  Matrix4x4 m;
  m.m00 = m.m11 = m.m22 = m.m33 = 1;
  return m;
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) {
  Matrix4x4 m = identity();
  m.m03 = v.x;
  m.m13 = v.y;
  m.m23 = v.z;
  return m;
}

// Expects a unit quaternion; other lengths give a matrix that isn't a pure rotation. Doubling x, y
// and z up front supplies the factor 2 in each product. For 90 degrees about z, z and w are about
// 0.7071, so zz and wz are 1, giving m00 = 0 and m10 = 1: the x axis turns onto y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  float x = q.x * 2, y = q.y * 2, z = q.z * 2;
  float xx = q.x * x, yy = q.y * y, zz = q.z * z, xy = q.x * y, xz = q.x * z, yz = q.y * z;
  float wx = q.w * x, wy = q.w * y, wz = q.w * z;
  Matrix4x4 m;
  m.m00 = 1 - (yy + zz);
  m.m10 = xy + wz;
  m.m20 = xz - wy;
  m.m01 = xy - wz;
  m.m11 = 1 - (xx + zz);
  m.m21 = yz + wx;
  m.m02 = xz + wy;
  m.m12 = yz - wx;
  m.m22 = 1 - (xx + yy);
  m.m33 = 1;
  return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 v) {
  Matrix4x4 m;
  m.m00 = v.x;
  m.m11 = v.y;
  m.m22 = v.z;
  m.m33 = 1;
  return m;
}

// Equals Translate(p) * Rotate(q) * Scale(s) without the two products: scaling on the right
// multiplies each rotation column by one component of s, and the translation fills the last
// column.
Matrix4x4 Matrix4x4::TRS(Vector3 p, Quaternion q, Vector3 s) {
  Matrix4x4 m = Rotate(q);
  m.m00 *= s.x;
  m.m10 *= s.x;
  m.m20 *= s.x;
  m.m01 *= s.y;
  m.m11 *= s.y;
  m.m21 *= s.y;
  m.m02 *= s.z;
  m.m12 *= s.z;
  m.m22 *= s.z;
  m.m03 = p.x;
  m.m13 = p.y;
  m.m23 = p.z;
  return m;
}

// Takes the vertical field of view in degrees and looks down negative z: m32 = -1 makes w equal to
// -z. Near and far land on depths -1 and 1. With near 1 and far 3, m22 is -2 and m23 is -3, so z =
// -1 gives -1 / 1 and z = -3 gives 3 / 3. The planes must differ and the aspect must not be zero.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 m;
  m.m00 = f / aspect;
  m.m11 = f;
  m.m22 = -(zFar + zNear) / (zFar - zNear);
  m.m23 = -2.0f * zFar * zNear / (zFar - zNear);
  m.m32 = -1.0f;
  return m;
}

// Maps each range onto -1 to 1, so no pair of bounds may be equal. With l = 0 and r = 10, m00 is
// 0.2 and m03 is -1, taking x = 0 to -1 and x = 10 to 1. z is negated, so z = -n lands on -1.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 m = identity();
  m.m00 = 2.0f / (r - l);
  m.m11 = 2.0f / (t - b);
  m.m22 = -2.0f / (f - n);
  m.m03 = -(r + l) / (r - l);
  m.m13 = -(t + b) / (t - b);
  m.m23 = -(f + n) / (f - n);
  return m;
}

Vector4 Matrix4x4::GetColumn(int i) const {
  // Steps four floats per column from m00, so the members must stay contiguous and in column
  // order.
  const float* c = &m00 + i * 4;
  return {c[0], c[1], c[2], c[3]};
}
Vector4 Matrix4x4::GetRow(int i) const { return {(*this)(i, 0), (*this)(i, 1), (*this)(i, 2), (*this)(i, 3)}; }
void Matrix4x4::SetColumn(int i, Vector4 v) {
  float* c = &m00 + i * 4;
  c[0] = v.x;
  c[1] = v.y;
  c[2] = v.z;
  c[3] = v.w;
}
void Matrix4x4::SetRow(int i, Vector4 v) {
  (*this)(i, 0) = v.x;
  (*this)(i, 1) = v.y;
  (*this)(i, 2) = v.z;
  (*this)(i, 3) = v.w;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  // The result is built apart from the operands, so m = m * n reads no half-written elements.
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, col);
      r(row, col) = s;
    }
  }
  return r;
}

Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

// Compares exactly, without tolerance, and a matrix holding a NaN is not equal even to itself.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
  return r;
}

namespace {

// The 2x2 minors of the first two rows (s) and of the last two rows (c), in
// double; the determinant is their Laplace expansion and the inverse's
// cofactors are built from them.
struct Minors {
  // Casting the first factor makes each product a double, which holds the product of two floats
  // exactly; rounding starts only at the subtraction.
  explicit Minors(const Matrix4x4& m)
      : s0(double(m(0, 0)) * m(1, 1) - double(m(1, 0)) * m(0, 1)),
        s1(double(m(0, 0)) * m(1, 2) - double(m(1, 0)) * m(0, 2)),
        s2(double(m(0, 0)) * m(1, 3) - double(m(1, 0)) * m(0, 3)),
        s3(double(m(0, 1)) * m(1, 2) - double(m(1, 1)) * m(0, 2)),
        s4(double(m(0, 1)) * m(1, 3) - double(m(1, 1)) * m(0, 3)),
        s5(double(m(0, 2)) * m(1, 3) - double(m(1, 2)) * m(0, 3)),
        c0(double(m(2, 0)) * m(3, 1) - double(m(3, 0)) * m(2, 1)),
        c1(double(m(2, 0)) * m(3, 2) - double(m(3, 0)) * m(2, 2)),
        c2(double(m(2, 0)) * m(3, 3) - double(m(3, 0)) * m(2, 3)),
        c3(double(m(2, 1)) * m(3, 2) - double(m(3, 1)) * m(2, 2)),
        c4(double(m(2, 1)) * m(3, 3) - double(m(3, 1)) * m(2, 3)),
        c5(double(m(2, 2)) * m(3, 3) - double(m(3, 2)) * m(2, 3)) {}

  double Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }

  // The declaration order matters: the structured binding in inverse() names these fields by
  // position, so reordering them would silently mix up the minors.
  double s0, s1, s2, s3, s4, s5;
  double c0, c1, c2, c3, c4, c5;
};

}  // namespace

float Matrix4x4::determinant() const { return static_cast<float>(Minors(*this).Determinant()); }

Matrix4x4 Matrix4x4::inverse() const {
  const Matrix4x4& m = *this;
  const Minors minors(m);
  const auto& [s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5] = minors;
  double det = minors.Determinant();
  // A singular matrix, or one whose determinant is infinite or NaN, yields the zero matrix, which
  // callers can test for. Only an exact zero counts as singular; a tiny determinant is still
  // inverted.
  if (det == 0 || !std::isfinite(det)) return zero();
  double inv = 1.0 / det;
  Matrix4x4 r;
  // Each element is a signed cofactor, already transposed, over the determinant. The first two
  // result columns use the c minors and the last two the s minors. For a diagonal of 2, 4, 5, 1,
  // c5 is 5 and the determinant 40, so r(0, 0) is 4 * 5 / 40 = 0.5.
  r(0, 0) = float((m(1, 1) * c5 - m(1, 2) * c4 + m(1, 3) * c3) * inv);
  r(0, 1) = float((-m(0, 1) * c5 + m(0, 2) * c4 - m(0, 3) * c3) * inv);
  r(0, 2) = float((m(3, 1) * s5 - m(3, 2) * s4 + m(3, 3) * s3) * inv);
  r(0, 3) = float((-m(2, 1) * s5 + m(2, 2) * s4 - m(2, 3) * s3) * inv);
  r(1, 0) = float((-m(1, 0) * c5 + m(1, 2) * c2 - m(1, 3) * c1) * inv);
  r(1, 1) = float((m(0, 0) * c5 - m(0, 2) * c2 + m(0, 3) * c1) * inv);
  r(1, 2) = float((-m(3, 0) * s5 + m(3, 2) * s2 - m(3, 3) * s1) * inv);
  r(1, 3) = float((m(2, 0) * s5 - m(2, 2) * s2 + m(2, 3) * s1) * inv);
  r(2, 0) = float((m(1, 0) * c4 - m(1, 1) * c2 + m(1, 3) * c0) * inv);
  r(2, 1) = float((-m(0, 0) * c4 + m(0, 1) * c2 - m(0, 3) * c0) * inv);
  r(2, 2) = float((m(3, 0) * s4 - m(3, 1) * s2 + m(3, 3) * s0) * inv);
  r(2, 3) = float((-m(2, 0) * s4 + m(2, 1) * s2 - m(2, 3) * s0) * inv);
  r(3, 0) = float((-m(1, 0) * c3 + m(1, 1) * c1 - m(1, 2) * c0) * inv);
  r(3, 1) = float((m(0, 0) * c3 - m(0, 1) * c1 + m(0, 2) * c0) * inv);
  r(3, 2) = float((-m(3, 0) * s3 + m(3, 1) * s1 - m(3, 2) * s0) * inv);
  r(3, 3) = float((m(2, 0) * s3 - m(2, 1) * s1 + m(2, 2) * s0) * inv);
  return r;
}

bool Matrix4x4::isIdentity() const { return *this == identity(); }

// Column lengths lose their signs, and the determinant shows only whether an odd number of axes is
// mirrored, not which. Scale (1, -1, 1) therefore reads back as (-1, 1, 1), and (-1, -1, 1) as (1,
// 1, 1).
Vector3 Matrix4x4::lossyScale() const {
  Vector3 s(Vector3(GetColumn(0)).magnitude(), Vector3(GetColumn(1)).magnitude(), Vector3(GetColumn(2)).magnitude());
  // The 3x3 part's handedness: a mirrored matrix gets a negative x.
  float det3 = m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
  if (det3 < 0) s.x = -s.x;
  return s;
}

// Rebuilds the rotation from the z column as forward and the y column as up. The x column isn't
// read, so mirroring along x is not reflected in the result. A zero z column gives no direction,
// hence the identity.
Quaternion Matrix4x4::rotation() const {
  Vector3 f(m02, m12, m22), u(m01, m11, m21);
  if (f.sqrMagnitude() == 0) return Quaternion::identity();
  return Quaternion::LookRotation(f, u);
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1.0f);
  // Dividing by w completes a perspective transform; a w of 0 is replaced by 1 so that the
  // division stays defined.
  float w = r.w == 0 ? 1.0f : r.w;
  return {r.x / w, r.y / w, r.z / w};
}

// Skips the bottom row and the divide, so it matches MultiplyPoint only when that row is 0, 0, 0,
// 1, as TRS produces.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Leaves out the last column, so directions are rotated and scaled but never translated.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}

std::string Matrix4x4::ToString() const {
  std::string s;
  char buf[96];
  for (int r = 0; r < 4; ++r) {
    std::snprintf(buf, sizeof buf, "%.5f\t%.5f\t%.5f\t%.5f\n", static_cast<double>((*this)(r, 0)),
                  static_cast<double>((*this)(r, 1)), static_cast<double>((*this)(r, 2)),
                  static_cast<double>((*this)(r, 3)));
    s += buf;
  }
  return s;
}

}  // namespace kestrel::engine
