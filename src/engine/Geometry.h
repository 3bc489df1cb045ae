#pragma once
// Rays, axis-aligned bounds, rectangles and planes.

#include <string>

#include "engine/Vector.h"

namespace kestrel::engine {

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};  ///< always normalised

  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Axis-aligned box by centre and half extents.
struct Bounds {
  Vector3 center;
  Vector3 extents;

  Bounds() = default;
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  void SetSize(Vector3 s) { extents = s * 0.5f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(Vector3 mn, Vector3 mx);

  void Encapsulate(Vector3 point);
  void Encapsulate(const Bounds& b);
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  void Expand(Vector3 amount) { extents += amount * 0.5f; }
  /// Inclusive of the faces.
  bool Contains(Vector3 point) const;
  bool Intersects(const Bounds& b) const;
  bool IntersectRay(const Ray& ray) const;
  bool IntersectRay(const Ray& ray, float& distance) const;
  Vector3 ClosestPoint(Vector3 point) const;
  float SqrDistance(Vector3 point) const;

  std::string ToString() const;
};
bool operator==(const Bounds& a, const Bounds& b);

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  static constexpr Rect zero() { return {}; }

  float xMin() const { return Mathf::Min(x, x + width); }
  float xMax() const { return Mathf::Max(x, x + width); }
  float yMin() const { return Mathf::Min(y, y + height); }
  float yMax() const { return Mathf::Max(y, y + height); }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  Vector2 min() const { return {xMin(), yMin()}; }
  Vector2 max() const { return {xMax(), yMax()}; }

  /// Min edges inclusive, max edges exclusive; handles negative sizes.
  bool Contains(Vector2 p) const;
  /// True when the interiors overlap (negative sizes are normalised first).
  bool Overlaps(const Rect& other) const;
  static Vector2 NormalizedToPoint(const Rect& r, Vector2 normalized);
  static Vector2 PointToNormalized(const Rect& r, Vector2 point);

  std::string ToString() const;
};
constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

/// Plane n . p + distance = 0 (normal normalised).
struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;

  Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint);
  Plane(Vector3 inNormal, float d);
  Plane(Vector3 a, Vector3 b, Vector3 c) { Set3Points(a, b, c); }

  void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint);
  /// Normal from the winding a, b, c (clockwise seen from the front, left-handed).
  void Set3Points(Vector3 a, Vector3 b, Vector3 c);
  void Flip() { normal = -normal; distance = -distance; }
  Plane flipped() const { return {-normal, -distance}; }
  void Translate(Vector3 t) { distance += Vector3::Dot(normal, t); }

  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
  bool SameSide(Vector3 a, Vector3 b) const;
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  /// Distance along the ray to the plane. False when parallel or behind the
  /// origin; `enter` is 0 when parallel and negative when behind.
  bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace kestrel::engine
