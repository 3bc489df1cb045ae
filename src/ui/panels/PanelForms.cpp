#include "ui/panels/PanelForms.h"

#include <algorithm>

#include "ui/UIHelper.h"

namespace kestrel::ui {

void OptionGroup::Select(int index, bool notify) {
  selected_ = index;
  if (notify) Changed.Invoke(index);
}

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
