#pragma once
// The battle map: one image per floor of the scene, markers placed on it,
// one followed marker (normally the local player's character), the mini map
// docked and centred on the followed marker and the full map over the
// screen. The floor of a point comes from the indoor volumes and the
// floors' base heights. Markers that need periodic work share one tick per
// frame; the frame list is a snapshot rebuilt when the marker list changed.
// Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

class BattleMapPanel;

struct MapFloorEntry {
  int id = 0;
  std::string displayName;
  engine::Vector3 origin;
  float rotation = 0;
  float sizeA = 1;
  float sizeB = 1;
  engine::Ref<engine::GameObject> image;
  float baseHeight = 0;
  /// cos r, -sin r, sin r, cos r of the rotation, made when the map is built.
  std::array<float, 4> matrix{1, 0, 0, 1};
};

/// The floors of a scene in ascending height; the alias floor shows the top floor's image and data.
struct MapAsset {
  std::vector<MapFloorEntry> floors;
  float topHeight = 0;
  int aliasFloorId = 0;
  int topFloorId = 0;
};

/// The object a marker follows.
class IMapMarkerData {
 public:
  virtual ~IMapMarkerData() = default;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Vector3 GetForward() const { return {0, 0, 1}; }
  virtual ecs::PackedId GetId() const = 0;
  /// Chooses between the marker's two graphics.
  virtual bool GetFlag() const { return false; }
};

class IMapMarker {
 public:
  virtual ~IMapMarker() = default;
  virtual void SetMap(BattleMapPanel* map) = 0;
  virtual engine::Vector3 GetMapPosition() const = 0;
  virtual engine::Vector3 GetWorldPosition() const = 0;
  virtual ecs::PackedId GetTrackedId() const = 0;
  virtual bool NeedsTicks() const { return false; }
  virtual int GetFloor() const = 0;
  virtual void OnAdded() {}
  virtual void UpdateOnMap(int floor, float dt) = 0;
  virtual void Destroy() {}
  virtual void SetShown(bool shown) = 0;
  virtual void OnFollowed() {}
  virtual void OnUnfollowed() {}
  virtual void Tick() {}
  virtual void RefreshFollowed() {}
};

/// A marker over one followed object: its map position from the selected floor, its floor from the map.
class MapMarker : public IMapMarker {
 public:
  MapMarker(std::shared_ptr<IMapMarkerData> tracked, engine::Ref<engine::Transform> root);
  void SetMap(BattleMapPanel* map) override { map_ = map; }
  engine::Vector3 GetMapPosition() const override { return mapPosition_; }
  engine::Vector3 GetWorldPosition() const override { return tracked_ ? tracked_->GetPosition() : engine::Vector3(); }
  ecs::PackedId GetTrackedId() const override { return tracked_ ? tracked_->GetId() : ecs::PackedId(); }
  int GetFloor() const override { return floor_; }
  /// Shows the root and places it; the floor is the map's floor of the tracked point.
  void UpdateOnMap(int floor, float dt) override;
  void Destroy() override;
  void SetShown(bool shown) override;
  void OnFollowed() override { followed_ = true; }
  void OnUnfollowed() override { followed_ = false; }
  /// The two graphics at alpha 0.5 when dimmed, else 1.
  virtual void SetDimmed(bool dimmed);
  /// The marker's two graphics (either may be absent).
  std::array<engine::Ref<engine::Graphic>, 2> graphics;
  bool shown() const { return shown_; }
  bool followed() const { return followed_; }
  const engine::Ref<engine::Transform>& root() const { return root_; }

 protected:
  void Place();
  /// The map's floor of the tracked point.
  void RefreshFloor();
  BattleMapPanel* map_ = nullptr;
  std::shared_ptr<IMapMarkerData> tracked_;
  engine::Ref<engine::Transform> root_;
  engine::Vector3 mapPosition_;
  int floor_ = 0;
  bool shown_ = true;
  bool followed_ = false;
};

