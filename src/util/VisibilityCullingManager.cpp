/*
 * Lets many entries share one culling group through a fixed pool of bounding spheres. An entry's
 * index links its place in entries_, its sphere and the group's events, so all three must agree.
 * Enabled entries register with the manager and push their centre in LateUpdate; visibility comes
 * back through the group's events and a repeating poll, both of which write visible_. Registration
 * needs culling switched on and the pool allocated, and spheres are written only once SetupGroup
 * has made the group.
 */
#include "util/VisibilityCullingManager.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::util {

namespace {
engine::Ref<VisibilityCullingManager>& Slot() {
  static engine::Ref<VisibilityCullingManager> instance;
  return instance;
}
}  // namespace

engine::Ref<VisibilityCullingManager> VisibilityCullingManager::Instance() { return Slot(); }
void VisibilityCullingManager::SetInstance(engine::Ref<VisibilityCullingManager> manager) { Slot() = manager; }

void VisibilityCullingManager::EnableCulling(bool on) {
  VisibilityCullingManager& m = *Instance();  // before an instance exists: the caller's error
  m.cullingEnabled_ = on;
  // The running poll is stopped even when switching on again, so a repeated call never leaves two
  // polls running.
  if (m.routine_) m.StopCoroutine(m.routine_);
  m.routine_ = on ? m.StartCoroutine(m.PollVisibility()) : nullptr;
}

void VisibilityCullingManager::SetCamera(engine::Ref<engine::Camera> camera) {
  camera_ = std::move(camera);
  // A later battle's camera: the group made for the first one measures from it.
  if (group_ && camera_) {
    group_->SetTargetCamera(camera_);
    group_->SetDistanceReferencePoint(camera_->transform());
  }
}

void VisibilityCullingManager::Awake() {
  // The first manager to wake keeps the slot; a later one does not replace it.
  if (!Slot()) Slot() = engine::Ref<VisibilityCullingManager>(this);
}

void VisibilityCullingManager::Start() {
  if (!Slot()) Slot() = engine::Ref<VisibilityCullingManager>(this);
  Allocate();
}

void VisibilityCullingManager::Allocate() {
  // Repeat calls do nothing, so a Start that follows SetupGroup neither wipes registered entries
  // nor reallocates the spheres the group points to.
  if (!entries_.empty()) return;
  usedCount_ = visibleCount_ = hiddenCount_ = freeTop_ = 0;
  entries_.assign(kCapacity, nullptr);
  spheres_.assign(kCapacity, engine::BoundingSphere{});
  freeStack_.assign(kCapacity, -1);
}

void VisibilityCullingManager::SetupGroup(engine::Ref<engine::Camera> camera, std::vector<float> thresholds) {
  if (!cullingEnabled_ || group_) return;
  Allocate();
  usedCount_ = std::min(usedCount_, kCapacity);
  group_ = std::make_unique<engine::CullingGroup>();
  group_->SetTargetCamera(camera);
  if (camera) group_->SetDistanceReferencePoint(camera->transform());
  group_->SetBoundingDistances(std::move(thresholds));
  // The group receives the raw array once, and SetSphere later writes straight into it. The vector
  // is therefore sized to full capacity up front and must not reallocate while the group lives.
  group_->SetBoundingSpheres(spheres_.data(), kCapacity);
  group_->SetBoundingSphereCount(usedCount_);
  group_->onStateChanged = [this](const engine::CullingGroupEvent& e) { OnGroupStateChanged(e); };
}

int VisibilityCullingManager::AllocateIndex() {
  if (!cullingEnabled_) return -1;
  // Freed indexes are reused before the count grows. With 5 used and index 2 freed, the next call
  // returns 2 and the count stays 5. Before a group exists, freed indexes wait on the stack and
  // new ones are taken from the end; a full pool gives -1.
  if (group_ && freeTop_ > 0) {
    const int index = freeStack_[static_cast<size_t>(--freeTop_)];
    freeStack_[static_cast<size_t>(freeTop_)] = -1;
    return index;
  }
  if (usedCount_ >= kCapacity) return -1;
  return usedCount_++;
}

