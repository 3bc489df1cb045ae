/*
 * Makes one marker for each battle participant from a template object and decides every frame
 * whether it is hidden, stands at its character or is held at the screen's edge. The view gathers
 * the shared facts, such as the open views, the camera position and the focused character, into a
 * MarkerFrame and passes it to each marker's Update(), which picks one of three placement methods.
 * Init() has to come before Update(), since it sets the marker's kind, its parts and the edge
 * limits. The update loop walks a copy of the marker list, so markers can be removed during the
 * walk.
 */
#include "ui/battle/CharacterMarkerView.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Screen.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/BattleSettings.h"
#include "ui/HudMath.h"
#include "ui/UIHelper.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleWidgets.h"
#include "ui/battle/HudMarkers.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {
// Stands for "no character". It also goes into focusId and is compared there like a real id, so no
// participant may use it.
constexpr int32_t kNone = 255;

void Show(const engine::Ref<engine::Transform>& t, bool on) {
  if (t) UIHelper::SetShownByScale(t, on);
}

template <class T>
engine::Ref<T> Part(const engine::Ref<engine::Transform>& root, const char* path) {
  // A missing object or component gives null, and the users of these parts test for it, so a
  // prefab may leave parts out.
  engine::Ref<engine::Transform> t = root ? root->Find(path) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

void SetFill(const engine::Ref<engine::Image>& image, float value, float maximum) {
  // A maximum of 0 gives an empty bar instead of a division by zero; 150 of 100 is clamped to a
  // full one.
  if (image) image->SetFillAmount(maximum > 0 ? std::clamp(value / maximum, 0.0f, 1.0f) : 0.0f);
}

// Participants carry packed ids while the frame and the session carry plain numbers, so the two
// are compared through this key.
uint64_t CharacterKey(int32_t id) { return PackedIdUtil::ComposeKindOwner(10, static_cast<uint32_t>(id)); }
}  // namespace

CharacterMarker::CharacterMarker(battle::IBattleParticipant* participant, engine::Ref<engine::GameObject> object)
    : participant_(participant), object_(std::move(object)), root_(object_ ? engine::RectTransform::Of(object_) : nullptr) {}

// At 15 units the scale is 0.9. At 25 the slope reaches 0.8, so the last range joins it without a
// jump.
float CharacterMarker::DistanceScale(float d) {
  if (d <= 5) return 1.0f;
  if (d <= 25) return 1.0f - (d - 5) * 0.01f;
  return 0.8f;
}

