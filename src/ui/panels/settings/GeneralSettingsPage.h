#pragma once
// Page 0 of the settings screen: the frame rate, the quality level and six
// display options (kept in the settings store's display section, in memory
// until the screen saves), the account section (player id, bound sign-in
// accounts and their binding buttons, restart) and two help tips shown in
// the floating tooltip view. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/settings/OptionGroup.h"
#include "ui/panels/settings/SettingsPageBase.h"

namespace kestrel::ui {

class GeneralSettingsPage final : public SettingsPageBase {
 public:
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kFrameRatePath = "FrameRate";
  static constexpr const char* kFrameRateOptions[4] = {"Fps30", "Fps40", "Fps50", "Fps60"};
  static constexpr int kFrameRates[4] = {30, 40, 50, 60};
  static constexpr const char* kQualityPath = "Quality";
  static constexpr const char* kQualityOptions[4] = {"Low", "Medium", "High", "Ultra"};
  static constexpr const char* kOnOff[2] = {"On", "Off"};
  static constexpr const char* kThreeWay[3] = {"First", "Second", "Third"};
  static constexpr const char* kFlagAPath = "FlagA";
  static constexpr const char* kFlagCPath = "FlagC";
  static constexpr const char* kFlagBPath = "FlagB";
  static constexpr const char* kChoiceAPath = "ChoiceA";
  static constexpr const char* kChoiceBPath = "ChoiceB";
  static constexpr const char* kFlagDPath = "FlagD";
  static constexpr const char* kHelpPaths[2] = {"HelpA", "HelpB"};
  static constexpr int kHelpTexts[2] = {50203, 50208};
  static constexpr const char* kAccountPath = "Account";
  static constexpr const char* kPlayerIdPath = "PlayerId";
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kStatusPath = "Status";
  static constexpr const char* kRestartPath = "Restart";
  static constexpr const char* kMorePath = "More";
  static constexpr const char* kBoundPath = "Bound";
  static constexpr const char* kPrimaryPrefix = "Primary/";
  static constexpr const char* kSecondaryPrefix = "Secondary/";
  static constexpr const char* kPopupPath = "AccountPopup";
  /// The flow state in which the account section is hidden.
  static constexpr const char* kHiddenFlowState = "Battle";
  static constexpr int kNoAccountText = 53401;
  static constexpr int kBoundText = 53402;

  GeneralSettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner);
  ~GeneralSettingsPage() override;

  void Show(const ViewArgs& args) override;
  void Hide() override;
  void Refresh();
  void ShowTip(const engine::Ref<engine::Transform>& anchor, int textId);
  void RefreshAccount(bool firstTime);

  OptionGroup& frameRateGroup() { return *groups_[kFrameRateGroup]; }
  OptionGroup& qualityGroup() { return *groups_[kQualityGroup]; }
  OptionGroup& group(int i) { return *groups_[static_cast<size_t>(i)]; }
  engine::Ref<engine::Transform> content() const;
  int clickHandlers() const { return bindHandlers_; }

  enum Group { kFrameRateGroup, kQualityGroup, kFlagAGroup, kFlagCGroup, kFlagBGroup, kChoiceAGroup, kChoiceBGroup, kFlagDGroup };

 private:
  void Bind();
  void Subscribe();
  void PrepareTooltip();
  void OnBindClicked(const std::string& type);

  std::array<std::unique_ptr<OptionGroup>, 8> groups_;
  int bindHandlers_ = 0;
  /// Lets a binding that completes after the page is gone do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrel::ui
