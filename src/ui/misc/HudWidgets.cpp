/*
 * Colours and shows interface buttons, turns a dropdown's arrow and switches on a camera's depth
 * texture. HudButton::Create finds the child, collects its graphics with their alphas and binds a
 * pointer listener; SetState then works from that collection and the colours of the battle
 * settings. ArrowDropdown takes the creation and destruction of the dropdown's blocker as its open
 * and close signals.
 */
#include "ui/misc/HudWidgets.h"

#include <algorithm>
#include <exception>

#include "config/tables/DisplayRules.h"
#include "core/Log.h"
#include "engine/Camera.h"
#include "settings/BattleSettings.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

namespace {
const settings::HudSlotColors& Colours() { return settings::BattleSettings::GetInstance().InterfaceSettings.SlotColors; }

void SetAlpha(engine::Graphic& g, float alpha) {
  engine::Color c = g.color();
  c.a = alpha;
  g.SetColor(c);
}
}  // namespace

// ---- HudButton ----

std::unique_ptr<HudButton> HudButton::Create(const engine::Ref<engine::Transform>& parent, std::string_view childName,
                                             const engine::Ref<engine::GameObject>& userData,
                                             const std::vector<std::string>& excluded) {
  engine::Ref<engine::Transform> child = parent ? parent->Find(childName) : nullptr;
  if (!child) {
    Log::Error("HudButton: no child " + std::string(childName));
    return nullptr;
  }
  auto button = std::make_unique<HudButton>(child->gameObject());
  button->CollectGraphics(excluded);
  button->RebindListener(userData);
  return button;
}

// Only stores the object: until CollectGraphics and RebindListener have run, SetState finds
// nothing to colour and no click handler can be added.
HudButton::HudButton(const engine::Ref<engine::GameObject>& root) : root_(root) {}

void HudButton::CollectGraphics(const std::vector<std::string>& excluded) {
  graphics_.clear();
  if (!root_) return;
  background_ = root_->GetComponent<engine::Image>();
  engine::Ref<engine::Transform> icon = root_->transform()->Find(kIconChild);
  icon_ = icon ? engine::Ref<engine::Graphic>(icon->gameObject()->GetComponent<engine::Image>()) : nullptr;
  engine::Ref<engine::Transform> label = root_->transform()->Find(kLabelChild);
  label_ = label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
  for (const engine::Ref<engine::Graphic>& g : root_->GetComponentsInChildren<engine::Graphic>(true)) {
    const std::string& name = g->gameObject()->name();
    // The list keeps a graphic out of graphics_ only; background_, icon_ and label_ were looked up
    // above regardless of it.
    if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
    // This alpha is the base for states 0 and 3, so collecting while the button is dimmed would
    // store the dimmed value as the base.
    graphics_.push_back({g, g->color().a});
  }
}

void HudButton::SetState(int state, bool force) {
  // A new button already counts as state 0, so SetState(0) applies no colours to it unless forced.
  if (state == state_ && !force) return;
  const settings::HudSlotColors& c = Colours();
  switch (state) {
    case 0:
      if (background_) background_->SetColor(c.switchableBackground);
      if (icon_) icon_->SetColor(c.switchableForeground);
      for (const Collected& g : graphics_) {
        // Background and icon have just received the alpha of their slot colour, so only the
        // others return to their collected one.
        if (g.graphic && g.graphic != background_ && g.graphic != icon_) SetAlpha(*g.graphic, g.alpha);
      }
      break;
    case 1:
      if (background_) background_->SetColor(c.currentBackground);
      if (icon_) icon_->SetColor(c.currentForeground);
      break;
    case 3:
      if (background_) background_->SetColor(c.unavailableBackground);
      if (icon_) icon_->SetColor(c.unavailableForeground);
      for (const Collected& g : graphics_) {
        if (!g.graphic) continue;
        const bool own = g.graphic == background_ || g.graphic == icon_;
        // Starting from the slot colour or the collected alpha keeps a forced repeat from dimming
        // twice: a label collected at 0.8 with unavailableAlpha 0.5 gets 0.4 each time.
        SetAlpha(*g.graphic, (own ? g.graphic->color().a : g.alpha) * c.unavailableAlpha);
      }
      break;
    default:
      break;
  }
  // Also recorded for a state without colours: after SetState(2), GetState returns 2 while the old
  // look stays.
  state_ = state;
}

void HudButton::SetShownPrimary(bool shown) {
  shownPrimary_ = shown;
  ApplyShown();
}

void HudButton::SetShownSecondary(bool shown) {
  shownSecondary_ = shown;
  ApplyShown();
}

bool HudButton::IsShown() const { return config::IsElementShown(shownPrimary_, shownSecondary_); }

void HudButton::ApplyShown() {
  if (root_) UIHelper::SetShownByScale(root_->transform(), IsShown());
}

void HudButton::SetLabel(const std::string& text) {
  if (label_) label_->SetText(text);
}

int HudButton::AddClickHandler(PointerEventListener::Handler handler) {
  return listener_ ? listener_->AddClickHandler(std::move(handler)) : 0;
}

bool HudButton::RemoveClickHandler(int token) { return listener_ && listener_->RemoveClickHandler(token); }

void HudButton::RebindListener(const engine::Ref<engine::GameObject>& userData) {
  if (root_) listener_ = PointerEventListener::Get(root_, userData);
}

// ---- ArrowDropdown ----

engine::Ref<engine::GameObject> ArrowDropdown::CreateBlocker(engine::Ref<engine::Transform> rootCanvas) {
  Turn(true);
  return Dropdown::CreateBlocker(rootCanvas);
}

void ArrowDropdown::DestroyBlocker(engine::Ref<engine::GameObject> blocker) {
  Dropdown::DestroyBlocker(blocker);
  Turn(false);
}

void ArrowDropdown::Turn(bool open) {
  try {
    // The turn is relative, so the same step serves opening and closing, 180 + 180 making a full
    // circle; it relies on the two blocker calls alternating.
    if (Arrow) Arrow->SetLocalRotation(Arrow->localRotation() * engine::Quaternion::Euler(0, 0, 180));
    if (openChanged_) openChanged_(open);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

// ---- DepthTextureEnabler ----

void DepthTextureEnabler::Apply() {
  engine::Ref<engine::Camera> camera = gameObject()->GetComponent<engine::Camera>();
  // Once set, the mode is no longer none, so a repeated Apply changes nothing.
  if (camera && camera->depthTextureMode() == engine::Camera::kDepthTextureNone) {
    camera->SetDepthTextureMode(engine::Camera::kDepthTextureDepth);
  }
}

}  // namespace kestrel::ui
