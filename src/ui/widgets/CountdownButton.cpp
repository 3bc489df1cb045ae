/*
 * Runs a countdown as a small state machine driven by Update. StartOn resets the component,
 * enables it and enters the counting state; TickCounting then derives the intervals left and the
 * fill from the clock. When none are left it enters the finished state, and the next Update calls
 * Finish, which resets and disables the component before raising the callback. Presses of all
 * kinds meet in OnPress, which drops them while counting.
 */
#include "ui/widgets/CountdownButton.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/CollectionErrors.h"
#include "core/TransformUtil.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/ReferenceRemaps.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

namespace {

// Intervals left, rounded up; an interval of 0 or less has none left.
int IntervalsLeft(float left, float interval) {
  // Written as a negation so that NaN also counts as no interval. With 2.5 seconds left and an
  // interval of 1 the result is 3. The limits are applied before the cast because converting an
  // out-of-range double to int is undefined.
  if (!(interval > 0)) return 0;
  double n = std::ceil(static_cast<double>(left) / interval);
  return n > 1e9 ? 1000000000 : (n < -1e9 ? -1000000000 : static_cast<int>(n));
}

}  // namespace

std::unique_ptr<engine::Component> CountdownButton::Clone() const {
  // The static initialiser registers the reference members once, on the first Clone, however many
  // copies follow.
  static const bool remaps = [] {
    engine::ReferenceRemaps::Member("button", &CountdownButton::button);
    engine::ReferenceRemaps::Member("fillImage", &CountdownButton::fillImage);
    engine::ReferenceRemaps::Member("graphic1", &CountdownButton::graphic1);
    engine::ReferenceRemaps::Member("graphic2", &CountdownButton::graphic2);
    engine::ReferenceRemaps::Member("countLabel", &CountdownButton::countLabel);
    return true;
  }();
  (void)remaps;
  auto copy = std::unique_ptr<CountdownButton>(new CountdownButton(*this));
  // The original's press handlers sit on the original's object.
  copy->bound_ = false;
  return copy;
}

void CountdownButton::SetState(int state) {
  if (state == state_) return;
  OnStateChanging(state_, state);
  state_ = state;
  OnStateChanged();
}

void CountdownButton::Bind() {
  engine::Ref<engine::GameObject> go = gameObject();
  engine::Ref<engine::Transform> t = go->transform();
  // Parts already assigned are kept; only empty ones are looked up. graphic2 comes from the
  // button's own object, while graphic1 comes from a child path.
  if (!button) button = go->GetComponent<engine::Button>();
  if (!fillImage) fillImage = TransformFinder::FindPathComponent<engine::Image>(t, kFillPath);
  if (!graphic1) graphic1 = TransformFinder::FindPathComponent<engine::Image>(t, kGraphicPath);
  if (!countLabel) countLabel = TransformFinder::FindPathComponent<engine::Text>(t, kCountPath);
  if (!graphic2) graphic2 = go->GetComponent<engine::Image>();
  RegisterHandlers();
}

void CountdownButton::RegisterHandlers() {
  if (bound_) return;
  bound_ = true;
  engine::Ref<PointerEventListener> listener = PointerEventListener::Get(gameObject());
  engine::Ref<CountdownButton> self(this);
  auto handler = [self](int kind) {
    return [self, kind](engine::PointerEventData& e) {
      if (self) self->OnPress(kind, &e);
    };
  };
  listener->AddDownHandler(handler(kTriggerDown));
  listener->AddUpHandler(handler(kTriggerUp));
  listener->AddClickHandler(handler(kTriggerClick));
  // The button's click has no pointer data, so it passes null. OnPress dereferences the event only
  // for the three pointer kinds.
  if (button) {
    button->onClick.AddListener([self] {
      if (self) self->OnPress(kTriggerButton, nullptr);
    });
  }
}

void CountdownButton::OnPress(int kind, engine::PointerEventData* e) {
  // Only the kind chosen in triggerKind passes. Its default of 0 matches no trigger, so presses
  // reach no callback until it is set.
  if (state_ == kCounting || triggerKind != kind) return;
  switch (kind) {
    case kTriggerDown:
      if (onDown) onDown(*e);
      break;
    case kTriggerUp:
      if (onUp) onUp(*e);
      break;
    case kTriggerClick:
      if (onPointerClick) onPointerClick(*e);
      break;
    case kTriggerButton:
      if (onClick) onClick();
      break;
  }
}

float CountdownButton::Now() const { return useRealTime ? engine::Time::realtimeSinceStartup() : engine::Time::time(); }

void CountdownButton::Update() {
  if (state_ == kCounting) {
    TickCounting();
  } else if (state_ == kFinished) {
    Finish();
  }
}

