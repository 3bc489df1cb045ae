/*
 * Keeps markers over things in the battle: a tick re-reads the tracked object and then places the
 * marker, parks it, or answers false so that its owner removes it. The two placed-object markers
 * share one tick for the pause, gone and team tests and leave the positioning to Place(). Tracked
 * battle objects are raw pointers that are not deleted here, while marker objects are destroyed in
 * Release(). Where a marker has a Setup() or an Init() with a body, that has to run before the
 * first tick, because it activates the marker and fills what the tick uses.
 */
#include "ui/battle/BattleWorldMarkers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/buffs/BuffSet.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/physics_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "engine/ui/Canvas.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/BattleSettings.h"
#include "ui/HudMath.h"
#include "ui/UIHelper.h"
#include "ui/battle/HudMarkers.h"
#include "ui/framework/UIColors.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {

engine::Ref<engine::RectTransform> RectOf(const engine::Ref<engine::GameObject>& object) {
  return object ? engine::RectTransform::Of(object) : nullptr;
}

// Clears the caller's reference as well, so a second Release() finds nothing to destroy.
void DestroyObject(engine::Ref<engine::GameObject>& object) {
  if (object) engine::Object::Destroy(object.get());
  object = nullptr;
}

// The rectangle is empty when the marker has no rect or no parent, so a marker has to be parented
// before it is constructed to get usable bounds.
engine::Rect ParentInset(const engine::Ref<engine::RectTransform>& rect, float margin) {
  const engine::Ref<engine::Transform> parent = rect ? rect->transform()->parent() : nullptr;
  return parent ? UIHelper::GetInsetRect(engine::RectTransform::Of(parent->gameObject()), margin) : engine::Rect{};
}

}  // namespace

// Only the position changes, so the object stays active and the next successful placement brings
// it back by overwriting that position.
void BattleMarkerBase::Park(const engine::Ref<engine::RectTransform>& rect) {
  if (rect) rect->transform()->SetPosition(UIColors::HiddenPosition);
}

// Without a battle context the battle counts as not paused.
bool BattleMarkerBase::IsBattlePaused() {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  return context && context->GetStateValue() != 0;
}

// ---- a teammate's death

TeammateDeathMarker::TeammateDeathMarker(engine::Ref<engine::GameObject> object, battle::IBattleParticipant* teammate)
    : object_(std::move(object)), rect_(RectOf(object_)), teammate_(teammate) {}

void TeammateDeathMarker::Init() {
  lifetime_ = settings::BattleSettings::GetInstance().InterfaceSettings.TeammateDeathMarker.Lifetime;
  if (object_) object_->SetActive(true);
}

bool TeammateDeathMarker::Tick(float dt) {
  // The test runs before the time is added. With a lifetime of 3 s and ticks of 1 s, the tick that
  // starts at 3 s still shows the marker and the one that starts at 4 s ends it.
  if (elapsed_ > lifetime_) return false;
  const engine::Ref<engine::Camera> camera = HudMarkers::BattleCamera();
  // Without its participant the marker has no place; it waits out its lifetime parked.
  if (teammate_ && camera && HudMath::IsInView(camera, teammate_->GetPosition()) &&
      !BattleMarkerBase::IsBattlePaused()) {
    const engine::Vector3 p = teammate_->GetPosition();
    const float s = HudMath::DistanceScale(engine::Vector3::Distance(camera->transform()->position(), p));
    rect_->transform()->SetLocalScale({s, s, s});
    rect_->transform()->SetPosition(HudMath::WorldToScreen(camera, p));
  } else {
    BattleMarkerBase::Park(rect_);
  }
  // Time is added on the parked path too, so a pause or a look away does not prolong the marker.
  elapsed_ += dt;
  return true;
}

void TeammateDeathMarker::Release() { DestroyObject(object_); }

// ---- placed objects

PlacedObjectMarker::PlacedObjectMarker(battle::ITeamPlacedObject* object, engine::Ref<engine::GameObject> marker)
    : object_(object), markerObject_(std::move(marker)), rect_(RectOf(markerObject_)) {
  // The parent is measured once, here; a later change of its size does not reach the bounds.
  bounds_ = ParentInset(rect_, kBoundsInset);
  arrow_ = BindChild(rect_->transform(), kArrowPath);
}

bool PlacedObjectMarker::Tick(float) {
  // The pause test comes first, so a marker whose object goes away during a pause is only parked,
  // and is removed on the first tick after the pause.
  if (BattleMarkerBase::IsBattlePaused()) {
    BattleMarkerBase::Park(rect_);
    return true;
  }
  if (!object_ || object_->IsGone()) return false;
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // The object names its owner by player number; the owner's team is what must be the local one.
  if (!info || battle::BattleSession::GetTeamId(object_->GetTeamId()) != info->GetTeamId() || !object_->IsActive()) {
    BattleMarkerBase::Park(rect_);
    return true;
  }
  Place();
  // Counts calls to Place(), including those in which it parks the marker.
  ++PlacedTicks();
  return true;
}

