/*
 * Works out where a marker's icon sits, how its facing arrow turns and which floor arrow shows,
 * from the marker's data and its map. The world position becomes an offset from the map's origin,
 * is turned and scaled into mapPosition_, and is then written to the icon's transform. Dimming and
 * floor arrows read the floor stored by UpdateFloor, so that has to run first. Without a map, the
 * stored floor and position stay as they are.
 */
#include "ui/battle/map/MapMarker.h"

#include <cmath>
#include <string>

#include "core/Log.h"
#include "engine/Quaternion.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

namespace {
constexpr float kDegrees = 57.29578f;
}

MapMarker::MapMarker(std::shared_ptr<IMapMarkerData> data, engine::Ref<engine::GameObject> instance)
    : data_(std::move(data)), instance_(std::move(instance)) {
  if (!instance_) {
    Log::Error("battle map: a marker without an icon instance");
    return;
  }
  // Set before the children are looked up, because Child searches below root_.
  root_ = instance_->transform();
  rootRect_ = engine::RectTransform::Of(instance_);
  facingArrow_ = Child(kFacingArrowPath);
  floorArrow_ = Child(kFloorArrowPath);
  upArrow_ = Child(kUpArrowPath);
  downArrow_ = Child(kDownArrowPath);
  upImage_ = upArrow_ ? upArrow_->gameObject()->GetComponent<engine::Image>() : nullptr;
  downImage_ = downArrow_ ? downArrow_->gameObject()->GetComponent<engine::Image>() : nullptr;
  Show(facingArrow_, true);
  root_->SetLocalScale({1, 1, 1});
  instance_->SetActive(true);
}

engine::Ref<engine::Transform> MapMarker::Child(const char* path) const {
  engine::Ref<engine::Transform> t = root_ ? root_->Find(path) : nullptr;
  if (!t) {
    // One flag serves all markers and paths, so only the first missing child is logged.
    static bool logged = false;
    if (!logged) {
      logged = true;
      Log::Error(std::string("battle map: the marker icon '") + (instance_ ? instance_->name() : "") + "' has no child " +
                 path);
    }
  }
  return t;
}

void MapMarker::Show(const engine::Ref<engine::Transform>& t, bool shown) { UIHelper::SetShownByScale(t, shown); }

engine::Vector3 MapMarker::GetWorldPosition() const { return data_ ? data_->GetWorldPosition() : engine::Vector3(); }
engine::Vector3 MapMarker::GetForward() const { return data_ ? data_->GetForward() : engine::Vector3(); }
ecs::PackedId MapMarker::GetId() const { return data_ ? data_->GetId() : ecs::PackedId(); }

void MapMarker::DestroyInstance() {
  if (instance_) engine::Object::Destroy(instance_.get());
  instance_ = nullptr;
}

// Also records the state in shown_, which SetRootShown leaves alone; the per-frame hiding of the
// marker kinds goes through SetRootShown.
void MapMarker::SetShown(bool shown) {
  Show(root_, shown);
  shown_ = shown;
}

void MapMarker::SetRootShown(bool shown) { Show(root_, shown); }

// Updates the stored values only; the icon itself does not move until UpdatePlacement.
void MapMarker::RefreshFollowed() {
  UpdateFloor();
  ComputeMapPosition();
}

void MapMarker::Refresh(int displayedFloor) {
  Show(root_, true);
  UpdatePlacement();
  UpdateFacing();
  SetDimmed(floor_ != displayedFloor);
}

void MapMarker::ComputeMapPosition() {
  if (!map_) return;
  engine::Vector3 offset = GetWorldPosition() - map_->GetOrigin();
  map_->ToMapSpace(offset);
  // World x and z become map x and y. With no turning, origin (10, 0, 10), scale 2 and a marker at
  // (13, 5, 14), the offset (3, 5, 4) gives x 6 and y 8.
  mapPosition_ = engine::Vector3(offset.x, offset.z, 1.0f) * map_->GetScale();
}

void MapMarker::UpdatePlacement() {
  ComputeMapPosition();
  if (!map_ || !root_) return;
  root_->SetLocalPosition(map_->IsCentred() ? (mapPosition_ - map_->GetCentre()) * map_->GetCentreScale()
                                            : mapPosition_);
}

void MapMarker::UpdateFloor() {
  if (map_) floor_ = map_->GetFloorAt(GetWorldPosition());
}

void MapMarker::UpdateFacing() {
  if (!facingEnabled) {
    Show(facingArrow_, false);
    return;
  }
  if (map_) map_->PrepareMarkerFacing();
  Show(facingArrow_, true);
  const engine::Vector3 d = GetForward();
  // A forward of +z gives 90 - 90 = 0 and +x gives -90; the map's own rotation is then taken off.
  const float angle = std::atan2(d.z, d.x) * kDegrees - 90 - (map_ ? map_->GetRotation() : 0);
  if (facingArrow_) facingArrow_->SetLocalRotation(engine::Quaternion::Euler(0, 0, angle));
}

// Compares the ray's slope k with the box's slope to choose the edge. With extent (100, 50) the
// box slope is 0.5: direction (1, 0.2) leaves at (100, 20) on the right, (1, 1) at (50, 50) on the
// top. A dx of 0 makes k infinite, so h / k is 0. The direction must not be zero.
engine::Vector3 MapMarker::GetEdgePoint(float dx, float dy) const {
  const float w = edgeExtent.x, h = edgeExtent.y;
  const float k = dy / dx;
  const float slope = w != 0 ? h / w : 0;
  if (dx >= 0) {
    if (k > -slope) return k <= slope ? engine::Vector3(w, k * w, 0) : engine::Vector3(h / k, h, 0);
    return {-h / k, -h, 0};
  }
  if (k <= -slope) return {h / k, h, 0};
  if (k <= slope) return {-w, -k * w, 0};
  return {-h / k, -h, 0};
}

void MapMarker::UpdateFloorArrow(int displayedFloor, int /*flag*/) {
  const int upper = map_ ? map_->GetUpperFloor() : 0;
  // With upper floor 3 and floor 1 displayed, a marker on floor 2 gets the up arrow, one on floor
  // 0 the down arrow and one on floor 4 none.
  if (displayedFloor >= upper || floor_ > upper || floor_ == displayedFloor) {
    SetFloorArrow(std::nullopt);
    return;
  }
  SetFloorArrow(floor_ > displayedFloor);
}

void MapMarker::SetFloorArrow(std::optional<bool> up) {
  if (!up) {
    Show(floorArrow_, false);
    return;
  }
  Show(floorArrow_, true);
  Show(upArrow_, *up);
  Show(downArrow_, !*up);
}

void MapMarker::SetDimmed(bool dimmed) {
  const float alpha = dimmed ? 0.5f : 1.0f;
  SetAlpha(upImage_.get(), alpha);
  SetAlpha(downImage_.get(), alpha);
}

void MapMarker::SetAlpha(engine::Graphic* graphic, float alpha) {
  if (!graphic) return;
  // Only alpha changes, so a tint set by a marker kind survives dimming.
  engine::Color c = graphic->color();
  c.a = alpha;
  graphic->SetColor(c);
}

void MapMarker::HideFloorArrow() { Show(floorArrow_, false); }

}  // namespace kestrel::ui
