#pragma once
// Page 5 of the settings screen: the two kinds of local reminders switched
// on and off, stored in the settings store's reminder section and applied at
// once through the application's scheduler. The page does not re-read the
// store on show. Main thread only.

#include <memory>

#include "ui/panels/settings/OptionGroup.h"
#include "ui/panels/settings/SettingsPageBase.h"

namespace kestrel::ui {

class ReminderSettingsPage final : public SettingsPageBase {
 public:
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kReminderAPath = "ReminderA";
  static constexpr const char* kReminderBPath = "ReminderB";
  static constexpr const char* kOnOff[2] = {"On", "Off"};

  ReminderSettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner);

  OptionGroup& reminderA() { return *reminderA_; }
  OptionGroup& reminderB() { return *reminderB_; }

 private:
  std::unique_ptr<OptionGroup> reminderA_, reminderB_;
};

}  // namespace kestrel::ui
