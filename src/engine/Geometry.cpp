/*
 * Implements box, rectangle and plane tests on plain values. Bounds stores a center and
 * half-sizes, and its tests work on the corners taken from them. Plane stores a unit normal and a
 * distance such that Dot(normal, p) + distance is zero for points on it.
 */
#include "engine/Geometry.h"

#include <cstdio>

namespace kestrel::engine {

// Corners (0,0,0) and (4,2,2) give extents (2,1,1) and center (2,1,1).
void Bounds::SetMinMax(Vector3 mn, Vector3 mx) {
  extents = (mx - mn) * 0.5f;
  center = mn + extents;
}

void Bounds::Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

// Two opposite corners are enough, as the box is aligned to the axes.
void Bounds::Encapsulate(const Bounds& b) {
  Encapsulate(b.center - b.extents);
  Encapsulate(b.center + b.extents);
}

bool Bounds::Contains(Vector3 p) const {
  Vector3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  Vector3 amin = min(), amax = max(), bmin = b.min(), bmax = b.max();
  return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
         amax.z >= bmin.z;
}

bool Bounds::IntersectRay(const Ray& ray) const {
  float d;
  return IntersectRay(ray, d);
}

// Distance counts in lengths of ray.direction and is 0 on a miss. For a box from -1 to 1 on each
// axis, origin (-3,0,0) and direction (1,0,0), x gives 2 and 4, so the hit is at 2.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab test; an origin inside the box hits at distance 0.
  float tmin = -Mathf::Infinity, tmax = Mathf::Infinity;
  Vector3 mn = min(), mx = max();
  for (int i = 0; i < 3; ++i) {
    float o = ray.origin[i], d = ray.direction[i];
    // A ray parallel to this pair of faces can't be divided by d; it misses unless its origin lies
    // between them.
    if (std::fabs(d) < 1e-12f) {
      if (o < mn[i] || o > mx[i]) {
        distance = 0;
        return false;
      }
      continue;
    }
    float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tmin = Mathf::Max(tmin, t1);
    tmax = Mathf::Min(tmax, t2);
  }
  // Either the box lies wholly behind the origin, or the ray leaves one slab before entering
  // another.
  if (tmax < 0 || tmin > tmax) {
    distance = 0;
    return false;
  }
  distance = tmin < 0 ? 0 : tmin;
  return true;
}

// Clamps each axis, so a point inside is returned unchanged and its SqrDistance is 0.
Vector3 Bounds::ClosestPoint(Vector3 p) const { return Vector3::Max(min(), Vector3::Min(max(), p)); }

float Bounds::SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }

std::string Bounds::ToString() const { return "Center: " + center.ToString() + ", Extents: " + extents.ToString(); }

bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }

// The far edges are excluded, so rectangles side by side never both contain a point on their
// shared edge.
bool Rect::Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }

bool Rect::Overlaps(const Rect& o) const {
  return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
}

Vector2 Rect::NormalizedToPoint(const Rect& r, Vector2 n) {
  return {Mathf::Lerp(r.x, r.xMax(), n.x), Mathf::Lerp(r.y, r.yMax(), n.y)};
}

Vector2 Rect::PointToNormalized(const Rect& r, Vector2 p) {
  return {Mathf::InverseLerp(r.x, r.xMax(), p.x), Mathf::InverseLerp(r.y, r.yMax(), p.y)};
}

std::string Rect::ToString() const {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(width), static_cast<double>(height));
  return buf;
}

Plane::Plane(Vector3 inNormal, Vector3 inPoint) { SetNormalAndPosition(inNormal, inPoint); }

Plane::Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

void Plane::SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) {
  normal = inNormal.normalized();
  // Uses the normalized normal: an upward normal through (0,3,0) gives -3.
  distance = -Vector3::Dot(normal, inPoint);
}

void Plane::Set3Points(Vector3 a, Vector3 b, Vector3 c) {
  // The order of the points sets the facing; swapping b and c flips the normal.
  normal = Vector3::Cross(b - a, c - a).normalized();
  distance = -Vector3::Dot(normal, a);
}

bool Plane::SameSide(Vector3 a, Vector3 b) const {
  float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
  // A point exactly on the plane counts with the negative side.
  return (da > 0 && db > 0) || (da <= 0 && db <= 0);
}

// From (0,5,0) along (0,-1,0) to an upward plane at distance 0, vdot is -1 and ndot -5, so enter
// is 5. A plane behind the origin returns false but leaves a negative enter; a parallel ray leaves
// 0.
bool Plane::Raycast(const Ray& ray, float& enter) const {
  float vdot = Vector3::Dot(ray.direction, normal);
  float ndot = -Vector3::Dot(ray.origin, normal) - distance;
  if (std::fabs(vdot) < 1e-12f) {
    enter = 0;
    return false;
  }
  enter = ndot / vdot;
  return enter > 0;
}

}  // namespace kestrel::engine
