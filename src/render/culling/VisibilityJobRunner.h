#pragma once
// Turns one frame's probe rays into facts about culling volumes and character
// targets on the job threads. Per volume (its collider's box) a parallel job
// answers: did any ray enter the box within its length; does the box overlap
// any of the extra boxes; which targets (up to 16) lie wholly inside it.
// A single job after it compacts the hit volumes into a 1-based list ending
// at 0. Back on the main thread the seen volumes are told so, and per target
// the visible volumes holding it are counted. Main thread only, except the
// jobs, which only read the inputs and write their own outputs.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Jobs.h"
#include "engine/NativeArray.h"

namespace kestrel::render {

class CullingVolume;
class ICullingTarget;

/// A cleared persistent native array of n elements (none for n below 0), as the culling's buffers are.
template <class T>
engine::NativeArray<T> PersistentArray(int n) {
  return engine::NativeArray<T>(n < 0 ? 0 : n, engine::Allocator::Persistent);
}

struct RayIntersectionJob {
  engine::NativeArray<engine::Bounds> boundsArray;
  engine::NativeArray<engine::Bounds> targetBounds;
  engine::NativeArray<engine::Bounds> overlapBoxes;
  engine::NativeArray<int32_t> rayHits;
  engine::NativeArray<int32_t> containment;
  engine::NativeArray<int32_t> overlaps;
  int32_t targetCount = 0;
  int32_t overlapCount = 0;
  int32_t rayCount = 0;
  engine::NativeArray<engine::Ray> rays;
  engine::NativeArray<float> rayDistances;

  void Execute(int volume) const;
};

struct RayIntersectionListJob {
  engine::NativeArray<int32_t> boundsIntersected;
  engine::NativeArray<int32_t> overlaps;
  engine::NativeArray<int32_t> seenVolumes;
  engine::NativeArray<int32_t> overlapsCopy;

  void Execute() const;
};

class VisibilityJobRunner final : public engine::Behaviour {
 public:
  static constexpr int kMaxTargetBits = 16;

  void Init(int rayCount, const std::vector<engine::Ref<CullingVolume>>& volumes, int maxTargets, int overlapCapacity);
  void SetRay(int index, const engine::Ray& ray, float distance);
  void SetTargets(const std::vector<ICullingTarget*>* targets, const engine::NativeArray<engine::Bounds>& boxes);
  void Clear();
  engine::JobHandle Schedule();
  void Complete();
  void CompleteAndApply();
  bool IsDone() const;
  void Dispose();

  bool IsInitialized() const { return initialized_; }
  bool IsScheduled() const { return scheduled_; }
  bool IsApplied() const { return applied_; }
  int GetTargetCount() const { return targetCount_; }
  int GetRayCount() const { return rayCount_; }
  const engine::NativeArray<int32_t>& GetSeenVolumes() const { return seenVolumes_; }
  const engine::NativeArray<int32_t>& GetContainment() const { return containment_; }
  engine::NativeArray<engine::Bounds>& GetVolumeBounds() { return volumeBounds_; }

  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<VisibilityJobRunner>(); }

 protected:
  void OnDestroy() override { Dispose(); }

 private:
  void ApplyResults(const engine::NativeArray<int32_t>& numbers, const engine::NativeArray<int32_t>& overlap);

  int rayCount_ = 0;
  int volumeCount_ = 0;
  int maxTargets_ = 0;
  int overlapCount_ = 0;
  int overlapCapacity_ = 0;
  int targetCount_ = 0;
  engine::NativeArray<engine::Ray> rays_;
  engine::NativeArray<float> rayDistances_;
  engine::NativeArray<engine::Bounds> volumeBounds_;
  engine::NativeArray<engine::Bounds> targetBounds_;
  engine::NativeArray<engine::Bounds> overlapBoxes_;
  engine::NativeArray<int32_t> rayHits_, containment_, overlaps_;
  std::vector<engine::Ref<CullingVolume>> volumes_;
  const std::vector<ICullingTarget*>* targets_ = nullptr;
  RayIntersectionJob intersection_;
  RayIntersectionListJob list_;
  engine::JobHandle intersectionHandle_, listHandle_;
  engine::NativeArray<int32_t> seenVolumes_, overlapsCopy_;
  bool initialized_ = false;
  bool scheduled_ = false;
  bool applied_ = false;
};

}  // namespace kestrel::render
