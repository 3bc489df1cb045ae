/*
 * Keeps static volumes in a map of cells and the others in a set tested on every pass, and walks
 * the observers over both. A pass offers an observer to the dynamic volumes first, then, when its
 * position changed, to the volumes listed in its new and previous cells. Callbacks from a volume
 * may add or forget volumes and observers while a pass runs. For that reason observers_ is walked
 * by index, dead entries stay in place until Compact, and a pass tests from copied lists.
 */
#include "world/grid/VolumeGrid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/util/BoundsVolume.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "world/grid/TagList.h"
#include "engine/Time.h"

namespace kestrel::world {

namespace {
// Cells far enough from the origin to overflow nothing when a box is walked.
constexpr float kCellLimit = 1.0e8f;

template <class T>
void SortUnique(std::vector<T>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

int32_t CellCoordinate(float v) {
  const float c = std::floor(v / VolumeGrid::kCellSize);
  return static_cast<int32_t>(std::clamp(c, -kCellLimit, kCellLimit));
}
}  // namespace

bool VolumeGrid::CellOf(engine::Vector3 p, GridCell& cell) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  cell = {CellCoordinate(p.x), CellCoordinate(p.y), CellCoordinate(p.z)};
  return true;
}

// Enters the volume into the whole box of cells its points span, so an observer deep inside, far
// from every corner, still finds it. False means too many cells, and the caller then makes the
// volume dynamic.
bool VolumeGrid::EnterCells(IGridVolume* volume) {
  const std::vector<engine::Vector3>& points = volume->GetPoints();
  GridCell lo{}, hi{};
  bool any = false;
  for (const engine::Vector3& p : points) {
    GridCell c;
    if (!CellOf(p, c)) {
      Log::Error("VolumeGrid: a static volume has a point that is not finite; the point is left out");
      continue;
    }
    if (!any) {
      lo = hi = c;
      any = true;
      continue;
    }
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  // With no finite point the volume is in no cell, and true keeps it out of dynamicVolumes_ too,
  // so no pass tests it until it is refreshed with points.
  if (!any) return true;
  // Both ends count, hence the + 1: x from -1 to 1, y 0 and z from 0 to 2 give 3 * 1 * 3 = 9
  // cells.
  const int64_t count = (int64_t{hi.x} - lo.x + 1) * (int64_t{hi.y} - lo.y + 1) * (int64_t{hi.z} - lo.z + 1);
  if (count > kMaxCellsPerVolume) {
    Log::Error("VolumeGrid: a static volume spans " + std::to_string(count) +
               " cells; it is tested on every pass instead");
    return false;
  }
  for (int32_t x = lo.x; x <= hi.x; ++x) {
    for (int32_t y = lo.y; y <= hi.y; ++y) {
      for (int32_t z = lo.z; z <= hi.z; ++z) {
        std::vector<IGridVolume*>& list = cells_[GridCell{x, y, z}];
        if (std::find(list.begin(), list.end(), volume) == list.end()) list.push_back(volume);
      }
    }
  }
  return true;
}

// Adding a registered volume again does nothing, so changed points need RefreshVolume.
void VolumeGrid::AddVolume(IGridVolume* volume) {
  if (volume == nullptr || registered_.count(volume) != 0) return;
  registered_.insert(volume);
  if (!volume->IsStatic() || !EnterCells(volume)) dynamicVolumes_.insert(volume);
  // The size is read anew at each step because a callback may append an observer.
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (Alive(observers_[i])) volume->AddObserver(observers_[i].observer);
  }
}

// Emptied lists stay in the map, so CellCount still counts them and CellVolumes gives an empty
// list there, not null.
void VolumeGrid::RemoveVolume(IGridVolume* volume) {
  if (volume == nullptr) return;
  registered_.erase(volume);
  dynamicVolumes_.erase(volume);
  // A volume may have changed its points since it was entered: look in every list.
  for (auto& [cell, list] : cells_) list.erase(std::remove(list.begin(), list.end(), volume), list.end());
}

// Removal has to come first, as AddVolume ignores a registered volume. Adding also offers every
// living observer to the volume again.
void VolumeGrid::RefreshVolume(IGridVolume* volume) {
  RemoveVolume(volume);
  AddVolume(volume);
}

void VolumeGrid::AddObserver(IGridObserver* observer) {
  if (observer == nullptr) return;
  ObserverEntry entry;
  entry.observer = observer;
  // An observer that is no engine object has no handle to expire, so its owner must call
  // ForgetObserver before it goes away.
  if (auto* object = dynamic_cast<engine::Object*>(observer)) {
    entry.handle = engine::Ref<engine::Object>(object);
    entry.isObject = true;
  }
  observers_.push_back(std::move(entry));
  // Not the pass scratch: an observer may be made during a pass.
  const std::vector<IGridVolume*> volumes(registered_.begin(), registered_.end());
  for (IGridVolume* volume : volumes) {
    // A volume offered the observer earlier in this loop may have removed this one.
    if (registered_.count(volume) != 0) volume->AddObserver(observer);
  }
}

void VolumeGrid::ForgetObserver(IGridObserver* observer) {
  if (observer == nullptr) return;
  for (ObserverEntry& entry : observers_) {
    if (entry.observer != observer) continue;
    // Cleared rather than erased, since a running pass relies on the indices.
    entry.observer = nullptr;
    needsCompact_ = true;
  }
  for (IGridVolume* volume : registered_) volume->ForgetObserver(observer);
  if (passDepth_ == 0) Compact();
}

bool VolumeGrid::Alive(const ObserverEntry& entry) const {
  return entry.observer != nullptr && (!entry.isObject || entry.handle);
}

void VolumeGrid::Compact() {
  if (!needsCompact_) return;
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [this](const ObserverEntry& e) { return !Alive(e); }),
                   observers_.end());
  needsCompact_ = false;
}

