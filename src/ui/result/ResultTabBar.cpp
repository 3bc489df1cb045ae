/*
 * Finds the tab strip's controls under one transform, keeps references to them and changes their
 * look by page and mode. Bind fills the references and Unbind drops them; the methods that show,
 * hide or colour test each reference first, so they do nothing to a control that is not bound.
 * Action buttons and the page 1 extra are hidden by scale, which leaves their objects active.
 */
#include "ui/result/ResultTabBar.h"

#include "session/AppHooks.h"
#include "session/LobbyStateManager.h"
#include "ui/UIHelper.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/result/ResultParts.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {

namespace {

using namespace result;

engine::Ref<engine::RectTransform> RectAt(const engine::Ref<engine::Transform>& root, const char* path) {
  return ComponentAt<engine::RectTransform>(root, path);
}

/// Shown or hidden by scale, when the button has a rect.
void ShowButton(const engine::Ref<engine::Button>& button, bool shown) {
  if (button && button->gameObject()->GetComponent<engine::RectTransform>()) {
    UIHelper::SetShownByScale(button->transform(), shown);
  }
}

}  // namespace

void ResultTabButton::Bind(const engine::Ref<engine::Transform>& at) {
  if (!at) return;
  button_ = at->gameObject()->GetComponent<engine::Button>();
  image_ = at->gameObject()->GetComponent<engine::Image>();
  label_ = ComponentAt<engine::Text>(at, kLabelPath);
}

void ResultTabButton::Clear() {
  button_ = nullptr;
  image_ = nullptr;
  label_ = nullptr;
}

void ResultTabBar::Bind(const engine::Ref<engine::Transform>& at) {
  if (!at) return;
  panelA = BindChild(at, kPanelAPath)->gameObject();
  panelB = BindChild(at, kPanelBPath)->gameObject();
  anchorA = at->Find(kAnchorAPath);
  anchorB = at->Find(kAnchorBPath);
  labelA = ComponentAt<engine::Text>(at, kLabelAPath);
  labelB = ComponentAt<engine::Text>(at, kLabelBPath);
  for (int i = 0; i < 3; ++i) tabs_[i].Bind(BindChild(at, kTabPaths[i]));
  actionButtonA = ComponentAt<engine::Button>(at, kActionAPath);
  actionButtonB = ComponentAt<engine::Button>(at, kActionBPath);
  page1Extra = RectAt(at, kPage1ExtraPath);
  toggleA = ComponentAt<engine::Toggle>(at, kToggleAPath);
  toggleB = ComponentAt<engine::Toggle>(at, kToggleBPath);
  buttonC = ComponentAt<engine::Button>(at, kButtonCPath);
  infoRect = RectAt(at, kInfoPath);
  // Sets a known starting pair, A on and B off, whatever state the controls were in.
  if (toggleA) toggleA->SetIsOn(true);
  if (toggleB) toggleB->SetIsOn(false);
}

void ResultTabBar::Unbind() {
  panelA = panelB = nullptr;
  labelA = labelB = nullptr;
  anchorA = anchorB = nullptr;
  for (ResultTabButton& tab : tabs_) tab.Clear();
  actionButtonA = actionButtonB = buttonC = nullptr;
  page1Extra = infoRect = nullptr;
  toggleA = toggleB = nullptr;
}

void ResultTabBar::SelectTab(int page) {
  // Runs ahead of the range check, so a page outside 1 to 3 still hides the extra while the tabs
  // keep their last colours.
  if (page1Extra) UIHelper::SetShownByScale(page1Extra->transform(), page == 1);
  if (page < 1 || page > 3) return;
  for (int i = 0; i < 3; ++i) {
    // Pages count from 1 and tabs from 0: page 2 selects tabs_[1].
    const bool selected = i == page - 1;
    if (const auto& image = tabs_[i].GetImage()) image->SetColor(selected ? selectedColour : idleImageColour);
    if (const auto& label = tabs_[i].GetLabel()) label->SetColor(selected ? selectedColour : idleLabelColour);
  }
}

void ResultTabBar::ShowActionButtons() {
  ShowButton(actionButtonA, true);
  const util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  // A missing registry counts as mode 0, which does not offer the second button.
  const int mode = teams ? teams->GetMode() : 0;
  const bool offered = mode == 1 || mode == 2 || mode == 3 || mode == 7;
  // The button is set in both cases, so a call after a mode change also hides one shown earlier.
  ShowButton(actionButtonB, offered && !session::LobbyStateManager::GetInstance().IsTextEmpty());
}

void ResultTabBar::HideActionButtons() {
  ShowButton(actionButtonA, false);
  ShowButton(actionButtonB, false);
}

}  // namespace kestrel::ui
