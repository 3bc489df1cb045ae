#include "ui/BaseView.h"

#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/Transform.h"
#include "ui/ViewManager.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

void BaseView::SetVisible(bool visible, bool immediate) {
  if (visible_ == visible) return;
  if (visible && gameObject_ && !gameObject_->activeSelf()) gameObject_->SetActive(true);
  if (gameObject_) UIHelper::SetShownByScale(gameObject_->transform(), visible);
  visible_ = visible;
  lastImmediate_ = immediate;
}

void BaseView::OpenView(const std::type_info& type, const std::any& data) {
  if (!manager_) {
    Log::Error("BaseView: a view outside the view manager cannot open " + TypeName(type));
    return;
  }
  manager_->Open(std::type_index(type), layer_, 1, data);
}

}  // namespace kestrel::ui
