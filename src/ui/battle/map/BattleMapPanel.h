#pragma once
// The battle map: one image per floor of the scene (the shared floor shows
// the top floor's image), a row of floor buttons, markers placed on it, one
// focused marker (normally the local player's character), the mini map
// docked and centred on the focus and the full map over the screen. The
// floors come from the scene's map data asset; the floor of a point from the
// indoor volumes and the floors' base heights. Markers that need periodic
// work share one tick per frame; the frame list is a snapshot rebuilt when
// the marker list changed. Revealed and reported enemies get markers from
// the battle context's events. Main thread only.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/context/HudReports.h"
#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/ScriptableObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "session/AssetProvider.h"
#include "ui/battle/map/MapMarkerKinds.h"
#include "ui/battle/map/MapParticipants.h"

namespace kestrel::battle {
class BattleContext;
class IFocusTarget;
}  // namespace kestrel::battle

namespace kestrel::ui {

struct MapFloorEntry {
  int id = 0;
  std::string displayName;
  engine::Vector3 origin;
  float rotation = 0;
  float sizeA = 1;
  float sizeB = 1;
  std::string spriteName;
  engine::Ref<engine::Sprite> sprite;
  float baseHeight = 0;
  /// cos r, -sin r, sin r, cos r of the rotation, made when the floors are built.
  std::array<float, 4> matrix{1, 0, 0, 1};
};

/// The floors of a scene in ascending height; the shared floor shows the top floor's image and data.
struct MapAsset {
  std::vector<MapFloorEntry> floors;
  /// The shared floor's base height.
  float topHeight = 0;
  int sharedFloorId = 0;
  int topFloorId = 0;
};

/// The scene's map data as a settings asset ("MapDataAsset", named as its class
/// so that a load by type finds it; field "floors": objects with id, label,
/// origin, rotation, sizeA, sizeB, sprite and height).
class MapDataAsset final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "MapDataAsset";
  /// Registers the type and its field (idempotent).
  static void Register();
  MapAsset asset;
};

/// One floor's button: a click selects its floor; selected it is yellow.
class FloorButton {
 public:
  FloorButton(engine::Ref<engine::GameObject> button, int floorId);
  ~FloorButton();
  FloorButton(const FloorButton&) = delete;
  FloorButton& operator=(const FloorButton&) = delete;
  void AddClickHandler(std::function<void(int)> handler);
  void SetSelected(bool selected);
  int floorId() const { return floorId_; }
  const engine::Ref<engine::GameObject>& button() const { return button_; }
  const engine::Ref<engine::Image>& image() const { return image_; }
  void Click() const;

 private:
  engine::Ref<engine::GameObject> button_;
  int floorId_;
  engine::Ref<engine::Image> image_;
  std::vector<std::function<void(int)>> handlers_;
  int token_ = 0;
};

/// What the map focuses: a character (by its marker id), an object linked to another (its owner's owned
/// object, else its controller, else the character of its byte index), an owned object or a device.
struct MapFocusTarget {
  enum class Type { None, Character, Linked, Owned, Controlled };
  Type type = Type::None;
  ecs::PackedId id;
  std::optional<uint64_t> linkedOwner;
  std::optional<ecs::PackedId> linkedController;
  uint8_t linkedIndex = 0;
  /// From the battle session's focus: character views, device views and prop views.
  static MapFocusTarget From(battle::IFocusTarget* focus);
};

class BattleMapPanel final : public IMapView {
 public:
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kMapPath = "Map";
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kMarkerLayerPath = "Markers";
  static constexpr const char* kFloorHolderPath = "Floors";
  static constexpr const char* kFloorTemplatePath = "Floors/FloorImage";
  static constexpr const char* kButtonRowPath = "Buttons";
  static constexpr const char* kButtonTemplatePath = "Buttons/FloorButton";
  static constexpr const char* kButtonLabelPath = "Label";
  static constexpr const char* kCloseButtonPath = "Close";
  static constexpr const char* kFullModeChild = "FullModeControls";
  static constexpr const char* kFloorNameFormat = "Floor_{0}";
  static constexpr const char* kIndoorLayer = "IndoorVolume";
  static constexpr float kProbeRadius = 0.05f;
  static constexpr engine::Vector2 kFloorImageSize{2160, 1080};