/// Hidden on another floor, except between the two top floors, which share one image;
/// a flagged object shows only to side 2.
class FloorPairMarker final : public MapMarker {
 public:
  using MapMarker::MapMarker;
  void UpdateOnMap(int floor, float dt) override;
};

/// Shown while its remaining time lasts.
class TimedMapMarker final : public MapMarker {
 public:
  using MapMarker::MapMarker;
  void UpdateOnMap(int floor, float dt) override;
  /// A reveal of the duration in milliseconds at a place.
  void Refresh(uint32_t durationMs) { remaining_ = static_cast<float>(durationMs) / 1000.0f + 0.15f; }
  float remaining() const { return remaining_; }

 private:
  float remaining_ = -1;
};

/// A marker whose object is named by a format with its tracked id.
class NamedMapMarker final : public MapMarker {
 public:
  static constexpr const char* kCharacterFormat = "Character_{0}";
  static constexpr const char* kObjectFormat = "Object_{0}";
  NamedMapMarker(std::shared_ptr<IMapMarkerData> tracked, engine::Ref<engine::Transform> root, const char* format);
};

/// Dimming also sets a third graphic to alpha 0.5, else 1.
class DimmableMapMarker final : public MapMarker {
 public:
  using MapMarker::MapMarker;
  void SetDimmed(bool dimmed) override;
  engine::Ref<engine::Graphic> third;
};

/// What a tracked non-character object offers the map.
class IMapObjectSource {
 public:
  virtual ~IMapObjectSource() = default;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Vector3 GetForward() const { return {0, 0, 1}; }
  virtual ecs::PackedId GetId() const = 0;
  /// The object's own yes/no.
  virtual bool IsMarked() const { return true; }
  /// 2 also gives the object a hidden companion marker.
  virtual int GetModeValue() const { return 0; }
};

/// The map's adapter over a non-character object: its flag answer is always true.
class ObjectTracker final : public IMapMarkerData {
 public:
  explicit ObjectTracker(IMapObjectSource* source) : source_(source) {}
  engine::Vector3 GetPosition() const override { return source_ ? source_->GetPosition() : engine::Vector3(); }
  engine::Vector3 GetForward() const override { return source_ ? source_->GetForward() : engine::Vector3(0, 0, 1); }
  ecs::PackedId GetId() const override { return source_ ? source_->GetId() : ecs::PackedId(); }
  bool GetFlag() const override { return true; }
  bool IsMarked() const { return source_ && source_->IsMarked(); }
  IMapObjectSource* source() const { return source_; }
  void SetSource(IMapObjectSource* source) { source_ = source; }

 private:
  IMapObjectSource* source_;
};

struct MapMarkerInfo {
  int kind = 5;
  engine::Vector3 position;
  ecs::PackedId trackedId;
};

class MapMarkerFactory {
 public:
  using Maker = std::function<std::shared_ptr<IMapMarker>(const MapMarkerInfo&)>;
  explicit MapMarkerFactory(Maker maker) : maker_(std::move(maker)) {}
  std::shared_ptr<IMapMarker> Create(const MapMarkerInfo& info) const { return maker_ ? maker_(info) : nullptr; }

 private:
  Maker maker_;
};

class BattleMapPanel {
 public:
  static constexpr const char* kFullModeChild = "FullModeControls";
  static constexpr const char* kIndoorLayer = "IndoorVolume";
  static constexpr float kProbeRadius = 0.05f;

  /// The map root and its canvas group, the dock, the content and the floors; the floors' matrices are made here.
  BattleMapPanel(engine::Ref<engine::RectTransform> root, engine::Ref<engine::RectTransform> dock,
                 engine::Ref<engine::RectTransform> content, MapAsset asset, MapMarkerFactory factory);