void VolumeGrid::TestEach(const std::vector<IGridVolume*>& volumes, IGridObserver* observer) {
  for (IGridVolume* volume : volumes) {
    // A test may remove a volume (or destroy the observer) through its callbacks.
    if (registered_.count(volume) == 0) continue;
    volume->TestObserver(observer);
  }
}

void VolumeGrid::Init() {
  // A static zone on a trigger box covers the box's corners and follows it.
  battle::BoundsVolume::SetShapeChangedHook([](battle::BoundsVolume& box) {
    engine::GameObject* object = box.gameObject().get();
    if (object == nullptr) return;
    VolumeGrid& grid = GetInstance();
    for (const engine::Ref<TagList>& zone : object->GetComponents<TagList>()) {
      if (!zone || !zone->IsStatic()) continue;
      zone->SetPoints(box.GetCorners());
      // An unregistered zone only receives its points here; AddVolume reads them when it
      // registers.
      if (grid.IsRegistered(zone.get())) grid.RefreshVolume(zone.get());
    }
  });
}

// Time past the interval is dropped, so a long frame gives one pass, not several. Frames of 0.02 s
// run a pass on every second one, 0.04 s apart.
void VolumeGrid::Update() {
  if (!enabled_) return;
  elapsed_ += engine::Time::deltaTime();
  if (elapsed_ < kPassInterval) return;
  elapsed_ = 0.0f;
  RunPass();
}

void VolumeGrid::RunPass() {
  // A callback that calls back in here would overwrite the scratch lists the outer pass is
  // walking.
  if (passDepth_ > 0) return;
  ++passDepth_;
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (!Alive(observers_[i])) {
      needsCompact_ = true;
      continue;
    }
    IGridObserver* observer = observers_[i].observer;
    scratch_.assign(dynamicVolumes_.begin(), dynamicVolumes_.end());
    TestEach(scratch_, observer);
    if (!Alive(observers_[i])) continue;
    const engine::Vector3 position = observer->GetPosition();
    // An observer that stands still has nothing new to learn from volumes that do not move; the
    // dynamic ones were tested above.
    if (observer->GetLastPosition() == position) continue;
    currentCells_.clear();
    candidates_.clear();
    const std::vector<engine::Vector3>* points = observer->GetWorldPoints();
    if (points == nullptr) continue;
    newCells_.clear();
    for (const engine::Vector3& p : *points) {
      GridCell c;
      if (CellOf(p, c)) newCells_.push_back(c);
    }
    SortUnique(newCells_);
    currentCells_.assign(newCells_.begin(), newCells_.end());
    // This reference must not be used after TestEach, whose callbacks may grow observers_ and move
    // its entries.
    const std::vector<GridCell>& previous = observers_[i].previousCells;
    // A point that went from x = 3 to x = 5 has new cell 1 and previous cell 0, and both are
    // searched.
    currentCells_.insert(currentCells_.end(), previous.begin(), previous.end());
    SortUnique(currentCells_);
    for (const GridCell& c : currentCells_) {
      auto it = cells_.find(c);
      if (it == cells_.end()) continue;
      candidates_.insert(candidates_.end(), it->second.begin(), it->second.end());
    }
    // A volume listed in several of these cells is tested once.
    SortUnique(candidates_);
    TestEach(candidates_, observer);
    // The index still names this observer: entries are only compacted after the pass.
    observers_[i].previousCells.assign(newCells_.begin(), newCells_.end());
    currentCells_.clear();
    newCells_.clear();
    candidates_.clear();
    // Stores the position read before the tests, so a move made by a callback still counts as a
    // move on the next pass.
    if (Alive(observers_[i])) observer->SetLastPosition(position);
  }
  --passDepth_;
  Compact();
}

void VolumeGrid::Release() {
  battle::BoundsVolume::SetShapeChangedHook(nullptr);
  cells_.clear();
  registered_.clear();
  dynamicVolumes_.clear();
  observers_.clear();
  currentCells_.clear();
  newCells_.clear();
  candidates_.clear();
  scratch_.clear();
  elapsed_ = 0.0f;
  needsCompact_ = false;
}

bool VolumeGrid::IsRegistered(const IGridVolume* volume) const {
  return registered_.count(const_cast<IGridVolume*>(volume)) != 0;
}

bool VolumeGrid::IsDynamic(const IGridVolume* volume) const {
  return dynamicVolumes_.count(const_cast<IGridVolume*>(volume)) != 0;
}

// Counts listings, not distinct observers: one registered twice counts twice.
int VolumeGrid::ObserverCount() const {
  int n = 0;
  for (const ObserverEntry& e : observers_) n += Alive(e) ? 1 : 0;
  return n;
}

const std::vector<IGridVolume*>* VolumeGrid::CellVolumes(const GridCell& cell) const {
  auto it = cells_.find(cell);
  return it == cells_.end() ? nullptr : &it->second;
}

}  // namespace kestrel::world