  /// Binds the view's two rectangles, loads the scene's map data and builds everything.
  BattleMapPanel(engine::Ref<engine::RectTransform> first, engine::Ref<engine::RectTransform> second);
  /// The same with the map data given.
  BattleMapPanel(engine::Ref<engine::RectTransform> first, engine::Ref<engine::RectTransform> second, MapAsset asset);
  ~BattleMapPanel() override;
  BattleMapPanel(const BattleMapPanel&) = delete;
  BattleMapPanel& operator=(const BattleMapPanel&) = delete;

  // ---- what markers ask
  int GetUpperFloor() const override { return asset_.sharedFloorId; }
  int GetTopFloorId() const override { return asset_.topFloorId; }
  int GetSharedFloorId() const override { return asset_.sharedFloorId; }
  engine::Vector3 GetOrigin() const override { return floorOrigin_; }
  float GetScale() const override { return floorSizeB_; }
  int GetFocusMode() const override { return focusMode_; }
  ecs::PackedId GetFocusId() const override { return focusId_; }
  ecs::PackedId GetFocusKeyId() const override { return focusKeyId_; }
  float GetCentreScale() const override { return contentScale_; }
  engine::Vector3 GetCentre() const override { return focusMapPos_; }
  bool IsCentred() const override { return miniApplied_; }
  float GetRotation() const override { return floorEntry_ ? floorEntry_->rotation : 0; }
  int GetFloorAt(engine::Vector3 p) const override { return FindFloor(asset_, p, indoorMask_); }
  void ToMapSpace(engine::Vector3& v) const override;

  // ---- the owning view's drive
  void Open() override;
  void Update(float dt) override;
  void FollowPlayer(uint8_t playerIndex) override;
  void SetShown(bool shown);

  // ---- floors
  /// Fewer than two floors are logged and build no floors.
  void BuildFloors(MapAsset asset);
  void SetDisplayedFloor(int floor);
  void ShowFloorImage(int floor);
  /// The floor and its image (the image pass runs also for the displayed floor).
  void ShowFloor(int floor);
  void ReselectFloor();
  void UpdateFloorButtons(bool force);
  void SelectFloorData(int floor);
  int GetLocalPlayerFloor() const;
  /// The floor of a point: outdoors the shared floor above the top height, else the top floor; indoors by
  /// the floors' base heights. No floors or unmatched heights give the top floor, logged once.
  static int FindFloor(const MapAsset& asset, engine::Vector3 p, int indoorMask);

  // ---- layout
  void ResetToMinimap();
  void ApplyLayout();
  void ApplyMiniLayout();
  void EnterMiniMode();
  void ExitFullMode();
  void EnterFullMode();
  void SetFullModeChildShown(bool shown);
  /// The full maps the panels of this process opened and closed again (the run's summary).
  static int FullMapsOpened();
  /// Floors chosen with the floor buttons, over the run.
  static int FloorsChosen();
  static int FullMapsClosed();
  /// The revealed players' positions the panels marked (new markers, markers shown again).
  static int RevealsMarked();
  /// The alpha and size factors the dock's adjustment gives the mini map.
  void SetDockFactors(float alpha, float size) { dockFactors_ = {alpha, size}; }

  // ---- markers
  void AddMarker(std::shared_ptr<IMapMarker> marker);
  std::shared_ptr<IMapMarker> CreateMarker(const std::shared_ptr<IMapMarkerData>& data);
  const MapParticipants& participants() const { return participants_; }
  /// A tracker of mode 2 also gets a hidden companion marker.
  void AddTrackedMarker(const std::shared_ptr<ObjectTracker>& tracker);
  /// The markers of what the battle already holds (the local team's participants) and the session's focus.
  void PopulateMarkers();
  void SetFocus(const MapFocusTarget& target);
  void OnEnemyRevealed(const battle::RevealReport& report);
  void OnSideOneRevealed(const battle::RevealList& list);
  void OnSideTwoRevealed(const battle::RevealList& list);

