/*
 * Ties a click to the placing of a battle mark and mirrors the mark's cooldown on screen. Init
 * finds the parts and registers Use as the click handler. Refresh reads the cooldown from the
 * placer that GameMain holds, the same object Use sends its marks to. Parts that were not found
 * stay null, and the later methods pass over them.
 */
#include "ui/battle/MarkButton.h"

#include "battle/BattleManager.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/GameObject.h"
#include "settings/BattleSettings.h"
#include "ui/UIHelper.h"
#include "world/GameMain.h"

namespace kestrel::ui {

// The handler captures this, so it has to leave the listener before the button dies. Token 0 means
// that none is registered.
MarkButton::~MarkButton() {
  if (listener_ && clickToken_ != 0) listener_->RemoveClickHandler(clickToken_);
}

void MarkButton::Init(engine::Ref<engine::Transform> root) {
  if (!root) {
    Log::Error("MarkButton: no root");
    return;
  }
  // A repeated Init drops the old handler first; otherwise one click on the same button would run
  // Use twice.
  if (listener_ && clickToken_ != 0) listener_->RemoveClickHandler(clickToken_);
  clickToken_ = 0;
  engine::Ref<engine::Transform> button = root->Find(kButtonPath);
  listener_ = button ? PointerEventListener::Get(button->gameObject()) : nullptr;
  if (listener_) {
    clickToken_ = listener_->AddClickHandler([this](engine::PointerEventData&) { Use(); });
    fillImage_ = TransformFinder::FindChildComponent<engine::Image>(button, kFillName);
  } else {
    fillImage_ = nullptr;
  }
  group_ = TransformFinder::FindChildComponent<engine::CanvasGroup>(root, kGroupName);
  if (!listener_ || !fillImage_ || !group_) {
    Log::ErrorFormat("MarkButton: missing parts below {0} (button {1}, fill {2}, group {3})", root->name(),
                     listener_ ? "found" : "missing", fillImage_ ? "found" : "missing",
                     group_ ? "found" : "missing");
  }
  groupTransform_ = group_ ? group_->transform() : nullptr;
  fillTransform_ = fillImage_ ? fillImage_->transform() : nullptr;
}

void MarkButton::Refresh() {
  const world::PositionMarkerPlacer* placer = world::GameMain::GetInstance().GetMarkerPlacer();
  // Without a placer the fraction is 0, which gives an empty fill and full alpha. A fraction of
  // 0.25 fills a quarter and dims the group to CooldownAlpha.
  const float f = placer ? placer->GetCooldownFraction() : 0.0f;
  if (fillImage_) fillImage_->SetFillAmount(f);
  if (group_) group_->SetAlpha(f > 0 ? settings::BattleSettings::GetInstance().SkillButtonSettings.CooldownAlpha : 1.0f);
}

void MarkButton::Use() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Ref<engine::Transform> camera = manager ? manager->GetCameraTransform() : nullptr;
  if (!camera) {
    Log::Warning("MarkButton: no battle camera to mark from");
    return;
  }
  world::PositionMarkerPlacer* placer = world::GameMain::GetInstance().GetMarkerPlacer();
  if (!placer) {
    Log::Warning("MarkButton: no battle markers to place");
    return;
  }
  placer->Place(camera->position(), camera->forward());
}

// Fill and group come from separate searches, so neither is assumed to lie inside the other and
// each is scaled on its own.
void MarkButton::SetShown(bool shown) {
  if (groupTransform_) UIHelper::SetShownByScale(groupTransform_, shown);
  if (fillTransform_) UIHelper::SetShownByScale(fillTransform_, shown);
}

}  // namespace kestrel::ui
