/*
 * Tests probe rays and target boxes against volume boxes on job threads and hands the results to
 * volumes and targets on the main thread. Init sizes the buffers; then, per round, SetRay and
 * SetTargets fill the inputs, Schedule starts the two chained jobs and CompleteAndApply waits and
 * distributes. The jobs hold copies of the array handles that refer to the same storage as the
 * members, so the inputs must stay untouched while they run and the arrays must outlive them. A
 * volume is known throughout by its index in volumes_.
 */
#include "render/culling/VisibilityJobRunner.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "render/culling/CullingVolume.h"
#include "render/culling/VisibilityProbe.h"

namespace kestrel::render {

using engine::Allocator;
using engine::Bounds;
using engine::NativeArray;
using engine::Ref;
using engine::Vector3;

namespace {
// Boxes that merely touch count as overlapping.
bool Overlap(const Bounds& a, const Bounds& b) {
  const Vector3 amin = a.min(), amax = a.max(), bmin = b.min(), bmax = b.max();
  return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
         amax.z >= bmin.z;
}

// A box lies inside another when its eight corners do. The three bits of k pick the signs: k = 5
// is binary 101 and gives +x, -y, +z.
bool ContainsBox(const Bounds& outer, const Bounds& inner) {
  const Vector3 c = inner.center, e = inner.extents;
  for (int k = 0; k < 8; ++k) {
    const Vector3 corner(c.x + ((k & 1) ? e.x : -e.x), c.y + ((k & 2) ? e.y : -e.y), c.z + ((k & 4) ? e.z : -e.z));
    if (!outer.Contains(corner)) return false;
  }
  return true;
}
}  // namespace

// Runs once per volume and writes only index i of the outputs, which is what lets the volumes run
// in parallel without locks.
void RayIntersectionJob::Execute(int i) const {
  // With fewer rays or lengths than rayCount the job does nothing, and the outputs keep their
  // earlier values.
  if (rayCount > rays.Length() || rayCount > rayDistances.Length()) return;
  const Bounds box = boundsArray[i];
  rayHits[i] = 0;
  containment[i] = 0;
  bool hit = false;
  for (int r = 0; r < rayCount; ++r) {
    float d = 0;
    // d is where the ray meets the box, so a box met at 35 is not hit by a ray of length 30. One
    // hit is enough, hence the break.
    if (box.IntersectRay(rays[r], d) && d <= rayDistances[r]) {
      rayHits[i] = 1;
      hit = true;
      break;
    }
  }
  if (overlapCount >= 1) {
    bool any = false;
    for (int o = 0; o < overlapCount && !any; ++o) any = Overlap(box, overlapBoxes[o]);
    overlaps[i] = any ? 1 : 0;
  }
  if (targetCount >= 1) {
    uint32_t bits = 0;
    for (int t = 0; t < targetCount; ++t) {
      const Bounds target = targetBounds[t];
      // The overlap test is a cheap way to rule out most targets before the eight corner tests.
      if (Overlap(box, target) && ContainsBox(box, target)) {
        // The high half records that target t is inside, the low half that a ray also hit the box.
        // Target 2 in a hit box sets bits 18 and 2. With 16 targets the top bit is 31, so
        // kMaxTargetBits cannot grow without a wider type.
        bits |= 1u << (16 + t);
        if (hit) bits |= 1u << t;
      }
    }
    containment[i] = static_cast<int32_t>(bits);
  }
}

// Hit flags 0, 1, 0, 1 become the list 2, 4, 0. Numbers start at 1 so that 0 can mark the end;
// when all volumes are hit there is no room for the 0 and the array's length ends the list.
void RayIntersectionListJob::Execute() const {
  int n = 0;
  for (int j = 0; j < boundsIntersected.Length() && n < seenVolumes.Length(); ++j) {
    if (boundsIntersected[j] == 1) seenVolumes[n++] = j + 1;
  }
  if (n < seenVolumes.Length()) seenVolumes[n] = 0;
  for (int j = 0; j < overlaps.Length() && j < overlapsCopy.Length(); ++j) overlapsCopy[j] = overlaps[j];
}

// Can be called again: the old buffers are released first. Negative sizes become 0 and targets are
// limited to the bits available.
void VisibilityJobRunner::Init(int rayCount, const std::vector<Ref<CullingVolume>>& volumes, int maxTargets,
                               int overlapCapacity) {
  if (initialized_) Dispose();
  scheduled_ = applied_ = false;
  rayCount_ = std::max(rayCount, 0);
  volumes_ = volumes;
  volumeCount_ = static_cast<int>(volumes.size());
  maxTargets_ = std::clamp(maxTargets, 0, kMaxTargetBits);
  overlapCapacity_ = std::max(overlapCapacity, 0);
  overlapCount_ = 0;
  targetCount_ = 0;
  rays_ = PersistentArray<engine::Ray>(rayCount_);
  rayDistances_ = PersistentArray<float>(rayCount_);
  volumeBounds_ = PersistentArray<Bounds>(volumeCount_);
  targetBounds_ = PersistentArray<Bounds>(maxTargets_);
  overlapBoxes_ = PersistentArray<Bounds>(overlapCapacity_);
  rayHits_ = PersistentArray<int32_t>(volumeCount_);
  containment_ = PersistentArray<int32_t>(volumeCount_);
  overlaps_ = PersistentArray<int32_t>(volumeCount_);
  seenVolumes_ = PersistentArray<int32_t>(volumeCount_);
  overlapsCopy_ = PersistentArray<int32_t>(volumeCount_);
  for (int i = 0; i < volumeCount_; ++i) {
    const Ref<CullingVolume>& v = volumes_[static_cast<size_t>(i)];
    Ref<engine::Collider> c = v ? v->GetComponent<engine::Collider>() : nullptr;
    // Boxes are read once here, so a volume that moves later needs its entry renewed through
    // GetVolumeBounds. One without a collider gets a default box, which keeps the indices aligned
    // with volumes_.
    volumeBounds_[i] = c ? c->bounds() : Bounds();
  }
  for (int i = 0; i < overlapCapacity_; ++i) overlapBoxes_[i] = Bounds();
  initialized_ = true;
}

void VisibilityJobRunner::SetRay(int index, const engine::Ray& ray, float distance) {
  if (index < 0 || index >= rayCount_) return;
  rays_[index] = ray;
  rayDistances_[index] = distance;
}

// Keeps the caller's pointer without owning it: the vector must live until the results are applied
// or Clear is called. Box i has to belong to target i, while the boxes themselves are copied.
void VisibilityJobRunner::SetTargets(const std::vector<ICullingTarget*>* targets, const NativeArray<Bounds>& boxes) {
  targets_ = targets;
  targetCount_ = std::min(maxTargets_, targets ? static_cast<int>(targets->size()) : 0);
  for (int i = 0; i < maxTargets_ && i < boxes.Length(); ++i) targetBounds_[i] = boxes[i];
}

void VisibilityJobRunner::Clear() {
  targets_ = nullptr;
  targetCount_ = 0;
}

engine::JobHandle VisibilityJobRunner::Schedule() {
  if (rayCount_ <= 0 || !initialized_) return {};
  intersection_ = RayIntersectionJob{volumeBounds_, targetBounds_, overlapBoxes_, rayHits_, containment_, overlaps_,
                                     targetCount_,  overlapCount_, rayCount_,    rays_,    rayDistances_};
  list_ = RayIntersectionListJob{rayHits_, overlaps_, seenVolumes_, overlapsCopy_};
  if (!VisibilityProbe::CullingDisabled) {
    // Captured by value, so the running jobs do not depend on the member structs.
    const RayIntersectionJob job = intersection_;
    intersectionHandle_ = engine::JobSystem::ScheduleParallelFor(volumeCount_, 1, [job](int i) { job.Execute(i); });
    const RayIntersectionListJob list = list_;
    // Depends on the first handle, because the list is built from the finished hit flags.
    listHandle_ = engine::JobSystem::Schedule([list] { list.Execute(); }, intersectionHandle_);
  }
  scheduled_ = true;
  return listHandle_;
}

void VisibilityJobRunner::Complete() {
  if (!VisibilityProbe::CullingDisabled && rayCount_ > 0 && scheduled_ && !applied_) listHandle_.Complete();
}

void VisibilityJobRunner::CompleteAndApply() {
  if (VisibilityProbe::CullingDisabled || rayCount_ <= 0 || !scheduled_) return;
  // Pushes queued jobs to the workers before the wait begins.
  engine::JobSystem::ScheduleBatchedJobs();
  listHandle_.Complete();
  ApplyResults(seenVolumes_, overlapsCopy_);
  applied_ = true;
}

// Also true when there is nothing to wait for: culling off, no rays or nothing scheduled.
bool VisibilityJobRunner::IsDone() const {
  if (VisibilityProbe::CullingDisabled || rayCount_ <= 0 || !scheduled_) return true;
  return listHandle_.IsCompleted();
}

void VisibilityJobRunner::ApplyResults(const NativeArray<int32_t>& numbers, const NativeArray<int32_t>& overlap) {
  // The target vector may have changed size since scheduling. A shorter one must not be read past
  // its end; an added target has no bit set and is skipped below.
  if (targets_) targetCount_ = std::min(static_cast<int>(targets_->size()), maxTargets_);
  for (int k = 0; k < numbers.Length(); ++k) {
    const int v = numbers[k];
    if (v <= 0) break;
    if (v > volumeCount_) continue;
    CullingVolume* volume = volumes_[static_cast<size_t>(v - 1)].get();
    // Sightings go out before the target loop, so IsVisible there already reflects this round.
    if (volume && volume->enabled() && !volume->IsForcedVisible()) volume->OnRaySeen();
  }
  if (overlapCount_ >= 1) {
    for (int j = 0; j < volumeCount_ && j < overlap.Length(); ++j) {
      CullingVolume* volume = volumes_[static_cast<size_t>(j)].get();
      if (volume && volume->enabled()) volume->SetOverlap(overlap[j] == 1);
    }
  }
  if (targetCount_ >= 1 && volumeCount_ >= 1 && targets_) {
    for (int k = 0; k < volumeCount_; ++k) {
      const uint32_t bits = static_cast<uint32_t>(containment_[k]);
      CullingVolume* volume = volumes_[static_cast<size_t>(k)].get();
      const bool visible = volume && volume->enabled() && volume->IsVisible();
      for (int t = 0; t < targetCount_; ++t) {
        if (!(bits & (1u << (16 + t)))) continue;
        ICullingTarget* target = (*targets_)[static_cast<size_t>(t)];
        if (!target) continue;
        // Results are only added here: insideVolume is never cleared and seenVolumes counts up,
        // one for each visible volume holding the target.
        target->insideVolume = true;
        if (visible) ++target->seenVolumes;
      }
    }
  }
}

void VisibilityJobRunner::Dispose() {
  if (!initialized_) return;
  // Both jobs must have ended before the arrays they use are freed.
  intersectionHandle_.Complete();
  listHandle_.Complete();
  rayDistances_.Dispose();
  rays_.Dispose();
  volumeBounds_.Dispose();
  targetBounds_.Dispose();
  overlapBoxes_.Dispose();
  for (auto* a : {&rayHits_, &containment_, &overlaps_, &seenVolumes_, &overlapsCopy_}) a->Dispose();
  targetCount_ = 0;
  volumes_.clear();
  targets_ = nullptr;
  initialized_ = false;
}

}  // namespace kestrel::render