  int mode() const { return mode_; }
  int displayedFloor() const { return displayedFloor_; }
  bool miniApplied() const { return miniApplied_; }
  float contentScale() const { return contentScale_; }
  float floorSizeB() const { return floorSizeB_; }
  const MapAsset& asset() const { return asset_; }
  const std::map<int, engine::Ref<engine::GameObject>>& floorImages() const { return floorImages_; }
  const std::map<int, std::unique_ptr<FloorButton>>& floorButtons() const { return floorButtons_; }
  const std::vector<std::shared_ptr<IMapMarker>>& markers() const { return markers_; }
  bool markersDirty() const { return markersDirty_; }
  const std::shared_ptr<IMapMarker>& focusMarker() const { return focusMarker_; }
  const MapMarkerFactory& factory() const { return factory_; }
  const engine::Ref<engine::RectTransform>& mapRect() const { return mapRect_; }
  const engine::Ref<engine::RectTransform>& content() const { return content_; }
  const engine::Ref<engine::Text>& label() const { return label_; }
  void SetFloorProvider(std::function<int()> provider) { floorProvider_ = std::move(provider); }

 private:
  void Bind(engine::Ref<engine::RectTransform> first, engine::Ref<engine::RectTransform> second);
  void BuildFactory();
  void AddListeners();
  void RemoveListeners();
  void FlushMarkerList();
  void TickNextMarker();
  template <class M>
  std::shared_ptr<M> FindMarker(const std::function<bool(M&)>& match) const;
  void RevealList(const battle::RevealList& list);

  session::AssetHolder assets_;
  MapAsset asset_;
  int displayedFloor_ = -1;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::RectTransform> mapRect_;
  engine::Ref<engine::CanvasGroup> mapGroup_;
  engine::Ref<engine::RectTransform> dock_;
  engine::Ref<engine::RectTransform> content_;
  engine::Ref<engine::Transform> markerLayer_;
  MapMarkerFactory factory_;
  engine::Vector3 floorOrigin_;
  float floorSizeA_ = 1;
  float floorSizeB_ = 1;
  const MapFloorEntry* floorEntry_ = nullptr;
  std::map<int, engine::Ref<engine::GameObject>> floorImages_;
  std::map<int, std::unique_ptr<FloorButton>> floorButtons_;
  bool markersDirty_ = false;
  // Before the markers: their sources outlive them.
  MapParticipants participants_;
  std::vector<std::shared_ptr<IMapMarker>> markers_;
  std::vector<std::shared_ptr<IMapMarker>> frameMarkers_;
  std::vector<std::shared_ptr<IMapMarker>> cycledMarkers_;
  std::shared_ptr<IMapMarker> focusMarker_;
  int focusMode_ = 0;
  ecs::PackedId focusKeyId_;
  ecs::PackedId focusId_;
  int mode_ = 1;
  std::function<int()> floorProvider_;
  std::pair<float, float> dockFactors_{1, 1};
  float contentScale_ = 1;
  engine::Vector3 focusMapPos_;
  engine::Vector3 focusWorldPos_;
  bool miniApplied_ = false;
  int cycleIndex_ = -1;
  int indoorMask_ = 0;
  int mapClickToken_ = 0;
  int closeClickToken_ = 0;
  battle::BattleContext* subscribed_ = nullptr;
  battle::ContextEvent<battle::RevealList>::HandlerType sideTwo_, sideOne_;
  battle::ContextEvent<battle::RevealReport>::HandlerType enemy_;
  battle::ContextEvent<battle::IFocusTarget*, battle::IFocusTarget*>::HandlerType focus_;
};

}  // namespace kestrel::ui
