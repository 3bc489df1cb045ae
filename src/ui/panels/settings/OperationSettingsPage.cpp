/*
 * Lets the player choose one of three operation modes and shows the matching button. A click
 * passes through the option group to StoreMode, which records and broadcasts it, and then to
 * ShowModeButton. Refresh takes the same path without the first step.
 */
#include "ui/panels/settings/OperationSettingsPage.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "ui/PointerEventListener.h"
#include "ui/ViewCommands.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/misc/SmallViews.h"
#include "util/SettingsStore.h"

namespace kestrel::ui {

namespace {

/// The store handler shared by every operation page.
void StoreMode(int mode) {
  util::SettingsStore* store = SettingsView::GetStore();
  // Without a store the mode is not kept, but the broadcast below still goes out.
  if (store) store->Record().slot.scheme = mode;
  EventMessenger::Broadcast<int>(EventIds::At(OperationSettingsPage::kModeEvent), mode, true);
}

}  // namespace

OperationSettingsPage::OperationSettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner)
    : SettingsPageBase(std::move(root), index, owner) {
  Bind();
  Subscribe();
}

void OperationSettingsPage::Bind() {
  engine::Ref<engine::Transform> modes = BindChild(root_, kModesPath);
  modeGroup_ = std::make_unique<OptionGroup>();
  for (int i = 0; i < 3; ++i) modeGroup_->AddOption(BindChild(modes, kOptionNames[i])->gameObject(), i);
  for (int i = 0; i < 3; ++i) {
    modeButtons_[static_cast<size_t>(i)] = BindChild(modes, kButtonNames[i])->gameObject();
    // The three buttons open the same view; the mode is not passed along.
    PointerEventListener::Get(modeButtons_[static_cast<size_t>(i)])->AddClickHandler([this](engine::PointerEventData&) {
      const std::optional<std::type_index> type = ViewTypeMap::GetType(kModeViewId);
      if (!type) {
        Log::Error("operation settings: no view under id 0");
        return;
      }
      if (owner_) owner_->OpenView(*type, kModeViewLayer, ViewArgs{});
    });
  }
}

void OperationSettingsPage::Subscribe() {
  static const Callback<int> store(&StoreMode);
  modeGroup_->AddChanged(store);
  // Selected is raised even by a silent Select, so Refresh updates the button without storing or
  // broadcasting.
  modeGroup_->AddSelected(Callback<int>([this](const int& mode) { ShowModeButton(mode); }));
}

void OperationSettingsPage::Show(const ViewArgs& /*args*/) {
  ShowRoot();
  Refresh();
}

void OperationSettingsPage::Refresh() {
  util::SettingsStore* store = Store();
  // Without a store, mode 0 is shown. A stored mode outside 0 to 2 matches no option, so the
  // buttons keep their state.
  modeGroup_->Select(store ? store->Record().slot.scheme : 0, false);
}

void OperationSettingsPage::ShowModeButton(int mode) {
  for (size_t i = 0; i < modeButtons_.size(); ++i) {
    if (modeButtons_[i]) modeButtons_[i]->SetActive(static_cast<int>(i) == mode);
  }
}

}  // namespace kestrel::ui
