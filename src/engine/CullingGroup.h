#pragma once
// Sphere visibility against a camera. A group reads an array of bounding
// spheres it is bound to (the owner keeps it alive and rebinds it when it
// grows), evaluates the first `count` of them against its target camera's
// frustum once a frame after LateUpdate, and reports every sphere whose
// visibility changed through onStateChanged. Visibility reads the last
// evaluation: a sphere added since reads as not visible until the next one.
// Without a live target camera nothing is evaluated. Main thread only.

#include <functional>
#include <vector>

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::engine {

struct BoundingSphere {
  Vector3 position;
  float radius = 0;
};

struct CullingGroupEvent {
  int index = 0;
  bool isVisible = false;
  bool wasVisible = false;
  /// The distance band now and at the last report (see SetBoundingDistances).
  int currentDistance = 0;
  int previousDistance = 0;
  bool hasBecomeVisible() const { return isVisible && !wasVisible; }
  bool hasBecomeInvisible() const { return !isVisible && wasVisible; }
};

class CullingGroup {
 public:
  CullingGroup();
  ~CullingGroup();
  CullingGroup(const CullingGroup&) = delete;
  CullingGroup& operator=(const CullingGroup&) = delete;

  std::function<void(const CullingGroupEvent&)> onStateChanged;

  /// Binds the array the group reads; the count is clamped to its length.
  void SetBoundingSpheres(const BoundingSphere* spheres, int length);
  void SetBoundingSphereCount(int count);
  int GetBoundingSphereCount() const { return count_; }
  void SetTargetCamera(Ref<Camera> camera) { camera_ = camera; }
  /// Distances are measured from this transform's position (none: bands stay 0).
  void SetDistanceReferencePoint(Ref<Transform> point) { reference_ = std::move(point); }
  /// Band 0 lies within the first distance (minus the sphere's radius), band k between
  /// distances k-1 and k, and one band past the last; a change of band is reported like one of visibility.
  void SetBoundingDistances(std::vector<float> distances) { distances_ = std::move(distances); }
  int GetDistance(int index) const;
  Camera* targetCamera() const { return camera_.get(); }
  /// The last evaluation's answer; false outside the count.
  bool IsVisible(int index) const;
  /// Moves the last sphere (and its state) onto `index` and lowers the count.
  void EraseSwapBack(int index);
  /// Evaluates against the target camera and reports the changes.
  void Evaluate();
  /// Unbinds and stops evaluating; disposing twice does nothing.
  void Dispose();
  bool IsDisposed() const { return disposed_; }

  /// Every live group, in creation order; the player runs this after LateUpdate.
  static void EvaluateAll();
  /// A camera's six view planes (a, b, c, d with unit normals pointing inwards).
  struct Frustum {
    float planes[6][4] = {};
  };
  static Frustum FrustumOf(const Camera& camera);
  /// Whether a sphere meets the frustum.
  static bool InFrustum(const Frustum& frustum, const BoundingSphere& sphere);
  /// Whether a box meets the frustum (it is outside only when wholly behind one plane).
  static bool InFrustum(const Frustum& frustum, const Bounds& box);

 private:
  BoundingSphere* spheres_ = nullptr;
  int length_ = 0;
  int count_ = 0;
  std::vector<bool> visible_;
  std::vector<int> bands_;
  std::vector<float> distances_;
  Ref<Transform> reference_;
  Ref<Camera> camera_;
  bool disposed_ = false;
};

}  // namespace kestrel::engine
