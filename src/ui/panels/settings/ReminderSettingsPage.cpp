/*
 * Builds two On/Off groups, one per reminder kind, each tied to its own field of the store's
 * reminder section. A click writes the field and then passes the kind and value to the
 * application.
 */
#include "ui/panels/settings/ReminderSettingsPage.h"

#include "session/AppHooks.h"
#include "ui/panels/base/ControlBinding.h"
#include "util/SettingsStore.h"

namespace kestrel::ui {

ReminderSettingsPage::ReminderSettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner)
    : SettingsPageBase(std::move(root), index, owner) {
  util::SettingsStore* store = Store();
  engine::Ref<engine::Transform> content = BindChild(root_, kContentPath);
  auto build = [&](const char* path, bool util::ReminderSettings::*field, int kind) {
    auto group = std::make_unique<OptionGroup>();
    engine::Ref<engine::Transform> holder = BindChild(content, path);
    for (int i = 0; i < 2; ++i) group->AddOption(BindChild(holder, kOnOff[i])->gameObject(), i);
    // Without a store the reminder shows as on.
    const bool on = store ? store->Record().reminder.*field : true;
    // Selected silently and before the handler is attached, so building the page neither writes
    // nor reschedules anything.
    group->Select(on ? 0 : 1, false);
    group->AddChanged(Callback<int>([field, kind](const int& i) {
      const bool value = i == 0;
      // The store is looked up at each click; without one the switch is still applied.
      if (util::SettingsStore* s = Store()) s->Record().reminder.*field = value;
      session::AppHooks::SetReminderEnabled(kind, value);
    }));
    return group;
  };
  reminderA_ = build(kReminderAPath, &util::ReminderSettings::kind1, 1);
  reminderB_ = build(kReminderBPath, &util::ReminderSettings::kind2, 2);
}

}  // namespace kestrel::ui
