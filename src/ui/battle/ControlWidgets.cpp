/*
 * Connects the on-screen battle controls to the shared input state and paints them from the
 * current state. Binding finds listeners and images under a root and attaches handlers; those
 * handlers write requests or the move lock into InputState and do not move the character
 * themselves. Per-frame updates then read the local agent and the lock back, so a button's colour
 * follows what really happened, not what was pressed. Agent, options and palette are looked up at
 * each use, so a replaced agent or changed setting appears on the next update. Bind must run
 * before the updates, and the handlers capture their owner, which must stay in place while they
 * can fire.
 */
#include "ui/battle/ControlWidgets.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/ComponentUtil.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "ui/UIHelper.h"
#include "ui/misc/SmallViews.h"
#include "util/SettingsStore.h"

namespace kestrel::ui {

const settings::HudSlotColors& ControlPalette() {
  return settings::BattleSettings::GetInstance().InterfaceSettings.SlotColors;
}

void ControlButton::Init(engine::Ref<engine::RectTransform> root, std::function<void()> callback) {
  root_ = std::move(root);
  callback_ = std::move(callback);
  shown_ = true;
}

// The callback is the per-frame refresh, not a click handler. A disabled button skips it and so
// keeps the colours it last had.
void ControlButton::Update() {
  if (enabled_ && callback_) callback_();
}

// The root is visible only when the button is both enabled and shown. After SetShown(false),
// turning enabled off and on again gives true && false, so the button stays hidden. Without a root
// the call logs and leaves the enabled state as it was.
void ControlButton::SetEnabled(bool on) {
  if (!root_) {
    Log::Error(kNoRoot);
    return;
  }
  if (on == enabled_) return;
  enabled_ = on;
  UIHelper::SetShownByScale(root_->transform(), on && shown_);
}

// While the button is disabled this only records the wish; SetEnabled(true) applies it later.
void ControlButton::SetShown(bool on) {
  if (on == shown_) return;
  shown_ = on;
  if (enabled_ && root_) UIHelper::SetShownByScale(root_->transform(), on);
}

void ControlButton::Colour(ButtonRole role) {
  const settings::HudSlotColors& c = ControlPalette();
  engine::Color back = role == ButtonRole::Highlight ? c.currentBackground
                       : role == ButtonRole::Disabled ? c.unavailableBackground
                                                      : c.switchableBackground;
  engine::Color fore = role == ButtonRole::Highlight ? c.currentForeground
                       : role == ButtonRole::Disabled ? c.unavailableForeground
                                                      : c.switchableForeground;
  if (background) background->SetColor(back);
  if (icon) icon->SetColor(fore);
}

// ---- saved options and the agent

const util::GeneralSettings& ControlOptions::General() {
  // Static because the function returns a reference, which must outlive the call when there is no
  // store to read from.
  static const util::GeneralSettings defaults;
  util::SettingsStore* store = SettingsView::GetStore();
  return store ? store->Record().general : defaults;
}
const util::SlotSettings& ControlOptions::Layout() {
  static const util::SlotSettings defaults;
  util::SettingsStore* store = SettingsView::GetStore();
  return store ? store->Record().slot : defaults;
}
int ControlOptions::FireScheme() { return General().controlLayout; }
bool ControlOptions::TapToAim() { return General().interfaceOption; }
bool ControlOptions::LeanRelay() { return General().controlOption; }
int ControlOptions::LeanButtonMode() { return General().choiceA; }
int ControlOptions::AimButtonMode() { return General().choiceB; }
bool ControlOptions::HideLeanWhileMoving() { return General().stateOption; }
int ControlOptions::LayoutMode() { return Layout().scheme; }

// The cast gives null both when there is no local agent and when the agent is of another type, so
// callers have to check the result.
character::LocalCharacterAgent* ControlAgent() {
  return dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent());
}

namespace {
battle::InputState& Input() { return battle::InputState::GetInstance(); }

void Colour(const engine::Ref<engine::Image>& image, const engine::Color& c) {
  if (image) image->SetColor(c);
}

engine::Ref<engine::Image> IconOf(const engine::Ref<PointerEventListener>& listener, const char* name) {
  if (!listener) return nullptr;
  return TransformFinder::FindChildComponent<engine::Image>(listener->transform(), name);
}

/// A button record over a listener: its rect, its image and its icon child's image.
void BindButton(ControlButton& button, const engine::Ref<PointerEventListener>& listener, const char* iconName,
                std::function<void()> callback) {
  // Without a listener the button gets a null root, background and icon; colouring it then does
  // nothing.
  button.Init(listener ? engine::RectTransform::Of(listener->gameObject()) : nullptr, std::move(callback));
  button.listener = listener;
  button.background = listener ? listener->GetComponent<engine::Image>() : nullptr;
  button.icon = IconOf(listener, iconName);
}
}  // namespace