// Binds the parts and fixes the kind: 1 for the local side, 2 for the other. Update() compares the
// sides again each frame, but the bars and the badge keep following the kind chosen here.
void CharacterMarker::Init(int32_t localSide) {
  object_->SetActive(true);
  const engine::Ref<engine::Transform> t = object_->transform();
  body_ = t->Find(kBodyPath);
  const char* badgePaths[2] = {kBadgeAPath, kBadgeBPath};
  for (int i = 0; i < 2; ++i) {
    badges_[i] = body_ ? body_->Find(badgePaths[i]) : nullptr;
    badgeIcons_[i] = Part<engine::Image>(badges_[i], kBadgeIconPath);
    if (badgeIcons_[i]) badgeIcons_[i]->SetColor(i == 0 ? kWhite : kRed);
  }
  status_ = Part<StatusBadge>(body_, kStatusPath);
  barGroup_ = body_ ? body_->Find(kBarGroupPath) : nullptr;
  barImage_ = barGroup_ ? barGroup_->gameObject()->GetComponent<engine::Image>() : nullptr;
  fillGroup_ = body_ ? body_->Find(kFillGroupPath) : nullptr;
  fillImage_ = Part<engine::Image>(fillGroup_, kFillPath);
  friendBarA_ = body_ ? body_->Find(kFriendBarAPath) : nullptr;
  friendFillA_ = Part<engine::Image>(friendBarA_, kFillPath);
  friendBarB_ = body_ ? body_->Find(kFriendBarBPath) : nullptr;
  friendFillB_ = Part<engine::Image>(friendBarB_, kFillPath);

  int shownBadge = 0;
  if (participant_->GetSide() == localSide) {
    kind_ = 1;
    Show(barGroup_, false);
    Show(fillGroup_, false);
    Show(friendBarA_, true);
    Show(friendBarB_, true);
  } else {
    kind_ = 2;
    if (barGroup_) {
      bar_ = std::make_unique<SegmentBar>(barGroup_->gameObject());
      bar_->Init(6, false, false);
    }
    Show(barGroup_, true);
    Show(fillGroup_, participant_->GetValues().second != 0);
    Show(friendBarA_, false);
    Show(friendBarB_, false);
    shownBadge = 1;
  }
  // Badge 0 belongs to the local side and badge 1 to the other, so 1 - shownBadge is the one to
  // hide.
  Show(badges_[shownBadge], true);
  if (badgeIcons_[shownBadge]) UIHelper::SetConfigIcon(badgeIcons_[shownBadge], participant_->GetCharacterId());
  Show(badges_[1 - shownBadge], false);

  edge_ = t->Find(kEdgePath);
  partJ_ = edge_ ? edge_->Find(kPartJPath) : nullptr;
  edgeIcon_ = Part<engine::Image>(edge_, kEdgeIconPath);
  if (edgeIcon_) UIHelper::SetConfigIcon(edgeIcon_, participant_->GetCharacterId());
  nameLabel_ = Part<engine::Text>(edge_, kNamePath);
  if (nameLabel_) nameLabel_->SetText(participant_->GetDisplayName());
  arrow_ = edge_ ? edge_->Find(kArrowPath) : nullptr;
  partY_ = edge_ ? edge_->Find(kPartYPath) : nullptr;
  progressFill_ = Part<engine::Image>(partY_, kProgressPath);

  engine::Ref<engine::RectTransform> parent = t->parent() ? engine::RectTransform::Of(t->parent()->gameObject()) : nullptr;
  const engine::Vector2 size = parent ? parent->sizeDelta() : engine::Vector2{};
  const float m = settings::BattleSettings::GetInstance().InterfaceSettings.MarkerEdgeMargin;
  // Limits are half extents around the parent's centre: a width of 1920 and a margin of 120 give
  // 900. They are taken once, so a later resize of the parent does not reach them.
  halfX_ = (size.x - m) / 2;
  halfY_ = (size.y - m) / 2;
}

void CharacterMarker::ShowRoot(bool on) {
  if (root_) UIHelper::SetShownByScale(root_->transform(), on);
}

// Without session info no marker counts as the local player's.
bool CharacterMarker::IsLocalCharacter() const {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info && participant_->GetPackedId().value == CharacterKey(info->GetLocalPlayerIndex());
}

