/*
 * Each frame a marker's Update first decides whether its object still exists, answering false when
 * it doesn't, and only then moves and recolours or relabels its scene object. The distance marker
 * asks its marked object directly, while the thrown-object marker delegates to its data part,
 * whose Tick has to run before the range flag, position and colour are read. Local character,
 * camera and context are looked up afresh through the active battle on most paths, so a missing
 * one leads to a fallback rather than a stale pointer.
 */
#include "ui/battle/DistanceMarkers.h"

#include <array>
#include <cmath>
#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "core/Log.h"
#include "core/NumericCast.h"
#include "engine/Camera.h"
#include "settings/BattleSettings.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"
#include "ui/battle/HudMarkers.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui {

namespace {

// Null without a battle, a local agent or its character; Refresh then counts the team as 0, and
// ComputeColour reports out of range.
battle::IBattleCharacter* LocalCharacter() {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* agent = context ? context->GetLocalAgent() : nullptr;
  return agent ? agent->GetCharacter() : nullptr;
}

// Prefers a camera sitting on the context's root object itself, and falls back to the shared HUD
// camera when any link of that chain is missing.
engine::Ref<engine::Camera> BattleCamera() {
  if (const battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    if (engine::Ref<engine::GameObject> root = context->GetRootObject()) {
      if (engine::Ref<engine::Camera> camera = root->GetComponent<engine::Camera>()) return camera;
    }
  }
  return HudMarkers::BattleCamera();
}

engine::Color ColorOf(const config::Rgba& c) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

// ---- distance marker

DistanceMarker::DistanceMarker(engine::Ref<engine::GameObject> root, const IDistanceMarked* marked)
    : root_(std::move(root)), marked_(marked) {
  if (!root_) return;
  rect_ = engine::RectTransform::Of(root_);
  const engine::Ref<engine::Transform> t = root_->transform();
  arrow_ = t->Find(kArrowPath);
  if (engine::Ref<engine::Transform> l = t->Find(kLabelPath)) label_ = l->gameObject()->GetComponent<engine::Text>();
  if (engine::Ref<engine::Transform> d = t->Find(kDistancePath)) distance_ = d->gameObject()->GetComponent<engine::Text>();
  const engine::Ref<engine::Transform> parent = t->parent();
  // The bounds are worked out once, here, from half the configured margin, so a later change of
  // the setting doesn't reach a marker that already exists.
  const float margin = settings::BattleSettings::GetInstance().InterfaceSettings.MarkerEdgeMargin / 2;
  bounds_ = UIHelper::GetInsetRect(parent ? engine::RectTransform::Of(parent->gameObject()) : nullptr, margin);
}

bool DistanceMarker::Update() {
  // Refresh reads marked_ without a null check, so this test has to come first.
  if (!marked_ || marked_->IsRemoved()) return false;
  Refresh();
  return true;
}

std::optional<int> DistanceMarker::LabelTextId(int localTeam, int sceneState) {
  // The team outranks the scene state: with no local character the team is 0, which gives 51912
  // whatever the state. For team 1, state 5 gives 51910, state 3 gives 51911 and state 4 no label.
  if (localTeam != 1) return kOtherTeamText;
  switch (sceneState) {
    case 0:
    case 5:
      return kAttackText;
    case 2:
    case 3:
      return kDefendText;
    case 1:
    case 4:
    case 6:
      return std::nullopt;
    default: {
      // The scene's states are 0 to 6; another value shows no label.
      static bool logged = false;
      if (!logged) {
        logged = true;
        Log::Error("distance marker: scene state " + std::to_string(sceneState) + " is outside 0 to 6; no label");
      }
      return std::nullopt;
    }
  }
}

void DistanceMarker::Refresh() {
  if (!root_) return;
  // While hidden, neither distance nor label is updated; both catch up on the first visible
  // refresh.
  if (!marked_->IsVisible()) {
    Hide();
    return;
  }
  float d = 0;
  UIHelper::PlaceWorldMarker(BattleCamera(), marked_->GetWorldPosition(), root_->transform(), {bounds_.x, bounds_.y},
                             arrow_, nullptr, &d);
  // Rounded up, so 12.2 and 12.9 both show 13 and the text is written only once for them. The
  // initial lastDistance_ is the largest int, which makes the first ordinary distance count as a
  // change.
  const int whole = SaturatingInt<int>(std::ceil(d));  // positions come from the wire
  if (whole != lastDistance_) {
    lastDistance_ = whole;
    if (distance_) distance_->SetText(std::to_string(whole));
  }
  battle::IBattleCharacter* local = LocalCharacter();
  const int team = local ? local->GetTeamId() : 0;
  const std::optional<int> text = LabelTextId(team, BattleSceneState::GetInstance()->state);
  if (label_) label_->SetText(text ? LanguageManager::GetInstance().GetText(*text) : std::string());
}

void DistanceMarker::Hide() {
  if (root_) UIHelper::SetShownByScale(root_->transform(), false);
}

void DistanceMarker::Destroy() {
  if (root_) engine::Object::Destroy(root_.get());
  root_ = nullptr;
}

// ---- thrown-object data

ThrowableMarkerData::ThrowableMarkerData(ecs::PackedId key) : key_(key) {
  // Two lookups are chained: the key finds the entry, and the entry gives both the object id that
  // Tick uses for the model and the throwable id that selects the table row. No entry means
  // expired from the start, so the marker's first Update answers false.
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const std::shared_ptr<battle::ThrowableEntry> entry = context ? context->GetObjectTableA().Find(key) : nullptr;
  if (!entry) {
    expired = true;
    return;
  }
  thrownKey_ = entry->GetObjectId();
  const auto table = config::ConfigTables::GetThrowableTable();
  row_ = table ? table->GetRow(entry->GetThrowableId()) : nullptr;
  // Without a row both ranges stay 0, so any distance above 0 is out of range and the marker stays
  // parked, yet it lives on until the object goes.
  if (!row_) return;
  const std::array<config::ColourKey, 2> keys =
      config::MarkerGradient(*row_, config::ConfigTables::GetConfigTable25().get());
  // The first gradient key holds the outer limit and the second the inner one; their Time fields
  // are used as distances here.
  farRange = keys[0].Time;
  farColour = ColorOf(keys[0].Colour);
  nearRange = keys[1].Time;
  nearColour = ColorOf(keys[1].Colour);
}

std::string ThrowableMarkerData::GetIconName() const { return row_ ? row_->GetColumn13() : std::string(); }

void ThrowableMarkerData::Tick() {
  if (expired) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // A released thrown object takes its entry away but leaves its model's pointer in the models' table (the
  // model goes with its wrapper): without the entry the model is not read again.
  const bool entered = context && context->GetObjectTableA().Find(key_);
  const battle::ISceneObject* thrown = entered ? context->GetObjectTableB().Find(thrownKey_) : nullptr;
  if (!thrown) {
    // Expiry is final: the early return above keeps later ticks from looking the object up again.
    expired = true;
    return;
  }
  position = thrown->GetPosition();
  const std::optional<engine::Color> c = ComputeColour(position);
  inRange = c.has_value();
  colour = c.value_or(kOutOfRange);
}

std::optional<engine::Color> ThrowableMarkerData::ComputeColour(engine::Vector3 objectPosition) const {
  battle::IBattleCharacter* local = LocalCharacter();
  if (!local) return std::nullopt;
  const float d = engine::Vector3::Distance(local->GetPosition(), objectPosition);
  // Both limits are inclusive. With farRange 10 and nearRange 4, a distance of 12 gives none, 10
  // and 7 give farColour, and 4 gives nearColour.
  if (d > farRange) return std::nullopt;
  if (d > nearRange) return farColour;
  return nearColour;
}

// ---- thrown-object marker

ThrowableMarker::ThrowableMarker(engine::Ref<engine::GameObject> root, ecs::PackedId key)
    : root_(std::move(root)), data_(key) {
  if (!root_) return;
  rect_ = engine::RectTransform::Of(root_);
  const engine::Ref<engine::Transform> t = root_->transform();
  arrow_ = t->Find(kArrowPath);
  arrowImage_ = arrow_ ? arrow_->gameObject()->GetComponent<engine::Image>() : nullptr;
  if (engine::Ref<engine::Transform> i = t->Find(kIconPath)) {
    icon_ = i->gameObject()->GetComponent<AtlasImage>();
    if (!icon_) icon_ = i->gameObject()->AddComponent<AtlasImage>();
  }
  // The root transform is kept from construction and serves as the frame in which PointAt measures
  // directions.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) camera_ = context->GetRootTransform();
  const std::string name = data_.GetIconName();
  if (icon_ && !name.empty()) icon_->SetSpriteName(kIconFolder + name);
}

bool ThrowableMarker::Update() {
  data_.Tick();
  if (data_.expired) return false;
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Both the range and a context state value of 0 are required; otherwise the marker is parked but
  // kept, and can return on a later frame.
  if (data_.inRange && context && context->GetStateValue() == 0) {
    PointAt();
    ApplyColour();
  } else {
    Park();
  }
  return true;
}

void ThrowableMarker::PointAt() {
  if (!root_) return;
  // Only x and z of the local position count, so height has no effect. An object straight ahead at
  // (0, 0, 5) gives 90 degrees: the arrow turns by 0 and the marker sits at (0, 230). One to the
  // right at (5, 0, 0) gives 0 degrees: the arrow turns by -90 and the marker sits at (230, 0).
  const engine::Vector3 p = camera_ ? camera_->InverseTransformPoint(data_.position) : data_.position;
  const float angle = std::atan2(p.z, p.x);
  if (arrow_) arrow_->SetLocalEulerAngles({0, 0, angle * 57.29578f - 90});
  root_->transform()->SetLocalPosition(engine::Vector3(std::cos(angle), std::sin(angle), 0) * kRadius);
}

void ThrowableMarker::ApplyColour() {
  if (arrowImage_) arrowImage_->SetColor(data_.colour);
  if (icon_) icon_->SetColor(data_.colour);
}

void ThrowableMarker::Park() {
  // Moved far away instead of deactivated; PointAt sets the whole local position again, so nothing
  // has to be undone.
  if (root_) root_->transform()->SetLocalPosition({0, kParkedY, 0});
}

void ThrowableMarker::Destroy() {
  if (root_) engine::Object::Destroy(root_.get());
  // Clearing the reference makes a second Destroy do nothing and lets PointAt and Park skip the
  // destroyed object.
  root_ = nullptr;
}

}  // namespace kestrel::ui
