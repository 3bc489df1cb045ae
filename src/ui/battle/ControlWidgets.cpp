#include "ui/battle/ControlWidgets.h"

#include "core/Log.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

const settings::HudSlotColors& ControlPalette() {
  return settings::BattleSettings::GetInstance().InterfaceSettings.SlotColors;
}

void ControlButton::Init(engine::Ref<engine::RectTransform> root, std::function<void()> callback) {
  root_ = std::move(root);
  callback_ = std::move(callback);
  shown_ = true;
}

void ControlButton::Update() {
  if (enabled_ && callback_) callback_();
}

void ControlButton::SetEnabled(bool on) {
  if (!root_) {
    Log::Error(kNoRoot);
    return;
  }
  if (on == enabled_) return;
  enabled_ = on;
  UIHelper::SetShownByScale(root_->transform(), on && shown_);
}

void ControlButton::SetShown(bool on) {
  if (on == shown_) return;
  shown_ = on;
  if (enabled_ && root_) UIHelper::SetShownByScale(root_->transform(), on);
}

void ControlButton::Colour(ButtonRole role) {
  const settings::HudSlotColors& c = ControlPalette();
  engine::Color back = role == ButtonRole::Highlight ? c.currentBackground
                       : role == ButtonRole::Disabled ? c.unavailableBackground
                                                      : c.switchableBackground;
  engine::Color fore = role == ButtonRole::Highlight ? c.currentForeground
                       : role == ButtonRole::Disabled ? c.unavailableForeground
                                                      : c.switchableForeground;
  if (background) background->SetColor(back);
  if (icon) icon->SetColor(fore);
}

}  // namespace kestrel::ui