  void Open();
  void Close();
  void Update(float dt);
  void SetShown(bool shown);
  void ShowFloor(int floor);
  void SetFloor(int floor);
  int GetFloorAt(engine::Vector3 p) const;
  int GetLocalPlayerFloor() const;
  void SelectFloorData(int floor);
  void RotateToFloor(engine::Vector3& v) const;
  void EnterMiniMode();
  void ExitFullMode();
  void EnterFullMode();
  void SetFullModeChildShown(bool shown);
  void FollowPlayer(uint8_t index);
  void RemoveIcons(const std::function<bool(IMapMarker&)>& predicate);
  void ClearIcons();
  void AddIcon(std::shared_ptr<IMapMarker> icon);
  std::shared_ptr<IMapMarker> CreateIcon(const MapMarkerInfo& info);
  /// A tracker of mode 2 also gets a hidden companion marker.
  void AddTrackedMarker(int modeValue, ecs::PackedId sourceId, const MapMarkerInfo& own);
  void ApplyLayout();
  void ApplyMiniLayout();

  /// The floor of a point: outdoors the alias floor above the top height, else the top
  /// floor; indoors by the floors' base heights. No floors or unmatched heights give the top floor, logged once.
  static int FindFloor(const MapAsset& asset, engine::Vector3 p, int indoorMask);

  /// The alpha and size factors the dock's adjustment gives the mini map.
  void SetDockFactors(float alpha, float size) { dockFactors_ = {alpha, size}; }

  int mode() const { return mode_; }
  int currentFloor() const { return currentFloor_; }
  bool miniApplied() const { return miniApplied_; }
  float contentScale() const { return contentScale_; }
  engine::Vector3 floorOrigin() const { return floorOrigin_; }
  float floorSizeB() const { return floorSizeB_; }
  float floorRotation() const { return floorEntry_ ? floorEntry_->rotation : 0; }
  int followKind() const { return followKind_; }
  ecs::PackedId followedId() const { return followedId_; }
  engine::Vector3 followedMapPos() const { return followedMapPos_; }
  const MapAsset& asset() const { return asset_; }
  const std::vector<std::shared_ptr<IMapMarker>>& icons() const { return icons_; }
  bool iconsDirty() const { return iconsDirty_; }
  const std::shared_ptr<IMapMarker>& followed() const { return followed_; }
  const engine::Ref<engine::RectTransform>& content() const { return content_; }
  const engine::Ref<engine::RectTransform>& root() const { return root_; }
  void SetFloorProvider(std::function<int()> provider) { floorProvider_ = std::move(provider); }

 private:
  void FlushIconList();
  void TickNextIcon();

  MapAsset asset_;
  int currentFloor_ = -1;
  engine::Ref<engine::RectTransform> content_;
  engine::Ref<engine::RectTransform> root_;
  engine::Ref<engine::RectTransform> dock_;
  engine::Ref<engine::CanvasGroup> rootGroup_;
  MapMarkerFactory factory_;
  engine::Vector3 floorOrigin_;
  float floorSizeA_ = 1;
  float floorSizeB_ = 1;
  const MapFloorEntry* floorEntry_ = nullptr;
  bool iconsDirty_ = false;
  std::vector<std::shared_ptr<IMapMarker>> icons_;
  std::vector<std::shared_ptr<IMapMarker>> frameIcons_;
  std::vector<std::shared_ptr<IMapMarker>> tickIcons_;
  std::shared_ptr<IMapMarker> followed_;
  int followKind_ = 0;
  ecs::PackedId followedId_;
  int mode_ = 1;
  std::function<int()> floorProvider_;
  std::pair<float, float> dockFactors_{1, 1};
  float contentScale_ = 1;
  engine::Vector3 followedMapPos_;
  engine::Vector3 followedWorldPos_;
  bool miniApplied_ = false;
  int tickCursor_ = -1;
  int indoorMask_ = 0;
};

}  // namespace kestrel::ui