void VisibilityCullingManager::Add(VisibilityCullingEntry* entry) {
  if (!cullingEnabled_ || entries_.empty() || !entry) return;
  const int before = usedCount_;
  const int index = AllocateIndex();
  if (index < 0) return;
  entries_[static_cast<size_t>(index)] = engine::Ref<VisibilityCullingEntry>(entry);
  entry->registered_ = true;
  entry->index_ = index;
  // A reused index leaves the count unchanged, so the group is told only about growth. Entries
  // added before the group exists are covered by the count SetupGroup passes.
  if (group_ && usedCount_ != before) group_->SetBoundingSphereCount(usedCount_);
}

void VisibilityCullingManager::Remove(int index) {
  if (!cullingEnabled_ || entries_.empty() || freeStack_.empty() || index < 0 || index >= kCapacity) return;
  if (VisibilityCullingEntry* entry = EntryAt(index)) entry->registered_ = false;
  entries_[static_cast<size_t>(index)] = nullptr;
  // The used count never shrinks here, so the group still tests this sphere; it is moved to the
  // parking position instead. Radius 0 means the old radius stays, as SetSphere stores only
  // positive ones.
  SetSphere(index, {kParked, kParked, kParked}, 0.0f);
  if (freeTop_ < static_cast<int>(freeStack_.size())) freeStack_[static_cast<size_t>(freeTop_++)] = index;
}

void VisibilityCullingManager::SetSphere(int index, engine::Vector3 centre, float radius) {
  if (!cullingEnabled_ || spheres_.empty() || !group_ || index < 0 || index >= kCapacity) return;
  engine::BoundingSphere& s = spheres_[static_cast<size_t>(index)];
  s.position = centre;
  if (radius > 0) s.radius = radius;
}

// No bounds check: callers must first make sure that the pool is allocated and the index is within
// it.
VisibilityCullingEntry* VisibilityCullingManager::EntryAt(int index) const {
  return entries_[static_cast<size_t>(index)].get();
}

void VisibilityCullingManager::OnGroupStateChanged(const engine::CullingGroupEvent& e) {
  if (!cullingEnabled_ || entries_.empty() || !group_ || e.index < 0 || e.index >= kCapacity) return;
  if (VisibilityCullingEntry* entry = EntryAt(e.index)) entry->ApplyCullingEvent(e.currentDistance, e.isVisible);
}

void VisibilityCullingManager::PollOnce() {
  if (entries_.empty()) return;
  // The lists follow the used count (it may have grown since the last pass).
  if (static_cast<int>(visible_.size()) < usedCount_) {
    visible_.resize(static_cast<size_t>(usedCount_), 0);
    hidden_.resize(static_cast<size_t>(usedCount_), 0);
  }
  // Works on the previous pass's hidden list, before it is rebuilt below. An entry first found
  // hidden in this pass is therefore marked by the next one, unless a group event does so earlier.
  if (polled_) {
    for (int i = 0; i < hiddenCount_; ++i) {
      const int index = hidden_[static_cast<size_t>(i)];
      if (index < 0 || index >= usedCount_) continue;
      if (VisibilityCullingEntry* entry = EntryAt(index)) entry->visible_ = false;
    }
  }
  polled_ = true;
  visibleCount_ = hiddenCount_ = 0;
  std::fill(visible_.begin(), visible_.end(), 0);
  std::fill(hidden_.begin(), hidden_.end(), 0);
  // With 4 used and indexes 0 and 2 visible, visible_ becomes 0, 2, 0, 0 and hidden_ 1, 3, 0, 0.
  // Only the counts tell a real index 0 from the zero padding. Without a group, every index counts
  // as hidden.
  for (int i = 0; i < usedCount_; ++i) {
    if (group_ && group_->IsVisible(i)) {
      visible_[static_cast<size_t>(visibleCount_++)] = i;
    } else {
      hidden_[static_cast<size_t>(hiddenCount_++)] = i;
    }
  }
  for (int i = 0; i < visibleCount_; ++i) {
    if (VisibilityCullingEntry* entry = EntryAt(visible_[static_cast<size_t>(i)])) entry->visible_ = true;
  }
}

