#pragma once
// What every settings page keeps: its index, the owning settings screen and
// its panel; showing and hiding activate and deactivate the panel.

#include "engine/GameObject.h"
#include "ui/BaseView.h"
#include "ui/panels/PanelForms.h"

namespace kestrel::util {
class SettingsStore;
}

namespace kestrel::ui {

class SettingsPageBase : public ISettingsPage {
 public:
  SettingsPageBase(engine::Ref<engine::Transform> root, int index, BaseView* owner)
      : index_(index), owner_(owner), root_(std::move(root)), rootObject_(root_ ? root_->gameObject() : nullptr) {}

  int GetIndex() const override { return index_; }
  BaseView* GetOwner() const override { return owner_; }
  void Show(const ViewArgs& /*args*/) override { ShowRoot(); }
  void Hide() override { HideRoot(); }
  const engine::Ref<engine::Transform>& root() const { return root_; }

 protected:
  void ShowRoot() {
    if (rootObject_ && !rootObject_->activeInHierarchy()) rootObject_->SetActive(true);
  }
  void HideRoot() {
    if (rootObject_ && rootObject_->activeInHierarchy()) rootObject_->SetActive(false);
  }
  /// The settings screen's store (null before start-up sets its source).
  static util::SettingsStore* Store();

  int index_;
  BaseView* owner_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::GameObject> rootObject_;
};

/// Page 4: a panel without controls, only shown and hidden.
class PlainSettingsPage final : public SettingsPageBase {
 public:
  using SettingsPageBase::SettingsPageBase;
};

}  // namespace kestrel::ui
