/*
 * Builds a marker for each unit of the local team once, at init, and from then on hides or places
 * those markers in the late update. OnBindControls has to run before OnInit, because BuildMarkers
 * clones the template it finds. markers_ is the live list and ordered_ the copy that the frame
 * loop walks; dirty_ says that the copy is stale. No marker is moved until OnMessage has named an
 * object to follow.
 */
#include "ui/battle/UnitMarkerView.h"

#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/BattleSessionInfo.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleNoticeView.h"
#include "ui/battle/HudMarkers.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

void UnitMarkerView::OnBindControls() {
  parent_ = BindChild(gameObject()->transform(), kParentPath);
  template_ = BindChild(parent_, kTemplatePath)->gameObject();
}

void UnitMarkerView::OnInit() { BuildMarkers(); }

// Without a battle context or session info no marker is made. The unit list is read here once,
// from OnInit, and null entries in it are skipped.
void UnitMarkerView::BuildMarkers() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  if (!context || !info) return;
  const int team = info->GetLocalTeamId();
  for (battle::IControllableUnit* unit : context->GetUnits()) {
    if (!unit || unit->GetTeamId() != team) continue;
    engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(template_, parent_, false);
    instance->transform()->SetLocalScale({1, 1, 1});
    auto marker = std::make_shared<UnitMarker>();
    marker->object = instance;
    marker->unit = unit;
    Bind(*marker);
    markers_.push_back(std::move(marker));
    dirty_ = true;
  }
}

void UnitMarkerView::Bind(UnitMarker& marker) {
  engine::RectTransform::Of(marker.object);
  marker.rect = marker.object->transform();
  // Starts hidden, so the clone does not show at the template's spot before Place has run for it.
  UIHelper::SetShownByScale(marker.rect, false);
  marker.icon = BindChild<engine::Image>(marker.object->transform(), kIconPath);
  UIHelper::SetConfigIcon(marker.icon, marker.unit->GetConfigId());
  marker.name = BindChild<engine::Text>(marker.object->transform(), kNamePath);
  const std::string name = battle::BattleSession::GetCharacterDisplayName(marker.unit->GetOwnerId());
  marker.name->SetText(name);
  // The id keeps two units of one owner apart in the scene tree: unit 7 of "Ann" becomes "Ann#7".
  marker.object->SetName(name + "#" + std::to_string(marker.unit->GetId().value));
}

void UnitMarkerView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  // Thrown before followed_ is cleared, so an empty message leaves the earlier target in place.
  if (args.empty()) throw std::out_of_range("unit marker view: a message needs the object to follow");
  followed_ = nullptr;
  // The pointer form of any_cast gives null on a mismatch and matches the exact stored type, with
  // no upcast. A unit pointer therefore needs its own branch, although it converts to the tracked
  // type.
  if (auto* tracked = std::any_cast<battle::ITrackedObject*>(&args[0])) {
    followed_ = *tracked;
  } else if (auto* unit = std::any_cast<battle::IControllableUnit*>(&args[0])) {
    followed_ = *unit;
  }
}

void UnitMarkerView::OnLateUpdate() {
  BaseView::OnLateUpdate();
  UpdateMarkers();
}

void UnitMarkerView::UpdateMarkers() {
  // Place reads followed_ without a check, so this test guards it as well.
  if (!followed_) return;
  if (dirty_) {
    dirty_ = false;
    // The loop below erases from markers_, so it walks this copy instead; the copy's shared
    // pointers also keep a marker alive while it is being removed.
    ordered_ = markers_;
  }
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (ordered_.empty() || !context || !context->GetPhase()) return;
  const int phase = *context->GetPhase();
  ViewManager* manager = GetManager();
  const bool companion = manager && manager->IsViewVisible(typeid(BattleNoticeView));
  const engine::Ref<engine::Camera> camera = HudMarkers::BattleCamera();
  for (const std::shared_ptr<UnitMarker>& marker : ordered_) {
    if (marker->unit->IsDestroyed()) {
      engine::Object::Destroy(marker->object.get());
      // Makes the next update copy markers_ again, which drops the destroyed unit from ordered_.
      dirty_ = true;
      std::erase(markers_, marker);
      continue;
    }
    Place(*marker, phase, companion, camera);
  }
}

void UnitMarkerView::Place(UnitMarker& marker, int phase, bool companionVisible,
                           const engine::Ref<engine::Camera>& camera) {
  battle::IControllableUnit& unit = *marker.unit;
  // An icon still without a sprite is asked for again on every update until it has one.
  if (!marker.icon->sprite()) UIHelper::SetConfigIcon(marker.icon, unit.GetConfigId());
  const engine::Vector3 world = unit.GetPosition() + engine::Vector3::up() * kLift;
  // The followed unit is recognised by id, not by pointer, since followed_ has a different static
  // type.
  const bool wanted = phase == 1 && companionVisible && unit.GetId() != followed_->GetId() && unit.IsPresent();
  if (!wanted) {
    UIHelper::SetShownByScale(marker.rect, false);
    return;
  }
  HudMarkers::Place(camera, marker.rect, world);
}

}  // namespace kestrel::ui
