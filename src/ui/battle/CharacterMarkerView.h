#pragma once
// One screen marker per battle participant: its icon and name, its bars and
// status badge, and, for a target off screen or behind the camera, an arrow
// on the edge of the view pointing at it. Which markers show depends on the
// participant's side and state, on whether the map-like views (ids 12, 16,
// 19 and 25) are open and on the battle context's mode value. Markers are
// made for the participants present when the view is made; a participant
// that reports gone loses its marker. Main thread only.

#include <memory>
#include <vector>

#include "battle/context/BattleParticipant.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseView.h"
#include "ui/framework/SegmentBar.h"

namespace kestrel::ui {

class StatusBadge;

/// What one marker's update needs to know of the frame.
struct MarkerFrame {
  int32_t focusId = 255;
  int32_t localSide = 0;
  engine::Vector3 cameraPosition;
  int32_t contextValue = 0;
  bool mapOpen = false;     ///< view 12 or 19
  bool view16Open = false;
  bool view25Open = false;
  bool isOwn = false;
};

class CharacterMarker {
 public:
  // Paths below the marker's clone.
  static constexpr const char* kBodyPath = "Body";
  static constexpr const char* kBadgeAPath = "BadgeA";
  static constexpr const char* kBadgeBPath = "BadgeB";
  static constexpr const char* kBadgeIconPath = "Icon";
  static constexpr const char* kStatusPath = "Status";
  static constexpr const char* kBarGroupPath = "Bars";
  static constexpr const char* kFillGroupPath = "Extra";
  static constexpr const char* kFriendBarAPath = "FriendBarA";
  static constexpr const char* kFriendBarBPath = "FriendBarB";
  static constexpr const char* kFillPath = "Fill";
  static constexpr const char* kEdgePath = "Edge";
  static constexpr const char* kPartJPath = "PartJ";
  static constexpr const char* kEdgeIconPath = "Icon";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kArrowPath = "Arrow";
  static constexpr const char* kPartYPath = "PartY";
  static constexpr const char* kProgressPath = "Progress";
  static constexpr engine::Color kWhite{1, 1, 1, 1};
  static constexpr engine::Color kRed{1, 0, 0, 1};

  CharacterMarker(battle::IBattleParticipant* participant, engine::Ref<engine::GameObject> object);
  void Init(int32_t localSide);
  void Update(const MarkerFrame& frame);
  bool IsGone() const { return !participant_ || participant_->IsGone(); }
  void Destroy();

  /// The point on the edge rect (half extents X, Y) on the line from its centre to (x, y).
  engine::Vector2 ClampToEdge(float x, float y) const;
  /// The screen point kept inside the screen by the marker's size, along the line to the screen's centre.
  engine::Vector3 ClampToScreen(engine::Vector3 s) const;
  void SetEdgeExtents(float x, float y) {
    halfX_ = x;
    halfY_ = y;
  }
  static float DistanceScale(float d);

  int kind() const { return kind_; }
  const engine::Ref<engine::GameObject>& object() const { return object_; }
  const engine::Ref<engine::RectTransform>& root() const { return root_; }
  const engine::Ref<engine::Transform>& body() const { return body_; }
  const engine::Ref<engine::Transform>& edge() const { return edge_; }
  const engine::Ref<engine::Transform>& arrow() const { return arrow_; }
  SegmentBar* bar() const { return bar_.get(); }
  battle::IBattleParticipant* participant() const { return participant_; }

 private:
  void UpdateBars();
  void UpdateProgress();
  void PlaceOnScreen(bool hideOwn, const engine::Vector3& camera);
  void PlaceScreenClamped(bool hideOwn, const engine::Vector3& camera);
  /// `withBody` is the edge-or-body placement; without it the edge-tracked one.
  void PlaceOnEdge(const engine::Vector3& camera, bool withBody);
  void PointArrow(engine::Vector2 p);
  /// Logs where the edge placement put the marker, when that changed.
  void NoteEdgePlacement(bool onEdge);
  void SetLabelColour(engine::Color c);
  void SetBarColour(engine::Color c);
  void ApplyScale(const engine::Vector3& camera);
  bool IsLocalCharacter() const;
  /// Body shown, edge hidden; false (and the root hidden) for the local character when `hideOwn`.
  bool ShowBodyUnlessOwn(bool hideOwn);
  void ShowRoot(bool on);

  battle::IBattleParticipant* participant_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::RectTransform> root_;
  std::unique_ptr<SegmentBar> bar_;
  float halfX_ = 0, halfY_ = 0;
  // The edge placement's last place: -1 none yet, 0 at the character, 1 at the screen's edge.
  int edgePlacement_ = -1;
  engine::Ref<engine::Transform> body_;
  engine::Ref<engine::Transform> badges_[2];
  engine::Ref<engine::Image> badgeIcons_[2];
  engine::Ref<StatusBadge> status_;
  engine::Ref<engine::Transform> barGroup_;
  engine::Ref<engine::Image> barImage_;
  engine::Ref<engine::Transform> fillGroup_;
  engine::Ref<engine::Image> fillImage_;
  engine::Ref<engine::Transform> friendBarA_, friendBarB_;
  engine::Ref<engine::Image> friendFillA_, friendFillB_;
  engine::Ref<engine::Transform> edge_, partJ_, arrow_, partY_;
  engine::Ref<engine::Image> edgeIcon_;
  engine::Ref<engine::Text> nameLabel_;
  engine::Ref<engine::Image> progressFill_;
  int kind_ = 0;
};

class CharacterMarkerView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "CharacterMarkerView";
  static constexpr const char* kTemplatePath = "Markers/Template";
  /// The views whose being open changes what the markers show.
  static constexpr int kMapView = 12, kOverviewView = 19, kSpectateView = 16, kTacticalView = 25;

  CharacterMarkerView();
  void OnBindControls() override;
  void OnInit() override;
  void OnUpdate() override;

  void BuildMarkers();
  void UpdateMarkers();
  void AddMarker(std::shared_ptr<CharacterMarker> marker);
  void RemoveMarker(const std::shared_ptr<CharacterMarker>& marker);
  void SyncList();

  const std::vector<std::shared_ptr<CharacterMarker>>& markers() const { return markers_; }
  int localSide() const { return localSide_; }

 private:
  std::vector<std::shared_ptr<CharacterMarker>> markers_;
  std::vector<std::shared_ptr<CharacterMarker>> iteration_;
  bool dirty_ = false;
  engine::Ref<engine::GameObject> template_;
  int localSide_ = 0;
};

}  // namespace kestrel::ui