void CharacterMarker::Update(const MarkerFrame& f) {
  const int32_t side = participant_->GetSide();
  const bool state3 = participant_->GetStateCode() == 3;
  const bool attention = participant_->NeedsAttention();
  // The bars are refreshed before the visibility tests, so hidden markers stay up to date too.
  UpdateBars();
  const bool enemy = side != f.localSide;
  // State code 3 passes for either side. Otherwise an enemy needs isOwn, and a teammate needs the
  // map or view 25 open, or view 16 together with context value 2.
  const bool visible = state3 || (enemy && f.isOwn) ||
                       (!enemy && (f.mapOpen || f.view25Open || (f.contextValue == 2 && f.view16Open)));
  if (!visible) {
    ShowRoot(false);
    return;
  }
  // With the map open the focused character has no marker, not even in state 3.
  if (participant_->GetPackedId().value == CharacterKey(f.focusId) && f.mapOpen) {
    ShowRoot(false);
    return;
  }
  if (!enemy && attention) {
    Show(body_, false);
    // The edge part is switched on here for both outcomes of the placement: with withBody false,
    // PlaceOnEdge() leaves body and edge part alone and only switches the arrow.
    Show(edge_, true);
    Show(partJ_, false);
    Show(partY_, true);
    UpdateProgress();
    PlaceOnEdge(f.cameraPosition, false);
    return;
  }
  if (!enemy) {
    if (status_) status_->Show(participant_->GetBadgeConditionA() || participant_->GetBadgeConditionB());
    Show(body_, true);
    Show(edge_, false);
    SetLabelColour(kWhite);
    // The open map is passed as hideOwn, so it also hides the local player's own marker.
    PlaceOnScreen(f.mapOpen, f.cameraPosition);
    return;
  }
  if (status_) status_->Show(false);
  if (state3 && (f.mapOpen || f.view16Open)) {
    SetBarColour(kRed);
    SetLabelColour(kRed);
    PlaceOnEdge(f.cameraPosition, true);
  } else if (f.isOwn && f.mapOpen) {
    Show(body_, true);
    Show(edge_, false);
    PlaceScreenClamped(true, f.cameraPosition);
    // Has to follow the placement, which sets the bar to white.
    SetBarColour(kRed);
  } else {
    // Reached only with the map closed: when it is open, one of the two branches above takes every
    // enemy that passed the visibility test.
    ShowRoot(false);
  }
}