// ---- SprintZone

float SprintZone::GetLockRange() {
  return static_cast<float>(settings::BattleSettings::GetInstance().InterfaceSettings.MoveLockDistance);
}

engine::Vector2 SprintZone::GetMarkerOffset() {
  return settings::BattleSettings::GetInstance().InterfaceSettings.MoveLockOffset;
}

// The parent must not be null. If the marker child is not found, marker_ stays null and Update and
// Contains return early.
void SprintZone::Bind(const engine::Ref<engine::RectTransform>& parent) {
  parent_ = parent;
  engine::Ref<engine::Transform> marker = TransformFinder::FindChild(parent->transform(), kMarkerName);
  marker_ = marker ? engine::RectTransform::Of(marker->gameObject()) : nullptr;
  if (!marker_) {
    Log::Error(kNoImage);
    return;
  }
  image_ = TransformFinder::FindChildComponent<engine::Image>(marker_->transform(), kImageName);
  highlight_ = ComponentUtil::GetRequiredChild(marker_->transform(), kHighlightPath);
  if (!image_) Log::Error(kNoImage);
  UIHelper::SetShownByScale(marker_->transform(), false);
}

// Accepts a quarter turn centred on 90 degrees, both ends included, once the stick is at least the
// lock range from its centre. An angle of 45 exactly at the range counts; 136 at any distance does
// not.
bool SprintZone::IsPushedUp(const VirtualJoystick& stick) {
  const float angle = stick.Angle();
  return stick.IsPressed() && angle >= 45 && angle <= 135 && stick.Distance() >= GetLockRange();
}

void SprintZone::Update(const VirtualJoystick& stick) {
  if (!marker_) return;
  if (IsPushedUp(stick)) {
    if (!active_) {
      active_ = true;
      UIHelper::SetShownByScale(marker_->transform(), true);
      // The marker is placed once, when the push begins, from where the finger first pressed, so
      // it stays still while the finger moves towards it. The press position is converted to the
      // parent's space before the offset is added: a local point of (40, -20) with an offset of
      // (0, 150) puts the marker at (40, 130).
      engine::Vector2 local;
      engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent_, stick.PressPosition(), &local);
      const engine::Vector2 offset = GetMarkerOffset();
      marker_->SetAnchoredPosition({local.x + offset.x, local.y + offset.y});
    }
    const engine::Vector2 p = stick.PointerPosition();
    SetHighlight(Contains(p.x, p.y));
  } else if (active_) {
    // Leaving the upward sector, or letting go, hides the marker; the next push places it afresh.
    active_ = false;
    UIHelper::SetShownByScale(marker_->transform(), false);
  }
}

// Tests a circle around the marker's local origin with half its width as radius, edge included.
// With a width of 120 the radius is 60, so a local point of (36, 48), exactly 60 away, is inside.
// A point that cannot be converted counts as outside.
bool SprintZone::Contains(float x, float y) const {
  if (!marker_) return false;
  engine::Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(marker_, {x, y}, &local)) return false;
  return std::sqrt(local.x * local.x + local.y * local.y) <= marker_->sizeDelta().x * 0.5f;
}

void SprintZone::SetHighlight(bool inside) {
  if (!image_) return;
  const settings::HudSlotColors& c = ControlPalette();
  image_->SetColor(inside ? c.currentBackground : c.switchableBackground);
  if (highlight_) UIHelper::SetShownByScale(highlight_->transform(), inside);
}

// Sets the move lock when the finger lifts inside the marker. It has to run before an Update that
// sees the stick released, because that Update clears active_ and the release would then be
// ignored. The lock is 2 when the agent is aiming in motion state 2, otherwise 1, also when there
// is no agent.
void SprintZone::OnStickReleased(float x, float y) {
  if (!active_ || !Contains(x, y)) return;
  character::LocalCharacterAgent* agent = ControlAgent();
  const bool quiet = agent && agent->GetMotionState() == 2 && agent->IsAiming();
  Input().AutoMoveLock = quiet ? 2 : 1;
}

// ---- AutoRunButton

void AutoRunButton::Bind(const engine::Ref<engine::Transform>& root, const engine::Ref<engine::GameObject>& relay) {
  engine::Ref<PointerEventListener> listener = PointerEventListener::GetByPath(root, kButtonPath, relay);
  BindButton(button, listener, kIconName, nullptr);
  if (!button.icon) Log::Error(kNoIcon);
  if (listener) listener->AddClickHandler([this](engine::PointerEventData&) { Toggle(); });
}