void CountdownButton::TickCounting() {
  if (count < 1) return;
  // With an interval of 2 and a count of 3, total is 6. After 2.5 seconds 3.5 are left, n is 2 and
  // the fraction is (3.5 - 2) / 2 = 0.75; the inverted fill is 0.25.
  float left = total - (Now() - startTime);
  int n = IntervalsLeft(left, interval);
  if (n != remaining) {
    // Capped at count, so rounding in the division cannot show one interval more than was asked
    // for.
    remaining = std::min(n, count);
    if (remaining > 0) {
      UpdateCountText();
    } else if (state_ != kFinished) {
      SetState(kFinished);
      progress_ = 1;
    }
  }
  // Without a positive interval the countdown is over: nothing to divide by.
  float fraction = interval > 0 ? (left - interval * static_cast<float>(n - 1)) / interval : 0.0f;
  progress_ = engine::Mathf::Clamp01(fraction);
  float fill = engine::Mathf::Clamp01(invertFill ? 1 - fraction : fraction);
  if (fillImage) fillImage->SetFillAmount(fill);
}

void CountdownButton::Finish() {
  // The reset comes first so that onFinished can start a new countdown without having it wiped
  // afterwards.
  Reset();
  if (onFinished) onFinished();
}

void CountdownButton::Reset() {
  // Must run before colorSwitching is cleared below, since ApplyColors does nothing when it is off
  // and the counting colours would remain.
  ApplyColors(true);
  if (fillImage) fillImage->SetFillAmount(0);
  // Written directly, so the state hooks do not run on the return to idle.
  state_ = kIdle;
  invertFill = true;
  count = 0;
  remaining = -1;
  interval = 0;
  startTime = 0;
  colorSwitching = false;
  progress_ = 0;
  SetEnabled(false);
  total = 0;
  UpdateCountText();
}

void CountdownButton::UpdateCountText() {
  if (!countLabel) return;
  countLabel->SetText(remaining > 0 ? std::to_string(remaining) : std::string());
}

void CountdownButton::ApplyColors(bool idle) {
  if (!colorSwitching) return;
  if (graphic1) graphic1->SetColor(idle ? idleColor1 : countingColor1);
  if (graphic2) graphic2->SetColor(idle ? idleColor2 : countingColor2);
  if (countLabel) countLabel->SetColor(idle ? idleColor3 : countingColor3);
}

void CountdownButton::SetReverse(bool value) {
  reverse = value;
  // Depends on invertFill as well, so set that first, as StartOn does. The fill is clockwise when
  // both flags are equal.
  if (fillImage) fillImage->fillClockwise = invertFill == reverse;
}

// startTime is left alone, so time already run counts towards the new total: a count of 3 at an
// interval of 2 ends 6 seconds after the start. The label follows at the next tick, when remaining
// is recomputed.
void CountdownButton::SetCount(int n) {
  if (!enabled()) throw InvalidOperationError("the countdown button is disabled; its count cannot be set");
  if (n <= 0) throw std::invalid_argument("a countdown needs a count above 0, not " + std::to_string(n));
  count = n;
  total = interval * static_cast<float>(n);
  UpdateCountText();
}

// Reads the clock itself, so an expired countdown can finish here without waiting for Update. A
// countdown already in the finished state finishes at once.
void CountdownButton::CheckFinished() {
  if (count < 1 || state_ == kIdle) return;
  if (state_ == kCounting && IntervalsLeft(total - (Now() - startTime), interval) > 0) return;
  Finish();
}

engine::Ref<CountdownButton> CountdownButton::StartOn(const engine::Ref<engine::GameObject>& go, bool invertFill,
                                                      bool reverse, bool colorSwitching, bool useRealTime,
                                                      float interval) {
  if (!go) throw ArgumentNullError("a countdown needs an object");
  if (!go->activeSelf()) go->SetActive(true);
  engine::Ref<CountdownButton> c = go->GetComponent<CountdownButton>();
  if (!c) c = go->AddComponent<CountdownButton>();
  // Restarting a running countdown is allowed: this restores the idle colours and state, so
  // SetState below sees a real change. It also disables the component, hence the enabling that
  // follows.
  c->Reset();
  c->SetEnabled(true);
  c->interval = interval;
  c->invertFill = invertFill;
  c->SetReverse(reverse);
  c->colorSwitching = colorSwitching;
  c->count = 1;
  c->total = interval;
  c->UpdateCountText();
  c->ApplyColors(false);
  c->SetState(kCounting);
  c->useRealTime = useRealTime;
  // Read after useRealTime is set, so the start and later readings come from the same clock.
  c->startTime = c->Now();
  return c;
}

void CountdownButton::FinishOn(const engine::Ref<engine::GameObject>& go) {
  if (!go) return;
  // Unlike CheckFinished, this looks at neither state nor time left, so onFinished is raised even
  // for an idle countdown.
  if (engine::Ref<CountdownButton> c = go->GetComponent<CountdownButton>()) c->Finish();
}

}  // namespace kestrel::ui