PlacedObjectIconMarker::PlacedObjectIconMarker(battle::ITeamPlacedObject* object, engine::Ref<engine::GameObject> marker)
    : PlacedObjectMarker(object, std::move(marker)) {
  // An icon child or image that the prefab already has is reused, and whichever is missing is
  // created, so Setup() and Place() can rely on icon_.
  engine::Ref<engine::Transform> child = rect_->transform()->Find(kIconPath);
  if (!child) {
    auto made = engine::GameObject::Create(kIconPath);
    made->transform()->SetParent(rect_->transform(), false);
    child = made->transform();
  }
  icon_ = child->gameObject()->GetComponent<engine::Image>();
  if (!icon_) icon_ = child->gameObject()->AddComponent<engine::Image>();
}

void PlacedObjectIconMarker::Setup() {
  // A row that names no icon keeps the marker's own image.
  const config::PhysicsObjectRow* row = object_ ? object_->GetConfigRow() : nullptr;
  if (row && !row->GetAssetPathB().empty()) {
    icon_->SetSprite(session::AssetProvider::GetInstance().Load<engine::Sprite>(kSpritePrefix + row->GetAssetPathB()));
  }
  UIHelper::SetShownByScale(arrow_, false);
  markerObject_->SetActive(true);
}

void PlacedObjectIconMarker::Place() {
  const engine::Ref<engine::Camera> camera = HudMarkers::BattleCamera();
  const config::PhysicsObjectRow* row = object_->GetConfigRow();
  // Without a camera or a row the marker keeps its last position; it is not parked.
  if (!camera || !row) return;
  const engine::Vector3 p = object_->GetIconPosition();
  // Rows with column 21 above 0 skip the view test, and the placement helper gets the bounds and
  // the arrow for them. Other rows are parked as soon as the object leaves the view.
  const bool keepOnScreen = row->GetColumn21() > 0;
  if (!keepOnScreen && !HudMath::IsInView(camera, p)) {
    BattleMarkerBase::Park(rect_);
    return;
  }
  // At 15 units the scale is 1 - 0.02 * 10 = 0.8.
  const float s = Scale(engine::Vector3::Distance(camera->transform()->position(), p));
  if (keepOnScreen) {
    UIHelper::PlaceWorldMarker(camera, p, rect_->transform(), {bounds_.x, bounds_.y}, arrow_, nullptr, nullptr);
  } else {
    rect_->transform()->SetLocalPosition(HudMath::WorldToCanvas(camera, p));
  }
  // The placement's own distance scale is replaced by the icon's steeper one.
  rect_->transform()->SetLocalScale({s, s, s});
}

void PlacedObjectIconMarker::Release() { DestroyObject(markerObject_); }

PlacedObjectModelMarker::PlacedObjectModelMarker(battle::ITeamPlacedObject* object,
                                                 engine::Ref<engine::GameObject> marker)
    : PlacedObjectMarker(object, std::move(marker)) {}

void PlacedObjectModelMarker::Setup() {
  if (const config::PhysicsObjectRow* row = object_ ? object_->GetConfigRow() : nullptr) {
    // The prefab is loaded through assets_ so that Release() can give it back. Without a row or a
    // prefab, model_ and fade_ stay null and the marker is still activated and placed.
    if (engine::Ref<engine::GameObject> prefab = assets_.Load<engine::GameObject>(kModelPrefix + row->GetAssetPathC())) {
      model_ = engine::Object::Instantiate(prefab, rect_->transform(), true);
      model_->transform()->SetLocalPosition({});
      fade_ = model_->GetComponentInChildren<engine::CanvasGroup>(true);
    }
  }
  markerObject_->SetActive(true);
}

void PlacedObjectModelMarker::Place() {
  battle::BuffSet* buffs = object_->GetBuffSet();
  // One buff decides both visibility and opacity: without a buff of this tag the marker is parked,
  // and with one its value becomes the alpha, so 0.4 gives 0.4 and 1.7 is clamped to 1.
  battle::Buff* buff = buffs ? buffs->TryGetFirstTagged(kFadeTag) : nullptr;
  if (!buff) {
    BattleMarkerBase::Park(rect_);
    return;
  }
  UIHelper::PlaceWorldMarker(HudMarkers::BattleCamera(), object_->GetModelPosition(), rect_->transform(),
                             {bounds_.x, bounds_.y}, arrow_, nullptr, nullptr);
  if (fade_) fade_->SetAlpha(std::clamp(buff->GetCurrentValue(), 0.0f, 1.0f));
}

