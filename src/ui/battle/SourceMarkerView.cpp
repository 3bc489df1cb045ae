/*
 * Turns reports that another player targeted the local one into short-lived markers at that
 * player's position. OnReport takes a spare object or copies the template and adds a marker to
 * `active_`; each update ticks a snapshot of that list and destroys the markers that have run out.
 * The `dirty_` flag links the two, telling the next tick to copy the list again.
 */
#include "ui/battle/SourceMarkerView.h"

#include <algorithm>
#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/battle/HudMarkers.h"
#include "ui/UIHelper.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

// `rect_` reads `object_`, not the moved-from parameter, which works because `object_` is declared
// first. The comma expression calls RectTransform::Of for its effect and keeps the plain
// transform.
SourceMarker::SourceMarker(engine::Ref<engine::GameObject> object, engine::Vector3 position)
    : object_(std::move(object)), rect_((engine::RectTransform::Of(object_), object_->transform())), position_(position) {}

bool SourceMarker::Tick(float dt, const engine::Ref<engine::Camera>& camera) {
  // Tested before the time is added: with steps of 0.5 the marker is still placed at exactly 2.0,
  // and the call after that returns false.
  if (elapsed_ > kLifetime) return false;
  HudMarkers::Place(camera, rect_, position_);
  elapsed_ += dt;
  return true;
}

void SourceMarkerView::OnBindControls() {
  container_ = BindChild(gameObject()->transform(), kContainerPath);
  template_ = BindChild(container_, kTemplatePath)->gameObject();
  for (int i = 0; i < kSpareCount; ++i) spares_.push_back(engine::Object::Instantiate(template_, container_, false));
}

void SourceMarkerView::OnAddListeners() {
  handler_ = decltype(handler_)::Bind<&SourceMarkerView::OnReport>(*this);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->TargetReported.Add(handler_);
}

void SourceMarkerView::OnDestroying() {
  BaseView::OnDestroying();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->TargetReported.Remove(handler_);
}

void SourceMarkerView::OnReport(const battle::TargetReport& report) {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!info || !context) return;
  const uint8_t local = info->GetLocalPlayerIndex();
  // Reports about other targets, and the local player's reports about itself, give no marker.
  if (report.targetIndex != local || report.sourceIndex == local) return;
  // Peer data: a source the player map does not know is not worth a marker.
  auto it = context->GetPlayers().find(report.sourceIndex);
  battle::IBattleCharacter* character = it != context->GetPlayers().end() && it->second ? it->second->GetCharacter() : nullptr;
  if (!character) {
    Log::Error("source marker: no player " + std::to_string(report.sourceIndex) + " in the battle's player map");
    return;
  }
  engine::Ref<engine::GameObject> object;
  // Spares are used up and not refilled, so from the third marker on each one is a fresh copy.
  if (!spares_.empty()) {
    object = spares_.back();
    spares_.pop_back();
  } else {
    object = engine::Object::Instantiate(template_);
  }
  object->transform()->SetParent(container_, false);
  object->transform()->SetLocalScale({1, 1, 1});
  // The position is copied now, so the marker does not follow the player afterwards.
  auto marker = std::make_shared<SourceMarker>(object, character->GetPosition());
  object->SetActive(true);
  active_.push_back(std::move(marker));
  dirty_ = true;
  Log::Info("source marker: a shot of player " + std::to_string(report.sourceIndex) + " at the local player");
}

void SourceMarkerView::OnUpdate() {
  BaseView::OnUpdate();
  TickMarkers();
}

void SourceMarkerView::TickMarkers() {
  if (dirty_) {
    // Walking a copy lets expired markers be erased from `active_` inside the loop without
    // upsetting the iteration.
    ticking_ = active_;
    dirty_ = false;
  }
  if (ticking_.empty()) return;
  const float dt = engine::Time::deltaTime();
  const engine::Ref<engine::Camera> camera = HudMarkers::BattleCamera();
  for (const std::shared_ptr<SourceMarker>& marker : ticking_) {
    if (marker->Tick(dt, camera)) continue;
    engine::Object::Destroy(marker->object().get());
    // The expired marker is still in `ticking_`, so the next tick must refresh the copy before it
    // would tick the marker again.
    dirty_ = true;
    std::erase(active_, marker);
  }
}

}  // namespace kestrel::ui