void CharacterMarker::ApplyScale(const engine::Vector3& camera) {
  const engine::Vector3 d = participant_->GetPosition() - camera;
  const float s = DistanceScale(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
  object_->transform()->SetLocalScale({s, s, s});
}

// False tells the caller to place nothing, because the root is already hidden.
bool CharacterMarker::ShowBodyUnlessOwn(bool hideOwn) {
  Show(body_, true);
  Show(edge_, false);
  if (!hideOwn || !IsLocalCharacter()) return true;
  ShowRoot(false);
  return false;
}

void CharacterMarker::PlaceOnScreen(bool hideOwn, const engine::Vector3& camera) {
  if (!ShowBodyUnlessOwn(hideOwn)) return;
  const engine::Ref<engine::Camera> cam = HudMarkers::BattleCamera();
  const engine::Vector3 p = participant_->GetPosition();
  // A character out of view is hidden here; only the other two placement methods move a marker to
  // the border.
  if (!cam || !HudMath::IsInView(cam, p)) {
    ShowRoot(false);
    return;
  }
  // The root is shown through its scale, so the distance scale has to be applied after it or it
  // would be overwritten.
  ShowRoot(true);
  ApplyScale(camera);
  const engine::Vector3 s = HudMath::WorldToScreen(cam, p);
  // The z of the screen point is a depth, not a position on the canvas, so it is replaced by 0.
  object_->transform()->SetPosition({s.x, s.y, 0});
  SetBarColour(kWhite);
}

void CharacterMarker::PlaceScreenClamped(bool hideOwn, const engine::Vector3& camera) {
  if (!ShowBodyUnlessOwn(hideOwn)) return;
  const engine::Ref<engine::Camera> cam = HudMarkers::BattleCamera();
  // Without a camera, z is set to -1 so that the marker is hidden in the same way as for a
  // character behind the camera.
  const engine::Vector3 s = cam ? HudMath::WorldToScreen(cam, participant_->GetPosition()) : engine::Vector3{0, 0, -1};
  if (s.z < 0) {
    ShowRoot(false);
    return;
  }
  ShowRoot(true);
  ApplyScale(camera);
  const engine::Vector3 c = ClampToScreen(s);
  object_->transform()->SetPosition({c.x, c.y, 0});
  SetBarColour(kWhite);
}

void CharacterMarker::PlaceOnEdge(const engine::Vector3& camera, bool withBody) {
  const engine::Ref<engine::Camera> cam = HudMarkers::BattleCamera();
  if (!cam) {
    ShowRoot(false);
    return;
  }
  const engine::Vector3 p = participant_->GetPosition();
  engine::Vector3 s = HudMath::WorldToScreen(cam, p);
  const bool behind = s.z < 0;
  if (behind) {
    // Mirrored in front of the camera, so the arrow points the right way round.
    const engine::Vector3 forward = cam->transform()->forward();
    const engine::Vector3 toCamera = camera - p;
    const float along = toCamera.x * forward.x + toCamera.y * forward.y + toCamera.z * forward.z;
    // With the camera at the origin looking along +z and the character at (2, 0, -5), `along` is 5
    // and the point becomes (2, 0, 5): the same sideways offset, now in front.
    s = HudMath::WorldToScreen(cam, p + forward * (2 * along));
  }
  const engine::Vector3 point{s.x, s.y, 0};
  const engine::Ref<engine::Transform> parent = object_->transform()->parent();
  // The limits are in the parent's local units, so the screen point is brought into that space
  // before the comparison.
  const engine::Vector3 l = parent ? parent->InverseTransformPoint(point) : point;
  const bool outside = l.x < -halfX_ || l.x > halfX_ || l.y < -halfY_ || l.y > halfY_;
  // A character behind the camera goes to the edge even when its mirrored point falls inside the
  // limits.
  if (behind || outside) {
    ShowRoot(true);
    if (withBody) {
      Show(body_, false);
      Show(edge_, true);
      Show(partJ_, true);
      Show(partY_, false);
      if (nameLabel_) Show(nameLabel_->transform(), false);
    }
    const engine::Vector2 c = ClampToEdge(l.x, l.y);
    object_->transform()->SetLocalPosition({c.x, c.y, 0});
    Show(arrow_, true);
    // On the edge the size is fixed; the distance scale applies only to markers that stand at
    // their character.
    object_->transform()->SetLocalScale({1, 1, 1});
    PointArrow(c);
    NoteEdgePlacement(true);
    return;
  }
  NoteEdgePlacement(false);
  if (withBody) {
    Show(body_, true);
    Show(edge_, false);
  } else {
    Show(arrow_, false);
  }
  ShowRoot(true);
  ApplyScale(camera);
  object_->transform()->SetPosition(point);
}

void CharacterMarker::NoteEdgePlacement(bool onEdge) {
  // Called on every edge placement, so only a change between edge and screen is logged.
  if (edgePlacement_ == static_cast<int>(onEdge)) return;
  edgePlacement_ = onEdge;
  Log::Info("character markers: " + participant_->GetDisplayName() + "'s marker " +
            (onEdge ? "points to it from the screen's edge" : "stands at it on the screen"));
}

// Moves the point along its line from the centre onto the border, comparing its slope with the
// corner's. With X 900 and Y 450 the limit is 0.5: (1000, 200) has slope 0.2 and lands on (900,
// 180), (300, 600) has slope 2 and lands on (225, 450). Points inside are pushed outwards as well,
// which the ones behind the camera need.
engine::Vector2 CharacterMarker::ClampToEdge(float x, float y) const {
  const float X = halfX_, Y = halfY_;
  // Limits that are not positive, as when the marker has no parent to measure, give the centre and
  // avoid a division by zero.
  if (X <= 0 || Y <= 0) return {0, 0};
  const float limit = Y / X;
  // Straight above or below the centre (and the centre itself, which is treated as straight below).
  if (x == 0) return {0, y > 0 ? Y : -Y};
  const float k = y / x;
  if (x >= 0) {
    if (k > limit) return {Y / k, Y};
    if (k > -limit) return {X, k * X};
    return {-Y / k, -Y};
  }
  // Left of the centre the slope's sign is reversed: (-300, 600) has slope -2, leaves through the
  // top and lands on (-225, 450).
  if (k <= -limit) return {Y / k, Y};
  if (k <= limit) return {-X, -k * X};
  return {-Y / k, -Y};
}

// Keeps the whole marker on the screen by half its size. The size includes the current scale, so
// ShowRoot() and ApplyScale() have to run before this.
engine::Vector3 CharacterMarker::ClampToScreen(engine::Vector3 s) const {
  const engine::Vector3 lossy = object_->transform()->lossyScale();
  const engine::Vector2 size = root_ ? root_->sizeDelta() : engine::Vector2{};
  const float w = lossy.x * size.x, h = lossy.y * size.y;
  const float width = static_cast<float>(engine::Screen::width()), height = static_cast<float>(engine::Screen::height());
  const float cx = width / 2, cy = height / 2;
  float a = s.x, b = s.y;
  // Slope of the line through the screen's centre, along which the point is moved. On a 1920 by
  // 1080 screen with a marker 100 wide, (2780, 722) has slope 0.1 and becomes (1870, 631).
  // Straight above or below the centre, 0 stands in for the slope.
  const float k = a != cx ? (b - cy) / (a - cx) : 0.0f;
  if (a < w / 2) {
    a = w / 2;
    b = cy + k * (a - cx);
  } else if (a > width - w / 2) {
    a = width - w / 2;
    b = cy + k * (a - cx);
  }
  // Runs after the horizontal clamp and moves the point along the same line towards the centre, so
  // the horizontal limit still holds. With slope 0 the x is kept, which avoids dividing by it.
  if (b < h / 2) {
    b = h / 2;
    if (k != 0) a = cx + (b - cy) / k;
  } else if (b > height - h / 2) {
    b = height - h / 2;
    if (k != 0) a = cx + (b - cy) / k;
  }
  return {a, b, s.z};
}

void CharacterMarker::PointArrow(engine::Vector2 p) {
  // A point straight above the centre gives 0 degrees and one to the right gives -90, so the
  // arrow's picture has to point up.
  if (arrow_) arrow_->SetLocalEulerAngles({0, 0, std::atan2(p.y, p.x) * 57.29578f - 90});
}

void CharacterMarker::UpdateBars() {
  const auto [a, b] = participant_->GetValues();
  const float maximum = static_cast<float>(participant_->GetValueMaximum());
  if (kind_ == 1) {
    SetFill(friendFillA_, static_cast<float>(a), maximum);
    SetFill(friendFillB_, static_cast<float>(b), maximum);
    Show(friendBarA_, true);
    Show(friendBarB_, b != 0);
  } else if (kind_ == 2) {
    Show(barGroup_, true);
    Show(fillGroup_, b != 0);
    // Negative values are raised to 0 before the cast, since they would turn into huge unsigned
    // numbers.
    if (bar_)
      bar_->SetValue(static_cast<uint32_t>(std::max(a, 0)), static_cast<uint32_t>(std::max(participant_->GetValueMaximum(), 0)), true);
    if (b != 0) SetFill(fillImage_, static_cast<float>(b), maximum);
  }
}

void CharacterMarker::UpdateProgress() {
  if (progressFill_) {
    const float total = participant_->GetProgressTotal();
    // A total of 0 leaves the progress empty rather than dividing by it.
    progressFill_->SetFillAmount(total != 0 ? std::clamp(participant_->GetProgressAmount() / total, 0.0f, 1.0f) : 0.0f);
  }
}

void CharacterMarker::SetLabelColour(engine::Color c) {
  if (edgeIcon_) edgeIcon_->SetColor(c);
  if (nameLabel_) nameLabel_->SetColor(c);
}

void CharacterMarker::SetBarColour(engine::Color c) {
  if (kind_ == 2 && barImage_) barImage_->SetColor(c);
}

// Update() must not be called afterwards, because it uses the object without a test. A second
// Destroy() does nothing.
void CharacterMarker::Destroy() {
  if (object_) engine::Object::Destroy(object_.get());
  object_ = nullptr;
}

// ---- the view

CharacterMarkerView::CharacterMarkerView() { SetName(kPrefabName); }

void CharacterMarkerView::OnBindControls() {
  // BuildMarkers() clones this template and passes on the side read below, so the controls have to
  // be bound before OnInit().
  template_ = BindChild(gameObject()->transform(), kTemplatePath)->gameObject();
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  localSide_ = info ? info->GetSide() : 0;
}

void CharacterMarkerView::OnInit() { BuildMarkers(); }

void CharacterMarkerView::BuildMarkers() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context || !template_) return;
  const engine::Ref<engine::Transform> parent = template_->transform()->parent();
  // The participant list is read once; a participant added to it later gets a marker only through
  // AddMarker().
  for (battle::IBattleParticipant* participant : context->GetListenerList()) {
    if (!participant) continue;
    engine::Ref<engine::GameObject> clone = engine::Object::Instantiate(template_, parent, false);
    clone->SetName(participant->GetDisplayName());
    clone->transform()->SetLocalScale({1, 1, 1});
    auto marker = std::make_shared<CharacterMarker>(participant, clone);
    marker->Init(localSide_);
    AddMarker(std::move(marker));
  }
  Log::Info("character markers: " + std::to_string(markers_.size()) + " marker(s) from the battle's player list");
}