engine::Routine VisibilityCullingManager::PollVisibility() {
  while (true) {
    PollOnce();
    co_yield std::make_shared<engine::WaitForSeconds>(kPollSeconds);
  }
}

void VisibilityCullingManager::OnDestroy() {
  if (group_) {
    if (routine_) StopCoroutine(routine_);
    routine_ = nullptr;
    // The handler captures this, so it is detached before the group is disposed; the group in turn
    // goes before spheres_, whose storage it was given.
    group_->onStateChanged = nullptr;
    group_->Dispose();
    group_.reset();
    entries_.clear();
    spheres_.clear();
    freeStack_.clear();
    visible_.clear();
    hidden_.clear();
  }
  // Only the current instance empties the slot, so destroying a spare manager leaves the active
  // one reachable.
  if (Slot().get() == this) Slot() = nullptr;
}

// ---- entry ----

void VisibilityCullingEntry::OnEnable() {
  radius_ = 1.0f;
  centre_ = transform()->position();
  // Add sets registered_ only when it obtains an index. If culling is off or the pool is full, the
  // entry stays unregistered and its other methods return early.
  if (auto manager = VisibilityCullingManager::Instance()) manager->Add(this);
}

void VisibilityCullingEntry::OnDisable() { Deregister(); }

void VisibilityCullingEntry::Deregister() {
  if (!registered_) return;
  if (auto manager = VisibilityCullingManager::Instance()) manager->Remove(index_);
  // Repeated here because Remove may return early, or no manager may exist; the entry must still
  // forget its index.
  registered_ = false;
  index_ = -1;
}

void VisibilityCullingEntry::LateUpdate() {
  if (!registered_) return;
  // The transform is read at most once here. After that centre_ is authoritative, and a position
  // set directly on the transform is overwritten while the entry is visible.
  if (!positionCaptured_) {
    centre_ = transform()->position();
    positionCaptured_ = true;
  }
  // The sphere is updated for hidden entries too, so the group can notice them coming back into
  // view; only the transform write is saved.
  if (auto manager = VisibilityCullingManager::Instance()) manager->SetSphere(index_, centre_, radius_);
  if (visible_) transform()->SetPosition(centre_);
}

void VisibilityCullingEntry::SetPosition(float x, float y, float z) {
  if (!registered_) return;
  centre_ = {x, y, z};
  if (auto manager = VisibilityCullingManager::Instance()) manager->SetSphere(index_, centre_, radius_);
  // Stops LateUpdate from replacing the given centre with the transform's old position.
  positionCaptured_ = true;
}

engine::Vector3 VisibilityCullingEntry::GetPosition() const { return registered_ ? centre_ : engine::Vector3(); }

void VisibilityCullingEntry::ApplyCullingEvent(int32_t band, bool visible) {
  if (!registered_) return;
  band_ = band;
  // Listeners are called even when only the band differs: a visible entry moving from band 0 to 1
  // reports changed as false. PollOnce also writes visible_, without invoking listeners, so the
  // comparison is with whichever of the two wrote last.
  const bool changed = visible != visible_;
  if (changed) visible_ = visible;
  if (VisibilityChanged.listenerCount() > 0) VisibilityChanged.Invoke(band, visible, changed);
}

void VisibilityCullingEntry::OnDestroy() {
  // Whatever the entry's last state, listeners get a final call with band 0, visible and changed.
  if (VisibilityChanged.listenerCount() > 0) VisibilityChanged.Invoke(0, true, true);
}

}  // namespace kestrel::util
