/*
 * Ties a slot's widget to the item controller it stands for. A widget is bound to its prefab child
 * first, then handed to a controller's Init, which hooks the click; Update then refreshes the icon
 * and highlight. The highlighted slot number is shared by all controllers, so it must be set
 * before their updates.
 */
#include "ui/battle/WeaponSlots.h"

#include "ui/UIHelper.h"

namespace kestrel::ui {

int WeaponSlotController::highlightedSlot = 1;

void WeaponSlotWidget::Bind(const engine::Ref<engine::Transform>& child, const engine::Ref<engine::GameObject>& relay) {
  // A null child leaves all references empty; the setters test for that and then do nothing.
  if (!child) return;
  root_ = engine::RectTransform::Of(child->gameObject());
  listener_ = PointerEventListener::Get(child->gameObject(), relay);
  if (engine::Ref<engine::Transform> icon = child->Find(kIconPath)) icon_ = icon->gameObject()->GetComponent<engine::Image>();
  highlight_ = child->Find(kHighlightPath);
}

void WeaponSlotWidget::SetShown(bool shown) {
  if (root_) UIHelper::SetShownByScale(root_->transform(), shown);
}

void WeaponSlotWidget::SetHighlighted(bool on) {
  if (highlight_) UIHelper::SetShownByScale(highlight_, on);
}

void WeaponSlotWidget::SetFilled(bool filled) {
  if (icon_) UIHelper::SetShownByScale(icon_->transform(), filled);
}

// The click handler holds `this`, so it must go before the controller does. The widget is a plain
// pointer and has to outlive the controller.
WeaponSlotController::~WeaponSlotController() {
  if (widget_ && widget_->listener() && clickToken_) widget_->listener()->RemoveClickHandler(clickToken_);
}

void WeaponSlotController::Init(WeaponSlotWidget* widget, character::EquipmentController* controller,
                                std::optional<int> slotNumber) {
  widget_ = widget;
  controller_ = controller;
  slotNumber_ = slotNumber;
  // Needs a bound widget, as the listener comes from Bind. Call Init once per controller:
  // clickToken_ holds a single registration. A token of 0 means there is none.
  if (widget_ && widget_->listener())
    clickToken_ = widget_->listener()->AddClickHandler([this](engine::PointerEventData&) { SlotTapped(); });
}

void WeaponSlotController::SetActive(bool on) {
  active_ = on;
  if (widget_) widget_->SetShown(on);
}

void WeaponSlotController::Update() {
  // While inactive, the icon and highlight keep their last state until an Update after
  // SetActive(true).
  if (!widget_ || !active_) return;
  widget_->SetFilled(controller_ != nullptr);
  // A slot without a number is not highlighted; with highlightedSlot 2, the slot numbered 2 is.
  widget_->SetHighlighted(slotNumber_ && *slotNumber_ == highlightedSlot);
}

}  // namespace kestrel::ui
