/*
 * Keeps the registered cullables in step with an engine culling group, runs queued rebuilds and
 * hands finished wall jobs to their renderers. Index i means the same member in members_,
 * spheres_, the group and the member's own cull index, so whatever moves one must move all. The
 * group works directly on the memory of spheres_, which therefore has to be bound again after it
 * is resized. Update does the rebuilds; LateUpdate collects jobs and refreshes moved spheres.
 */
#include "render/culling/VisibilityManager.h"

#include <algorithm>

#include "core/Log.h"

namespace kestrel::render {

std::unique_ptr<engine::Component> VisibilityManager::Clone() const {
  return std::unique_ptr<engine::Component>(new VisibilityManager());
}

void VisibilityManager::OnInit() {
  BattleSingleton::OnInit();
  spheres_.assign(kGrowStep, {});
  members_.assign(kGrowStep, nullptr);
  count_ = 0;
  group_ = std::make_unique<engine::CullingGroup>();
  group_->onStateChanged = [this](const engine::CullingGroupEvent& e) { OnStateChanged(e); };
  Bind();
  // Bind passes the full array size, while no slot is in use yet.
  group_->SetBoundingSphereCount(0);
  if (camera_) group_->SetTargetCamera(camera_);
  // Puts one ready buffer into the pool ahead of the first rent.
  ReturnBuffer(RentBuffer());
}

void VisibilityManager::Bind() { group_->SetBoundingSpheres(spheres_.data(), static_cast<int>(spheres_.size())); }

ICullable* VisibilityManager::MemberAt(int index) const {
  return index >= 0 && index < count_ ? members_[static_cast<size_t>(index)] : nullptr;
}

// Returns whether the new member is visible right now, so the caller has a starting state before
// the first event. False also stands for a null member or no group.
bool VisibilityManager::AddCullable(ICullable* member) {
  if (!member || !group_) return false;
  const int i = count_;
  if (i >= static_cast<int>(members_.size())) {
    members_.resize(members_.size() + kGrowStep, nullptr);
    // Resizing can move the array, so the group is set to zero spheres first and gets the new
    // address from Bind.
    group_->SetBoundingSphereCount(0);
    spheres_.resize(spheres_.size() + kGrowStep);
    Bind();
  }
  members_[static_cast<size_t>(i)] = member;
  spheres_[static_cast<size_t>(i)] = member->GetBoundingSphere();
  count_ = i + 1;
  group_->SetBoundingSphereCount(count_);
  member->SetCullIndex(i);
  return group_->IsVisible(i);
}

void VisibilityManager::RemoveCullable(ICullable* member) {
  if (!member || !group_) return;
  const int i = member->GetCullIndex();
  // A removed member still carries its old index, which may now belong to another, so the slot
  // itself is compared.
  if (i < 0 || i >= count_ || members_[static_cast<size_t>(i)] != member) {
    Log::Error("VisibilityManager: RemoveCullable of a member not registered at its index " + std::to_string(i) +
               " (removed already?); ignored");
    return;
  }
  // The last member fills the gap. Removing B from A, B, C, D puts D at index 1, tells it so and
  // empties slot 3; the group then makes the same swap. If the member is itself the last, it is
  // written onto itself and then cleared.
  count_ -= 1;
  ICullable* last = members_[static_cast<size_t>(count_)];
  members_[static_cast<size_t>(i)] = last;
  last->SetCullIndex(i);
  members_[static_cast<size_t>(count_)] = nullptr;
  group_->EraseSwapBack(i);
}

void VisibilityManager::OnStateChanged(const engine::CullingGroupEvent& e) {
  if (e.index < 0 || e.index >= count_) return;
  if (ICullable* m = members_[static_cast<size_t>(e.index)]) m->OnVisibilityEvent(e);
}

// May come before OnInit, which then applies the stored camera. A null camera is stored, but the
// group keeps the one it had.
void VisibilityManager::SetTargetCamera(engine::Ref<engine::Camera> camera) {
  camera_ = camera;
  if (group_ && camera) group_->SetTargetCamera(camera);
}

// The set filters out repeated marks, the vector keeps the order in which they came.
void VisibilityManager::MarkForRebuild(IRebuildable* target) {
  if (target && rebuildSet_.insert(target).second) rebuild_.push_back(target);
}

void VisibilityManager::CancelRebuild(IRebuildable* target) {
  if (rebuildSet_.erase(target) == 0) return;
  rebuild_.erase(std::remove(rebuild_.begin(), rebuild_.end(), target), rebuild_.end());
}

void VisibilityManager::Update() {
  // A rebuild may mark again: that waits for the next frame.
  std::vector<IRebuildable*> now;
  now.swap(rebuild_);
  rebuildSet_.clear();
  for (IRebuildable* r : now) r->Rebuild();
}

WallJobBuffer VisibilityManager::RentBuffer() {
  if (pool_.empty()) return WallJobBuffer(kBufferCapacity, engine::Allocator::Persistent);
  WallJobBuffer b = std::move(pool_.back());
  pool_.pop_back();
  b.Clear();
  return b;
}

void VisibilityManager::ReturnBuffer(WallJobBuffer buffer) {
  if (buffer.IsCreated()) pool_.push_back(std::move(buffer));
}

// Static, because job data can outlive the manager; its buffers are then freed instead of pooled.
void VisibilityManager::ReleaseBuffers(WallJobData& data) {
  VisibilityManager* manager = GetInstance();
  for (WallJobBuffer& b : data.buffers) {
    if (manager)
      manager->ReturnBuffer(std::move(b));
    else
      b.Dispose();
  }
  data.buffers.clear();
}

void VisibilityManager::TrackJob(engine::JobHandle handle, std::shared_ptr<WallJobData> data) {
  if (!data) return;
  pending_.push_back({std::move(handle), std::move(data)});
}

void VisibilityManager::LateUpdate() {
  // Runs backwards so that erasing entry k does not shift those still to be visited.
  for (size_t k = pending_.size(); k-- > 0;) {
    PendingJob& p = pending_[k];
    if (!p.handle.IsCompleted()) continue;
    WallJobData& data = *p.data;
    const bool usable = data.renderer && data.rendererObject && data.renderer->IsUsable();
    if (usable) {
      // The renderer may have started a newer job since; the older result is then dropped, though
      // its buffers still go back.
      const bool current = data.renderer->GetCurrentJob() == p.handle;
      p.handle.Complete();
      if (current) data.renderer->ApplyJobData(data);
    } else {
      p.handle.Complete();
    }
    ReleaseBuffers(data);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  for (int i = 0; i < count_; ++i) {
    ICullable* m = members_[static_cast<size_t>(i)];
    if (m && m->HasMoved()) {
      m->SetMoved(false);
      // Writing in place is enough, as the group already points at this array.
      spheres_[static_cast<size_t>(i)] = m->GetBoundingSphere();
    }
  }
}

// The order matters: jobs finish before their buffers are released, the group goes before the
// spheres it points at, and the pool is emptied after the pending jobs because they may return
// buffers to it.
void VisibilityManager::OnRelease() {
  camera_ = nullptr;
  for (PendingJob& p : pending_) {
    p.handle.Complete();
    ReleaseBuffers(*p.data);
  }
  if (group_) group_->Dispose();
  group_.reset();
  spheres_.clear();
  members_.clear();
  count_ = 0;
  pending_.clear();
  for (WallJobBuffer& b : pool_) b.Dispose();
  pool_.clear();
  rebuild_.clear();
  rebuildSet_.clear();
  BattleSingleton::OnRelease();
}

}  // namespace kestrel::render
