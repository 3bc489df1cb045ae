#pragma once
// Page 1 of the settings screen: one of three operation modes, stored in
// the settings store (in memory until the screen saves) and broadcast, and
// for the chosen mode a button that opens the mode's view. Main thread only.

#include <array>
#include <memory>

#include "engine/GameObject.h"
#include "ui/panels/settings/OptionGroup.h"
#include "ui/panels/settings/SettingsPageBase.h"

namespace kestrel::ui {

class OperationSettingsPage final : public SettingsPageBase {
 public:
  static constexpr const char* kModesPath = "Modes";
  static constexpr const char* kOptionNames[3] = {"ModeA", "ModeB", "ModeC"};
  static constexpr const char* kButtonNames[3] = {"OpenA", "OpenB", "OpenC"};
  /// The mode changed (argument the new mode).
  static constexpr int kModeEvent = 75;
  /// The view the mode buttons open: the one under this view id, on layer 5.
  static constexpr int kModeViewId = 0;
  static constexpr int kModeViewLayer = 5;

  OperationSettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner);

  void Show(const ViewArgs& args) override;
  void Refresh();
  void ShowModeButton(int mode);

  OptionGroup& modeGroup() { return *modeGroup_; }
  const engine::Ref<engine::GameObject>& modeButton(int i) const { return modeButtons_[static_cast<size_t>(i)]; }

 private:
  void Bind();
  void Subscribe();

  std::unique_ptr<OptionGroup> modeGroup_;
  std::array<engine::Ref<engine::GameObject>, 3> modeButtons_;
};

}  // namespace kestrel::ui
