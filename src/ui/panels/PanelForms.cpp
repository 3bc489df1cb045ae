#include "ui/panels/PanelForms.h"

#include <algorithm>

#include "ui/UIHelper.h"

namespace kestrel::ui {

void SettingsPage::Show(const ViewArgs& args) {
  (void)args;
  shown_ = true;
  ++shows_;
  UIHelper::SetShownByScale(root_, true);
}

void SettingsPage::Hide() {
  shown_ = false;
  ++hides_;
  UIHelper::SetShownByScale(root_, false);
}

}  // namespace kestrel::ui
