#pragma once
// Views whose own code is small: the settings view (a close button, a tab
// bar and six pages; hiding and destroying save the settings store), two
// views that only name their prefab, the hint view hosting the default hint
// presenter, and the voice status view. Child paths and prefab names are
// ours. Main thread only.

#include <functional>
#include <map>
#include <memory>

#include "engine/GameObject.h"
#include "ui/BaseView.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/hints/HintHandlers.h"
#include "ui/panels/settings/OptionGroup.h"
#include "ui/panels/widgets/VoiceToggleWidget.h"

namespace kestrel::util {
class SettingsStore;
}

namespace kestrel::ui {

class SettingsView : public BaseView {
 public:
  static constexpr const char* kPrefabName = "SettingsView";
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kCloseButtonPath = "CloseButton";
  static constexpr const char* kMaskPath = "Mask";
  static constexpr const char* kTabBarPath = "Tabs";
  static constexpr int kPageCount = 6;
  /// Page i sits at Content/Page<i>.
  static constexpr const char* kPagePrefix = "Page";

  /// Where the settings store comes from (the application context's), set at start-up.
  using StoreSource = std::function<util::SettingsStore*()>;
  static void SetStoreSource(StoreSource source);
  /// The store of that source; null before start-up sets it.
  static util::SettingsStore* GetStore();

  SettingsView() { SetName(kPrefabName); }

  void OnBindControls() override;
  void OnAddListeners() override;
  void OnShow(const std::any& data) override;
  void OnHide() override;
  void OnDestroying() override;
  /// Saves the settings store.
  void DoRefresh() override;
  /// Closes the open page (unless it is this one) and opens the page of the id.
  void SelectTab(int id);

  ISettingsPage* Current() const { return current_; }
  ISettingsPage* Page(int id) const;
  /// The page strip: one option per child of the tab container.
  OptionGroup* TabBar() const { return tabBar_.get(); }

 private:
  void CloseAll();
  static void SaveSettings();

  engine::Ref<engine::GameObject> closeButton_, mask_;
  std::unique_ptr<OptionGroup> tabBar_;
  std::map<int, std::unique_ptr<ISettingsPage>> tabs_;
  ISettingsPage* current_ = nullptr;
  engine::Ref<engine::GameObject> contentRoot_;
};

class PlainViewA : public BaseView {
 public:
  static constexpr const char* kPrefabName = "PlainViewA";
  PlainViewA() { SetName(kPrefabName); }
};

class PlainViewB : public BaseView {
 public:
  static constexpr const char* kPrefabName = "PlainViewB";
  PlainViewB() { SetName(kPrefabName); }
  int GetValue() const { return value_; }
  void SetValue(int value) { value_ = value; }

 private:
  int value_ = 0;
};

/// Hosts the default hint presenter of the hint center from its creation on.
class HintView : public BaseView {
 public:
  static constexpr const char* kPrefabName = "HintView";
  static constexpr const char* kAreaPath = "HintArea";
  HintView() { SetName(kPrefabName); }

  void OnBindControls() override;
  void OnShow(const std::any& /*data*/) override { EnablePresenter(); }
  void OnUpdate() override;
  void OnHide() override;
  /// Its presenter leaves the hint center with it.
  void OnDestroying() override;
  void EnablePresenter();
  const std::shared_ptr<ScrollHintHandler>& Presenter() const { return presenter_; }

 private:
  std::shared_ptr<ScrollHintHandler> presenter_;
};

/// Shows the voice switches and opens the settings view (first button) or
/// the second plain view with the argument 1 (second button), on layer 5.
class VoiceStatusView : public BaseView {
 public:
  static constexpr const char* kPrefabName = "VoiceStatusView";
  static constexpr const char* kFirstButtonPath = "VoiceButton";
  static constexpr const char* kFirstClickChild = "Icon";
  static constexpr const char* kSecondButtonPath = "DetailButton";
  static constexpr const char* kIndicatorPath = "Indicator";
  static constexpr int kTargetLayer = 5;
  VoiceStatusView() { SetName(kPrefabName); }

  void OnBindControls() override;
  void OnAddListeners() override;
  void Refresh() override { RefreshIndicator(); }
  void OnDestroying() override;
  void OpenFirst();
  void OpenSecond();
  void RefreshIndicator();
  VoiceToggleWidget* Indicator() const { return indicator_.get(); }
  const engine::Ref<engine::GameObject>& FirstButton() const { return firstButton_; }
  const engine::Ref<engine::GameObject>& SecondButton() const { return secondButton_; }

 private:
  engine::Ref<engine::GameObject> firstButton_, secondButton_;
  std::unique_ptr<VoiceToggleWidget> indicator_;
};

/// Registers the four views and the settings view with the view manager.
void RegisterSmallViews();

}  // namespace kestrel::ui
