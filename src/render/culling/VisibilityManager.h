#pragma once
// The battle's visibility service: one culling group with a sphere per
// registered object, following the battle camera and passing each change
// to its object; a set of combined meshes rebuilt once per frame; and the
// pump of the procedural wall renderers' mesh jobs with a pool of their
// native buffers. Members own sphere i at index i; removal swaps the last
// member into the gap. Main thread only; jobs run on the job threads and
// are always completed before their buffers are read or freed.

#include <memory>
#include <unordered_set>
#include <vector>

#include "core/BattleSingleton.h"
#include "engine/Camera.h"
#include "engine/CullingGroup.h"
#include "render/walls/WallJobData.h"

namespace kestrel::render {

class ICullable {
 public:
  virtual ~ICullable() = default;
  virtual bool HasMoved() const = 0;
  virtual void SetMoved(bool moved) = 0;
  virtual engine::BoundingSphere GetBoundingSphere() const = 0;
  virtual int GetCullIndex() const = 0;
  virtual void SetCullIndex(int index) = 0;
  virtual void OnVisibilityEvent(const engine::CullingGroupEvent& e) = 0;
};

class IRebuildable {
 public:
  virtual ~IRebuildable() = default;
  virtual bool Rebuild() = 0;
};

class VisibilityManager final : public BattleSingleton<VisibilityManager> {
 public:
  static constexpr int kGrowStep = 256;
  static constexpr int kBufferCapacity = 512;

  /// Whether its sphere is visible now.
  bool AddCullable(ICullable* member);
  /// A member not at its recorded index (removed already) is logged and left alone.
  void RemoveCullable(ICullable* member);
  /// None only forgets the camera: the group keeps evaluating against the one it had.
  void SetTargetCamera(engine::Ref<engine::Camera> camera);
  void ClearTargetCamera() { SetTargetCamera(nullptr); }
  engine::Camera* GetTargetCamera() const { return camera_.get(); }
  void MarkForRebuild(IRebuildable* target);
  /// A target going away before the next rebuild.
  void CancelRebuild(IRebuildable* target);
  /// An empty buffer of capacity 512.
  WallJobBuffer RentBuffer();
  void ReturnBuffer(WallJobBuffer buffer);
  void TrackJob(engine::JobHandle handle, std::shared_ptr<WallJobData> data);
  /// Gives a block's buffers to the manager's pool, or disposes them when no manager runs.
  static void ReleaseBuffers(WallJobData& data);

  int Count() const { return count_; }
  int Capacity() const { return static_cast<int>(members_.size()); }
  ICullable* MemberAt(int index) const;
  const engine::BoundingSphere& SphereAt(int index) const { return spheres_[static_cast<size_t>(index)]; }
  engine::CullingGroup* Group() const { return group_.get(); }
  size_t PendingJobs() const { return pending_.size(); }
  size_t PooledBuffers() const { return pool_.size(); }

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void OnInit() override;
  void OnRelease() override;
  void Update() override;
  void LateUpdate() override;

 private:
  struct PendingJob {
    engine::JobHandle handle;
    std::shared_ptr<WallJobData> data;
  };
  void OnStateChanged(const engine::CullingGroupEvent& e);
  void Bind();

  std::vector<WallJobBuffer> pool_;
  std::vector<PendingJob> pending_;
  std::vector<IRebuildable*> rebuild_;
  std::unordered_set<IRebuildable*> rebuildSet_;
  engine::Ref<engine::Camera> camera_;
  std::unique_ptr<engine::CullingGroup> group_;
  std::vector<engine::BoundingSphere> spheres_;
  std::vector<ICullable*> members_;
  int count_ = 0;
};

}  // namespace kestrel::render