void CharacterMarkerView::AddMarker(std::shared_ptr<CharacterMarker> marker) {
  markers_.push_back(std::move(marker));
  dirty_ = true;
}

void CharacterMarkerView::RemoveMarker(const std::shared_ptr<CharacterMarker>& marker) {
  marker->Destroy();
  dirty_ = true;
  // The copy in iteration_ keeps the marker alive until the next SyncList(). Pass a reference held
  // outside markers_: std::remove shifts that vector's elements while it still compares them with
  // the argument.
  markers_.erase(std::remove(markers_.begin(), markers_.end(), marker), markers_.end());
}

void CharacterMarkerView::SyncList() {
  if (!dirty_) return;
  dirty_ = false;
  // The copy is made only after a change, so an ordinary frame does not copy the list.
  iteration_ = markers_;
}

void CharacterMarkerView::OnUpdate() {
  BaseView::OnUpdate();
  UpdateMarkers();
}

void CharacterMarkerView::UpdateMarkers() {
  SyncList();
  if (iteration_.empty()) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Without a context or its optional value the markers are left as the last update set them.
  if (!context || !context->GetOptionalInt()) return;
  MarkerFrame frame;
  frame.localSide = localSide_;
  frame.contextValue = *context->GetOptionalInt();
  int32_t ownId = kNone;
  const battle::ObserverState& observer = context->GetObserverState();
  auto* local = dynamic_cast<character::CharacterAgent*>(context->GetLocalAgent());
  // While observing, or while the local character is blocked, ownId stays kNone, so no marker is
  // the own one. The focus is then the observed target in mode 1 and nobody in other modes.
  if (observer.active || (local && local->IsBlocked())) {
    frame.focusId = observer.mode == 1 ? observer.targetId : kNone;
  } else if (local) {
    frame.focusId = local->GetCharacterId();
    const character::Character* c = local->GetCharacterRef();
    ownId = c && c->GetSpawnInfo() ? c->GetSpawnInfo()->GetCharacterId() : kNone;
  }
  if (const engine::Ref<engine::Camera> cam = HudMarkers::BattleCamera()) frame.cameraPosition = cam->transform()->position();
  ViewManager* manager = GetManager();
  // An id without a mapped type, or a view without a manager, counts as closed.
  auto open = [manager](int id) {
    const std::optional<std::type_index> type = ViewTypeMap::GetType(id);
    return manager && type && manager->IsViewVisible(*type);
  };
  frame.mapOpen = open(kMapView) || open(kOverviewView);
  frame.view16Open = open(kSpectateView);
  frame.view25Open = open(kTacticalView);
  for (const std::shared_ptr<CharacterMarker>& marker : iteration_) {
    if (marker->IsGone()) {
      RemoveMarker(marker);
      continue;
    }
    // One frame serves all markers; this is the only field that has to be set again for each of
    // them.
    frame.isOwn = ownId != kNone && marker->participant()->GetPackedId().value == CharacterKey(ownId);
    marker->Update(frame);
  }
}

}  // namespace kestrel::ui