// Any non-zero lock goes back to 0, so one click also ends a lock of 1 or 2 set by SprintZone.
void AutoRunButton::Toggle() {
  int& lock = Input().AutoMoveLock;
  lock = lock == 0 ? 1 : 0;
}

void AutoRunButton::SetColor(const engine::Ref<engine::Image>& graphic, const engine::Color& colour) {
  if (graphic) graphic->SetColor(colour);
}

// The colours come from the lock itself, so a lock set or cleared elsewhere shows here too.
void AutoRunButton::Update() {
  button.Update();
  const settings::HudSlotColors& c = ControlPalette();
  const bool locked = Input().AutoMoveLock != 0;
  SetColor(button.icon, locked ? c.currentForeground : c.switchableForeground);
  SetColor(button.background, locked ? c.currentBackground : c.switchableBackground);
}

// ---- AimButton

void AimButton::Bind(const engine::Ref<engine::Transform>& root, const engine::Ref<engine::GameObject>& relay) {
  engine::Ref<PointerEventListener> listener = PointerEventListener::GetByPath(root, kAimPath, relay);
  secondListener = PointerEventListener::GetByPath(root, kSecondPath, relay);
  secondImage = secondListener ? secondListener->GetComponent<engine::Image>() : nullptr;
  // Tick reaches Update through this callback, so a disabled button neither recolours nor passes
  // the mode to its tracker.
  BindButton(button, listener, kIconName, [this] { Update(); });
  tracker = std::make_unique<PressRelay>(listener);
  tracker->OnPress.AddListener([this] { ToggleAim(); });
  tracker->OnHoldStart.AddListener([this] { AimOn(); });
  tracker->OnRelease.AddListener([this] { AimOff(); });
}

void AimButton::Tick() { button.Update(); }

void AimButton::Update() {
  // Passed on at every update so that a changed option takes effect without binding again.
  if (tracker) tracker->SetMode(ControlOptions::AimButtonMode());
  character::LocalCharacterAgent* agent = GetLocalAgent();
  button.Colour(agent && agent->IsAiming() ? ButtonRole::Highlight : ButtonRole::Normal);
}

// Decides from the agent's actual aiming state, not from a remembered press, so it stays right
// when aiming ended for another reason. With no agent it asks for aiming on.
void AimButton::ToggleAim() {
  character::LocalCharacterAgent* agent = GetLocalAgent();
  if (agent && agent->IsAiming())
    Input().AimOffRequest = true;
  else
    Input().AimOnRequest = true;
}
void AimButton::AimOn() { Input().AimOnRequest = true; }
void AimButton::AimOff() { Input().AimOffRequest = true; }

void AimButton::Dispose() { tracker.reset(); }

// ---- LeanButtons

void LeanButtons::Bind(const engine::Ref<engine::Transform>& root, const engine::Ref<engine::GameObject>& relay) {
  engine::Ref<PointerEventListener> l = PointerEventListener::GetByPath(root, kLeftPath, relay);
  leftTracker = std::make_unique<PressRelay>(l);
  BindButton(left, l, kIconName, [this] { UpdateLeft(); });
  leftTracker->OnPress.AddListener([this] { ToggleLeft(); });
  leftTracker->OnHoldStart.AddListener([this] { LeftOn(); });
  leftTracker->OnRelease.AddListener([this] { LeftOff(); });

  engine::Ref<PointerEventListener> r = PointerEventListener::GetByPath(root, kRightPath, relay);
  rightTracker = std::make_unique<PressRelay>(r);
  BindButton(right, r, kIconName, [this] { UpdateRight(); });
  rightTracker->OnPress.AddListener([this] { ToggleRight(); });
  rightTracker->OnHoldStart.AddListener([this] { RightOn(); });
  rightTracker->OnRelease.AddListener([this] { RightOff(); });
}

// The mode is set outside the button callbacks, so the trackers of disabled buttons receive it
// too.
void LeanButtons::Tick() {
  const int mode = ControlOptions::LeanButtonMode();
  if (leftTracker) leftTracker->SetMode(mode);
  if (rightTracker) rightTracker->SetMode(mode);
  left.Update();
  right.Update();
}

// Lean state 2 is the left side and 3 the right, as the two callers pass them. A hidden button
// returns early, keeping its colour and relay setting until it is shown again.
void LeanButtons::UpdateSide(ControlButton& button, int leanState) {
  character::LocalCharacterAgent* agent = GetLocalAgent();
  if (agent && agent->GetMotionState() == 2 && ControlOptions::HideLeanWhileMoving()) {
    button.SetShown(false);
    return;
  }
  button.SetShown(true);
  button.Colour(agent && agent->GetLeanState() == leanState ? ButtonRole::Highlight : ButtonRole::Normal);
  SetRelay(button.listener);
}

