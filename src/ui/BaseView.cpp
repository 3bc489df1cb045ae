#include "ui/BaseView.h"

#include "engine/Transform.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

void BaseView::SetVisible(bool visible, bool immediate) {
  if (visible_ == visible) return;
  if (visible && gameObject_ && !gameObject_->activeSelf()) gameObject_->SetActive(true);
  if (gameObject_) UIHelper::SetShownByScale(gameObject_->transform(), visible);
  visible_ = visible;
  lastImmediate_ = immediate;
}

}  // namespace kestrel::ui
