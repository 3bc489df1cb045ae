/*
 * Tests each group's bounding spheres against its camera's frustum, sorts them into distance bands
 * and reports changes through onStateChanged. Groups enter a shared list when constructed, and
 * EvaluateAll walks it. The sphere array stays the caller's, while visibility and band are kept
 * here per index as the previous state for the next Evaluate. Disposing empties a group for good,
 * though it stays listed until destroyed.
 */
#include "engine/CullingGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Matrix4x4.h"
#include "engine/detail/Guard.h"

namespace kestrel::engine {

namespace {
// Never destroyed: groups owned by objects that outlive the statics (a player
// torn down at exit) still leave the list.
std::vector<CullingGroup*>& Groups() {
  static auto* groups = new std::vector<CullingGroup*>();
  return *groups;
}
}  // namespace

CullingGroup::CullingGroup() { Groups().push_back(this); }

CullingGroup::~CullingGroup() {
  auto& g = Groups();
  g.erase(std::remove(g.begin(), g.end(), this), g.end());
}

void CullingGroup::SetBoundingSpheres(const BoundingSphere* spheres, int length) {
  if (disposed_) return;
  // The pointer is kept, not the spheres: the array must stay alive while in use, and
  // EraseSwapBack writes to it.
  spheres_ = const_cast<BoundingSphere*>(spheres);
  length_ = spheres ? std::max(length, 0) : 0;
  // Can only lower the count: 8 in use with a new length of 5 gives 5, while 3 in use stays 3.
  SetBoundingSphereCount(std::min(count_, length_));
}

void CullingGroup::SetBoundingSphereCount(int count) {
  if (disposed_) return;
  count_ = std::clamp(count, 0, length_);
  visible_.resize(static_cast<size_t>(count_), false);
  bands_.resize(static_cast<size_t>(count_), 0);
}

int CullingGroup::GetDistance(int index) const {
  return index >= 0 && index < count_ ? bands_[static_cast<size_t>(index)] : 0;
}

bool CullingGroup::IsVisible(int index) const {
  return index >= 0 && index < count_ && visible_[static_cast<size_t>(index)];
}

void CullingGroup::EraseSwapBack(int index) {
  if (disposed_ || index < 0 || index >= count_) return;
  const int last = count_ - 1;
  spheres_[index] = spheres_[last];
  // Visibility and band move with the sphere, so the next Evaluate does not report the move itself
  // as a change.
  visible_[static_cast<size_t>(index)] = visible_[static_cast<size_t>(last)];
  bands_[static_cast<size_t>(index)] = bands_[static_cast<size_t>(last)];
  SetBoundingSphereCount(last);
}

CullingGroup::Frustum CullingGroup::FrustumOf(const Camera& camera) {
  const Matrix4x4 m = camera.projectionMatrix() * camera.worldToCameraMatrix();
  // The six planes of the clip-space cube, taken from the rows of the view-projection matrix.
  Frustum f;
  int k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2, ++k) {
      float* p = f.planes[k];
      // Clip space keeps -w <= x <= w, so row 3 plus or minus an axis row is non-negative inside;
      // for x, sign -1 gives w - x >= 0.
      for (int c = 0; c < 4; ++c) p[c] = m(3, c) + static_cast<float>(sign) * m(axis, c);
      // Unit normals make the plane value a distance that can be compared with a radius.
      const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      for (int c = 0; c < 4 && len > 0; ++c) p[c] /= len;
    }
  }
  return f;
}

bool CullingGroup::InFrustum(const Frustum& f, const BoundingSphere& sphere) {
  const Vector3 c = sphere.position;
  // A sphere is out once it lies wholly behind one plane: with radius 2, a plane distance of -1.5
  // stays in and -2.5 is out.
  for (const auto& p : f.planes)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -sphere.radius) return false;
  return true;
}

bool CullingGroup::InFrustum(const Frustum& f, const Bounds& box) {
  const Vector3 c = box.center, e = box.extents;
  for (const auto& p : f.planes) {
    // The box's reach towards the plane's normal.
    const float reach = e.x * std::fabs(p[0]) + e.y * std::fabs(p[1]) + e.z * std::fabs(p[2]);
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -reach) return false;
  }
  return true;
}

void CullingGroup::Evaluate() {
  Camera* camera = camera_.get();
  if (disposed_ || !camera) return;
  const Frustum frustum = FrustumOf(*camera);
  Transform* reference = reference_.get();
  for (int i = 0; i < count_; ++i) {
    const bool now = InFrustum(frustum, spheres_[i]);
    const bool was = visible_[static_cast<size_t>(i)];
    int band = 0;
    if (reference) {
      // Measured to the sphere's surface. With thresholds 10 and 20, a centre 17 away and radius 2
      // give 15, so band 1; 20 or more gives band 2. Thresholds must ascend, as the walk stops at
      // the first larger one.
      const float d = (spheres_[i].position - reference->position()).magnitude() - spheres_[i].radius;
      while (band < static_cast<int>(distances_.size()) && d >= distances_[static_cast<size_t>(band)]) ++band;
    }
    const int previousBand = bands_[static_cast<size_t>(i)];
    if (now == was && band == previousBand) continue;
    // Stored before the event, so a handler that queries this sphere gets the new state.
    visible_[static_cast<size_t>(i)] = now;
    bands_[static_cast<size_t>(i)] = band;
    if (onStateChanged) {
      CullingGroupEvent e{i, now, was, band, previousBand};
      detail::Guarded(nullptr, [&] { onStateChanged(e); });
    }
  }
}

void CullingGroup::Dispose() {
  disposed_ = true;
  spheres_ = nullptr;
  length_ = count_ = 0;
  visible_.clear();
  bands_.clear();
  reference_ = nullptr;
  camera_ = nullptr;
  onStateChanged = nullptr;
}

void CullingGroup::EvaluateAll() {
  // A handler may create or dispose groups: walk a copy, skipping ones gone meanwhile.
  const std::vector<CullingGroup*> groups = Groups();
  for (CullingGroup* g : groups)
    if (std::find(Groups().begin(), Groups().end(), g) != Groups().end()) g->Evaluate();
}

}  // namespace kestrel::engine
