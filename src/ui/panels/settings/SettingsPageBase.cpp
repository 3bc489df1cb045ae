/*
 * Hands the settings pages the settings screen's store.
 */
#include "ui/panels/settings/SettingsPageBase.h"

#include "ui/misc/SmallViews.h"

namespace kestrel::ui {

util::SettingsStore* SettingsPageBase::Store() { return SettingsView::GetStore(); }

}  // namespace kestrel::ui
