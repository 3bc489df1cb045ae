#pragma once
// The match result's tab strip and the controls around it: three page tabs
// (coloured by the page shown), two action buttons (the second only in the
// modes that offer it while the lobby has a notice), two toggles, two panels
// with labels and anchors, a third button and an info rect. The result view
// binds it and wires the controls through its accessors. Main thread only.

#include <memory>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

class ResultTabButton {
 public:
  static constexpr const char* kLabelPath = "Label";

  /// Button and image on the transform itself, the label on its child.
  void Bind(const engine::Ref<engine::Transform>& at);
  void Clear();

  const engine::Ref<engine::Button>& GetButton() const { return button_; }
  void SetButton(engine::Ref<engine::Button> b) { button_ = std::move(b); }
  const engine::Ref<engine::Image>& GetImage() const { return image_; }
  void SetImage(engine::Ref<engine::Image> i) { image_ = std::move(i); }
  const engine::Ref<engine::Text>& GetLabel() const { return label_; }
  void SetLabel(engine::Ref<engine::Text> l) { label_ = std::move(l); }

 private:
  engine::Ref<engine::Button> button_;
  engine::Ref<engine::Image> image_;
  engine::Ref<engine::Text> label_;
};

class ResultTabBar {
 public:
  static constexpr const char* kPanelAPath = "PanelA";
  static constexpr const char* kPanelBPath = "PanelB";
  static constexpr const char* kLabelAPath = "PanelA/Label";
  static constexpr const char* kLabelBPath = "PanelB/Label";
  static constexpr const char* kAnchorAPath = "AnchorA";
  static constexpr const char* kAnchorBPath = "AnchorB";
  static constexpr const char* kTabPaths[3] = {"Tabs/1", "Tabs/2", "Tabs/3"};
  static constexpr const char* kActionAPath = "ActionA";
  static constexpr const char* kActionBPath = "ActionB";
  static constexpr const char* kPage1ExtraPath = "Page1Extra";
  static constexpr const char* kToggleAPath = "ToggleA";
  static constexpr const char* kToggleBPath = "ToggleB";
  static constexpr const char* kButtonCPath = "ButtonC";
  static constexpr const char* kInfoPath = "Info";

  /// The panels and tabs are required (a missing one raises the view binding error); the rest may be missing.
  void Bind(const engine::Ref<engine::Transform>& at);
  void Unbind();
  /// Pages 1 to 3 colour the tabs; page 1 alone shows its extra panel.
  void SelectTab(int page);
  void ShowActionButtons();
  void HideActionButtons();

  ResultTabButton* GetTab(int page) { return page >= 1 && page <= 3 ? &tabs_[page - 1] : nullptr; }

  engine::Ref<engine::GameObject> panelA, panelB;
  engine::Ref<engine::Text> labelA, labelB;
  engine::Ref<engine::Transform> anchorA, anchorB;
  engine::Ref<engine::Button> actionButtonA, actionButtonB;
  engine::Ref<engine::RectTransform> page1Extra;
  engine::Ref<engine::Toggle> toggleA, toggleB;
  engine::Ref<engine::Button> buttonC;
  engine::Ref<engine::RectTransform> infoRect;

  engine::Color selectedColour{1, 1, 1, 1};
  engine::Color idleImageColour{0.5f, 0.5f, 0.5f, 0.706f};
  engine::Color idleLabelColour{1, 1, 1, 0.706f};

 private:
  ResultTabButton tabs_[3];
};

}  // namespace kestrel::ui
