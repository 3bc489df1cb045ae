/*
 * Character-created events from the battle context add indicators to a live list, and the
 * per-frame update walks a separate copy of that list, refreshed only when a dirty flag says the
 * live one changed. Each indicator reads the view's switch while tracking, so turning the view off
 * hides indicators without removing them. Scene objects come from a small prepared pool first and
 * are destroyed, not returned, when their indicator ends.
 */
#include "ui/battle/EnemyIndicatorView.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/HudMath.h"
#include "ui/UIHelper.h"
#include "ui/battle/HudMarkers.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

EnemyIndicator::EnemyIndicator(EnemyIndicatorView* view, engine::Ref<engine::GameObject> object,
                               battle::IBattleCharacter* character)
    : object_(std::move(object)),
      rect_(object_ ? engine::RectTransform::Of(object_) : nullptr),
      character_(character),
      view_(view) {}

void EnemyIndicator::Show() {
  if (object_) object_->SetActive(true);
}

bool EnemyIndicator::Track() {
  // False makes the view remove the indicator for good, whereas being switched off or out of view
  // only hides it and still answers true.
  if (!character_ || character_->IsBlocked()) return false;
  const engine::Ref<engine::Camera> camera = HudMarkers::BattleCamera();
  const engine::Vector3 position = character_->GetPosition();
  if (view_->IsIndicating() && camera && HudMath::IsInView(camera, position)) {
    // Hiding works through the scale and leaves the object active, so the scale is restored before
    // the new screen position is set.
    UIHelper::SetShownByScale(rect_->transform(), true);
    rect_->transform()->SetPosition(HudMath::WorldToScreen(camera, position));
    return true;
  }
  UIHelper::SetShownByScale(rect_->transform(), false);
  return true;
}

void EnemyIndicator::Destroy() {
  if (object_) engine::Object::Destroy(object_.get());
  object_ = nullptr;
}

EnemyIndicatorView::EnemyIndicatorView() { SetName(kPrefabName); }

void EnemyIndicatorView::OnBindControls() {
  const engine::Ref<engine::Transform> view = gameObject()->transform();
  indicatorRoot_ = engine::RectTransform::Of(BindChild(view, kRootPath)->gameObject());
  template_ = BindChild(view, kTemplatePath)->gameObject();
  // Two copies are made ahead, so the first two characters need no instantiation during the
  // battle; TakeObject clones the template for later ones.
  for (int i = 0; i < kPoolSize; ++i) {
    engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(template_);
    copy->transform()->SetParent(indicatorRoot_->transform(), false);
    pool_.push_back(copy);
  }
}

void EnemyIndicatorView::OnAddListeners() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  subscribed_ = context;
  // The handler captures this view, so it must be removed before the view goes; it is kept as a
  // member so that Unsubscribe can hand the same one to Remove.
  createdHandler_ = decltype(createdHandler_)([this](battle::IBattleCharacter* const& c) { OnCharacterCreated(c); });
  context->CharacterCreated.Add(createdHandler_);
}

void EnemyIndicatorView::Unsubscribe() {
  // Only the context subscribed to, while it still runs the battle.
  if (subscribed_ && subscribed_ == battle::ActiveBattle::GetContext()) subscribed_->CharacterCreated.Remove(createdHandler_);
  subscribed_ = nullptr;
}

void EnemyIndicatorView::OnDestroying() {
  BaseView::OnDestroying();
  Unsubscribe();
}

void EnemyIndicatorView::OnMessage(BaseView*, const ViewArgs& args) {
  // The pointer form of any_cast gives null on another type instead of throwing, so an int 1 is
  // refused and the switch keeps its value.
  const bool* on = args.empty() ? nullptr : std::any_cast<bool>(&args[0]);
  if (!on) {
    Log::Warning("enemy indicators: the data is not a switch (a bool first)");
    return;
  }
  enabled_ = *on;
}

void EnemyIndicatorView::OnCharacterCreated(battle::IBattleCharacter* character) {
  if (!character) return;
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // Characters of the player's own side are skipped. Without session info the side is unknown, and
  // each created character gets an indicator.
  if (info && character->GetTeamId() == info->GetSide()) return;
  engine::Ref<engine::GameObject> object = TakeObject();
  object->transform()->SetParent(indicatorRoot_->transform(), false);
  object->transform()->SetLocalScale({1, 1, 1});
  auto indicator = std::make_shared<EnemyIndicator>(this, object, character);
  indicator->Show();
  indicators_.push_back(std::move(indicator));
  // The new indicator is first tracked on the next update, when the flag has the list copied.
  dirty_ = true;
}

engine::Ref<engine::GameObject> EnemyIndicatorView::TakeObject() {
  if (!pool_.empty()) {
    engine::Ref<engine::GameObject> object = pool_.front();
    pool_.pop_front();
    return object;
  }
  return engine::Object::Instantiate(template_);
}

void EnemyIndicatorView::RemoveIndicator(const std::shared_ptr<EnemyIndicator>& indicator) {
  indicator->Destroy();
  dirty_ = true;
  // Erasing touches only the live list, so OnUpdate can call this in the middle of its loop. The
  // frame copy still holds a reference, which keeps the indicator alive until the next refresh of
  // the copy.
  indicators_.erase(std::remove(indicators_.begin(), indicators_.end(), indicator), indicators_.end());
}

void EnemyIndicatorView::OnUpdate() {
  BaseView::OnUpdate();
  if (dirty_) {
    dirty_ = false;
    frameIndicators_ = indicators_;
  }
  for (const std::shared_ptr<EnemyIndicator>& indicator : frameIndicators_)
    if (!indicator->Track()) RemoveIndicator(indicator);
}

}  // namespace kestrel::ui
