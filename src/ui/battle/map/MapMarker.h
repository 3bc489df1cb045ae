#pragma once
// The battle map's markers: the data a marker reads of its object, what a
// marker asks of its map, what the map asks of a marker, and the marker base
// that owns one icon instance: it places the icon on the map, turns its facing
// arrow, shows an up or down arrow for an object on another floor than the
// displayed one and dims its icons then. Hidden markers stay in the scene at
// scale zero. Main thread only.

#include <array>
#include <memory>
#include <optional>

#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

/// What a marker reads of its object; each kind of object has its own class.
class IMapMarkerData {
 public:
  explicit IMapMarkerData(int kind) : Kind(kind) {}
  virtual ~IMapMarkerData() = default;
  const int Kind;
  virtual engine::Vector3 GetWorldPosition() const = 0;
  /// Zero for objects without a facing.
  virtual engine::Vector3 GetForward() const { return {}; }
  virtual ecs::PackedId GetId() const = 0;
  virtual bool IsVisible() const { return true; }
  virtual bool UsesAlternateIcon() const { return false; }
};

/// What a marker asks of the map that owns it.
class IMapView {
 public:
  virtual ~IMapView() = default;
  /// Markers above it, and any marker while it shows, get no floor arrow.
  virtual int GetUpperFloor() const = 0;
  virtual int GetTopFloorId() const = 0;
  virtual int GetSharedFloorId() const = 0;
  virtual engine::Vector3 GetOrigin() const = 0;
  /// Map units per world unit.
  virtual float GetScale() const = 0;
  virtual int GetFocusMode() const = 0;
  virtual ecs::PackedId GetFocusId() const = 0;
  virtual ecs::PackedId GetFocusKeyId() const = 0;
  virtual float GetCentreScale() const = 0;
  virtual engine::Vector3 GetCentre() const = 0;
  /// True while the map is centred on its focus (the mini map).
  virtual bool IsCentred() const = 0;
  /// Degrees.
  virtual float GetRotation() const = 0;
  virtual void PrepareMarkerFacing() {}
  virtual int GetFloorAt(engine::Vector3 world) const = 0;
  /// Turns a world offset into the map's orientation (x and z; y is kept).
  virtual void ToMapSpace(engine::Vector3& offset) const = 0;
  /// The owning view's drive of the map.
  virtual void Open() = 0;
  virtual void Update(float dt) = 0;
  virtual void FollowPlayer(uint8_t playerIndex) = 0;
};

/// What the map asks of a marker.
class IMapMarker {
 public:
  virtual ~IMapMarker() = default;
  virtual void SetMap(IMapView* map) = 0;
  virtual engine::Vector3 GetMapPosition() const = 0;
  virtual engine::Vector3 GetWorldPosition() const = 0;
  virtual engine::Vector3 GetForward() const = 0;
  virtual ecs::PackedId GetId() const = 0;
  /// Markers that want a share of the map's one periodic tick per frame.
  virtual bool NeedsTicks() const { return false; }
  virtual int GetFloor() const = 0;
  /// Once, after the map took it.
  virtual void OnAdded() {}
  /// Each frame with the displayed floor and the frame time.
  virtual void UpdateOnMap(int floor, float dt) = 0;
  /// When the map drops it.
  virtual void DestroyInstance() = 0;
  virtual void SetShown(bool shown) = 0;
  /// Focus gained and lost.
  virtual void OnFollowed() {}
  virtual void OnUnfollowed() {}
  virtual void Tick() {}
  /// The focused marker's floor and map position, before the mini map centres on it.
  virtual void RefreshFollowed() = 0;
};

class MapMarker : public IMapMarker {
 public:
  static constexpr const char* kFacingArrowPath = "FacingArrow";
  static constexpr const char* kFloorArrowPath = "FloorArrow";
  static constexpr const char* kUpArrowPath = "FloorArrow/Up";
  static constexpr const char* kDownArrowPath = "FloorArrow/Down";

  /// Binds the icon's children (a missing one is logged once and its part is skipped), shows the facing
  /// arrow, scale one, activates the instance.
  MapMarker(std::shared_ptr<IMapMarkerData> data, engine::Ref<engine::GameObject> instance);

  void SetMap(IMapView* map) override { map_ = map; }
  IMapView* map() const { return map_; }
  engine::Vector3 GetMapPosition() const override { return mapPosition_; }
  engine::Vector3 GetWorldPosition() const override;
  engine::Vector3 GetForward() const override;
  ecs::PackedId GetId() const override;
  int GetFloor() const override { return floor_; }
  void SetFloor(int floor) { floor_ = floor; }
  void UpdateOnMap(int floor, float dt) override { (void)floor, (void)dt; }
  void DestroyInstance() override;
  void SetShown(bool shown) override;
  void RefreshFollowed() override;

  void SetRootShown(bool shown);
  /// Shows the root, places it, turns the facing arrow and dims off the displayed floor.
  void Refresh(int displayedFloor);
  void UpdateDimming(int displayedFloor) { SetDimmed(floor_ != displayedFloor); }
  void UpdatePlacement();
  void ComputeMapPosition();
  virtual void UpdateFloor();
  virtual void UpdateFacing();
  /// Where the ray from the centre along (dx, dy) leaves the box of the edge extent.
  engine::Vector3 GetEdgePoint(float dx, float dy) const;
  /// Up or down arrow for an object on another floor (the flag is the kinds' own).
  virtual void UpdateFloorArrow(int displayedFloor, int flag);
  /// None hides the holder; true the up arrow, false the down arrow.
  void SetFloorArrow(std::optional<bool> up);
  virtual void SetDimmed(bool dimmed);
  static void SetAlpha(engine::Graphic* graphic, float alpha);
  void HideFloorArrow();

  const std::shared_ptr<IMapMarkerData>& data() const { return data_; }
  engine::Vector2 size{200, 200};
  engine::Vector2 edgeExtent;
  bool facingEnabled = false;
  bool secondFlag = true;
  bool shown() const { return shown_; }
  const engine::Ref<engine::GameObject>& instance() const { return instance_; }
  const engine::Ref<engine::Transform>& root() const { return root_; }
  const engine::Ref<engine::Transform>& facingArrow() const { return facingArrow_; }
  const engine::Ref<engine::Transform>& floorArrow() const { return floorArrow_; }
  const engine::Ref<engine::Image>& upArrow() const { return upImage_; }
  const engine::Ref<engine::Image>& downArrow() const { return downImage_; }

 protected:
  /// A child of the icon by path; null (logged once per marker class) when missing.
  engine::Ref<engine::Transform> Child(const char* path) const;
  static void Show(const engine::Ref<engine::Transform>& t, bool shown);

  std::shared_ptr<IMapMarkerData> data_;
  engine::Ref<engine::GameObject> instance_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::RectTransform> rootRect_;
  engine::Ref<engine::Transform> facingArrow_, floorArrow_, upArrow_, downArrow_;
  engine::Ref<engine::Image> upImage_, downImage_;
  IMapView* map_ = nullptr;
  engine::Vector3 mapPosition_;
  int floor_ = 0;
  bool shown_ = true;
};

}  // namespace kestrel::ui