void PlacedObjectModelMarker::Release() {
  // The model is destroyed immediately and before ReleaseAll(), so no instance of the prefab is
  // left when its assets are released.
  if (model_) engine::Object::DestroyImmediate(model_.get());
  model_ = nullptr;
  fade_ = nullptr;
  DestroyObject(markerObject_);
  assets_.ReleaseAll();
}

// ---- objects of the own team with a count

TeamObjectMarker::TeamObjectMarker(battle::ITeamCountedObject* object, engine::Ref<engine::GameObject> marker,
                                   engine::Ref<engine::Camera> camera)
    : markerObject_(std::move(marker)), rect_(RectOf(markerObject_)), tracked_(object), lastAngle_(FLT_MAX),
      camera_(std::move(camera)) {}

// Tick() uses the label and the arrow without testing them, so this overload has to run first.
void TeamObjectMarker::Init(float margin) {
  markerObject_->SetActive(true);
  UIHelper::SetShownByScale(rect_->transform(), true);
  countLabel_ = BindChild<engine::Text>(rect_->transform(), kCountPath);
  count_ = tracked_->GetCount();
  countLabel_->SetText(std::to_string(count_));
  arrowObject_ = BindChild(rect_->transform(), kArrowPath)->gameObject();
  arrow_ = engine::RectTransform::Of(arrowObject_);
  arrowObject_->SetActive(true);
  UIHelper::SetShownByScale(arrow_->transform(), true);
  thirdChild_ = BindChild(rect_->transform(), kThirdPath)->gameObject();
  // The bounds come from the arrow's grandparent, which is the marker's own parent when the arrow
  // is its direct child. Half the margin is the inset, so a margin of 100 gives 50.
  engine::Ref<engine::Transform> grand = arrow_->transform()->parent();
  grand = grand ? grand->parent() : grand;
  insetRect_ = grand ? UIHelper::GetInsetRect(engine::RectTransform::Of(grand->gameObject()), margin * 0.5f)
                     : engine::Rect{};
}

bool TeamObjectMarker::Tick(float) {
  // A count of 0 ends the marker. The pointer is not tested, so the tracked object has to outlive
  // the ticking.
  if (tracked_->GetCount() == 0) return false;
  UIHelper::SetShownByScale(rect_->transform(), true);
  bool behind = false;
  UIHelper::PlaceWorldMarker(camera_, tracked_->GetPosition(), rect_->transform(), {insetRect_.x, insetRect_.y},
                             arrow_->transform(), &behind, nullptr);
  const engine::Vector3 p = rect_->transform()->localPosition();
  // Converts radians to degrees and measures from straight up: a marker above the centre has an
  // atan2 of 90 degrees and gives 0, one to the right gives -90.
  const float angle = std::atan2(p.y, p.x) * 57.29578f - 90;
  // While `behind` is set the previous angle is kept. The starting value FLT_MAX makes the first
  // angle count as a change.
  if (!behind && std::fabs(angle - lastAngle_) > 0.001f) lastAngle_ = angle;
  RefreshCount();
  return true;
}

void TeamObjectMarker::RefreshCount() {
  const int count = tracked_->GetCount();
  // The label's text is rebuilt only when the count differs from the one shown.
  if (count == count_) return;
  count_ = count;
  countLabel_->SetText(std::to_string(count_));
}

void TeamObjectMarker::Release() { DestroyObject(markerObject_); }

ecs::PackedId TeamObjectMarker::GetTrackedId() const { return tracked_->GetId(); }

// ---- scene and networked objects

SceneObjectMarker::SceneObjectMarker(engine::Ref<engine::GameObject> marker, battle::IMarkedSceneObject* object)
    : marker_(std::move(marker)), object_(object) {}

bool SceneObjectMarker::Tick(float) {
  // The mark is read on each tick, so clearing it on the object is enough to have the marker
  // removed.
  if (!object_ || !object_->IsMarked()) return false;
  HudMarkers::Place(HudMarkers::BattleCamera(), marker_->transform(), object_->GetMarkerPosition());
  return true;
}

void SceneObjectMarker::Release() { DestroyObject(marker_); }

NetObjectMarker::NetObjectMarker(engine::Ref<engine::GameObject> marker, ecs::PackedId id)
    : marker_(std::move(marker), id), id_(id) {}

// The wrapped marker decides how long this one lives: its Update() result is passed on as the
// tick's answer.
bool NetObjectMarker::Tick(float) { return marker_.Update(); }

void NetObjectMarker::Release() { marker_.Destroy(); }

}  // namespace kestrel::ui