void LeanButtons::UpdateLeft() { UpdateSide(left, 2); }
void LeanButtons::UpdateRight() { UpdateSide(right, 3); }

void LeanButtons::SetRelay(const engine::Ref<PointerEventListener>& listener) {
  if (listener) listener->passEvents = ControlOptions::LeanRelay();
}

// Chooses from the agent's lean state. At 2 the agent already leans left, so LeanNone becomes
// true; at any other state, 3 included, LeanLeft is raised and LeanNone cleared, which lets one
// press change sides.
void LeanButtons::ToggleLeft() {
  character::LocalCharacterAgent* agent = GetLocalAgent();
  leftActive = !(agent && agent->GetLeanState() == 2);
  rightActive = false;
  if (leftActive) Input().LeanLeft = true;
  Input().LeanNone = !leftActive;
}
void LeanButtons::LeftOn() {
  leftActive = true;
  rightActive = false;
  Input().LeanLeft = true;
  Input().LeanNone = false;
}
// Ends a hold: unlike the toggle, it also withdraws the LeanLeft request.
void LeanButtons::LeftOff() {
  leftActive = rightActive = false;
  Input().LeanLeft = false;
  Input().LeanNone = true;
}
// Mirror of ToggleLeft, with lean state 3 as the one that turns the lean off.
void LeanButtons::ToggleRight() {
  character::LocalCharacterAgent* agent = GetLocalAgent();
  leftActive = false;
  rightActive = !(agent && agent->GetLeanState() == 3);
  if (rightActive) Input().LeanRight = true;
  Input().LeanNone = !rightActive;
}
void LeanButtons::RightOn() {
  leftActive = false;
  rightActive = true;
  Input().LeanRight = true;
  Input().LeanNone = false;
}
void LeanButtons::RightOff() {
  leftActive = rightActive = false;
  Input().LeanRight = false;
  Input().LeanNone = true;
}

void LeanButtons::SetEnabled(bool on) {
  left.SetEnabled(on);
  right.SetEnabled(on);
}

void LeanButtons::Dispose() {
  leftTracker.reset();
  rightTracker.reset();
}

// ---- CountBadge

CountBadge::CountBadge(const engine::Ref<engine::GameObject>& object)
    : root_(object), rect_(object ? engine::RectTransform::Of(object) : nullptr) {
  // A null object leaves every part empty, which the setters below check for.
  if (!object) return;
  counter_ = object->GetComponent<CountFillWidget>();
  imageA_ = TransformFinder::FindChildComponent<engine::Image>(object->transform(), kImageAName);
  text_ = TransformFinder::FindChildComponent<engine::Text>(object->transform(), kTextName);
  imageB_ = TransformFinder::FindChildComponent<engine::Image>(object->transform(), kImageBName);
}

// Repeated calls with the same values do nothing, so this can run each frame. It also means that
// visibility set through SetShown lasts until the count or the flag changes. A count of 0 or less
// hides the badge.
void CountBadge::SetCount(int count, bool showNumber) {
  if (count == lastCount_ && showNumber == lastShowNumber_) return;
  SetShown(count > 0);
  if (counter_) counter_->SetCount(count, showNumber);
  lastCount_ = count;
  lastShowNumber_ = showNumber;
}

void CountBadge::SetColor(const engine::Color& colour) {
  Colour(imageA_, colour);
  if (text_) text_->SetColor(colour);
  Colour(imageB_, colour);
}

// Values outside the range are clamped: 1.3 fills as 1 and -0.2 as 0.
void CountBadge::SetFill(float x) {
  if (counter_) counter_->SetFill(std::clamp(x, 0.0f, 1.0f));
}

void CountBadge::SetShown(bool on) {
  if (rect_) UIHelper::SetShownByScale(rect_->transform(), on);
}

// ---- ItemSlotBinding

ItemSlotBinding::ItemSlotBinding(int kind) : data_(std::make_shared<OperationSlotData>(kind)), kind_(kind) {
  character::LocalCharacterAgent* agent = ControlAgent();
  data_->SetSource(agent ? agent->GetOperation(kind) : nullptr);
  // Captures only the kind, by value, so the function does not depend on this binding's lifetime,
  // and it looks the agent up again at each call.
  data_->SetLiveSource([kind] {
    character::LocalCharacterAgent* live = ControlAgent();
    return live ? live->GetOperation(kind) : nullptr;
  });
}

void ItemSlotBinding::Refresh() {
  // Without a local agent (it died) the source it gave is gone with it.
  character::LocalCharacterAgent* agent = ControlAgent();
  data_->SetSource(agent ? agent->GetOperation(kind_) : nullptr);
}

}  // namespace kestrel::ui
