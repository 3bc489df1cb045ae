/*
 * Fills the message box and the countdown from a std::any argument, and sends a scroll view back
 * to its top. The show steps cast the argument to the type they expect and write into controls
 * found while binding, so binding must come first. A message box gains a click listener at each
 * show and loses them on hide. The countdown view reads the clock and hands the time to its panel,
 * which compares it with an end time fixed at show.
 */
#include "ui/MessageViews.h"

#include <algorithm>
#include <chrono>

#include "battle/ports/Prompts.h"

#include "core/Log.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"
#include "ui/LanguageManager.h"
#include "ui/ViewCommands.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {
// A function-local static is built on first use, so the default action can be set before a box
// exists. It is one value shared by every box.
std::function<void()>& DefaultAction() {
  static std::function<void()> action;
  return action;
}
}  // namespace

void MessageBoxView::SetDefaultAction(std::function<void()> action) { DefaultAction() = std::move(action); }

void MessageBoxView::AddClickAction(const engine::Ref<engine::Button>& button, std::function<void()> action) {
  if (!button) return;
  if (!action) {
    action = [] {
      if (DefaultAction()) DefaultAction()();
    };
  }
  button->onClick.AddListener(std::move(action));
}

MessageBoxView::MessageBoxView() { SetName(kPrefabName); }

void MessageBoxView::OnBindControls() {
  const engine::Ref<engine::Transform> view = gameObject()->transform();
  title_ = BindChild<engine::Text>(view, kTitlePath);
  titleRoot_ = BindChild(view, kTitleRootPath)->gameObject();
  button_ = BindChild<engine::Button>(view, kButtonPath);
  // The label's path is relative to the button, not to the view root.
  buttonLabel_ = BindChild<engine::Text>(button_->transform(), kButtonLabelPath);
  buttonFooter_ = BindChild(view, kButtonFooterPath)->gameObject();
  plainFooter_ = BindChild(view, kPlainFooterPath)->gameObject();
}

void MessageBoxView::OnShow(const std::any& data) {
  const ViewArgs* args = std::any_cast<ViewArgs>(&data);
  if (!args || args->size() < 3) Log::Warning("message box: fewer than three elements; the missing ones are absent");
  // Yields null past the end of the array or when there is no array, so the readers below need one
  // null test for both cases.
  auto at = [args](size_t i) -> const std::any* { return args && i < args->size() ? &(*args)[i] : nullptr; };
  auto text = [&](size_t i) {
    const std::any* a = at(i);
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The match is
    // exact: an element holding a const char* is not a std::string and reads as empty text.
    const std::string* s = a ? std::any_cast<std::string>(a) : nullptr;
    return s ? *s : std::string();
  };
  const std::string title = text(0);
  title_->SetText(title);
  titleRoot_->SetActive(!title.empty());
  buttonLabel_->SetText(text(1));
  const std::any* a2 = at(2);
  // The element must hold a std::function<void()> itself; a bare lambda in the std::any does not
  // match. An empty function counts as no action too.
  const std::function<void()>* action = a2 ? std::any_cast<std::function<void()>>(a2) : nullptr;
  const bool hasAction = action && *action;
  // A box without an action of its own still carries the default one on its (hidden) button.
  AddClickAction(button_, hasAction ? *action : std::function<void()>());
  button_->gameObject()->SetActive(hasAction);
  buttonFooter_->SetActive(hasAction);
  plainFooter_->SetActive(!hasAction);
  const std::any* a3 = at(3);
  const bool* extra = a3 ? std::any_cast<bool>(a3) : nullptr;
  // The extra element is optional in the prefab. It is set on every show, so a flag from an
  // earlier show does not linger.
  if (engine::Ref<engine::Transform> child = plainFooter_->transform()->Find(kPlainFooterExtraPath)) {
    child->gameObject()->SetActive(extra && *extra);
  }
}

void MessageBoxView::OnHide() {
  // Without this the next show would add a second listener, and one click would run the old action
  // as well as the new one.
  if (button_) button_->onClick.RemoveAllListeners();
}

// ---- the countdown

void CountdownPanel::Init(const engine::Ref<engine::Transform>& root) {
  root_ = root->gameObject();
  message_ = BindChild<engine::Text>(root, kMessagePath);
  time_ = BindChild<engine::Text>(root, kTimePath);
  ViewCommands::Refresh(kRefreshedView,
                        ViewArgs{true, settings::BattleSettings::GetInstance().SharedGroupA.Values[1]});
}

// Both casts drop the fraction and both counts wrap at 60. For 3725.9 s the minutes are 62 % 60 =
// 2 and the seconds 3725 % 60 = 5.
std::string CountdownPanel::FormatRemaining(Ticks span) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(span).count() % 60;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count() % 60;
  return engine::FormatText(kFormat, static_cast<int>(minutes), static_cast<int>(seconds));
}

// The timer holds an absolute end, so late or skipped ticks do not lengthen the countdown. Showing
// again replaces the timer and starts over. Later ticks must use the same clock as this start
// time.
void CountdownPanel::Show(Ticks now, Ticks duration, const std::string& name, int32_t mode) {
  timer_ = std::make_unique<CountdownTimer>(now + duration);
  const LanguageManager& lm = LanguageManager::GetInstance();
  // A prefab without one of the texts (logged when bound) still counts down.
  if (message_) message_->SetText(mode == 1 ? lm.GetTextFormatted(kNamedText, {name}) : lm.GetText(kPlainText));
  if (time_) time_->SetText(FormatRemaining(timer_->Remaining(now)));
  // The first refresh is now; the next at least a second later.
  timer_->ShouldRefresh(now);
}

void CountdownPanel::Tick(Ticks now) {
  // Ticks that arrive before the first show find no timer and do nothing.
  if (timer_ && timer_->ShouldRefresh(now) && time_) time_->SetText(FormatRemaining(timer_->Remaining(now)));
}

void CountdownPanel::Hide() {
  if (root_) root_->SetActive(false);
}

CountdownView::CountdownView() { SetName(kPrefabName); }

Ticks CountdownView::Now() {
  return std::chrono::duration_cast<Ticks>(std::chrono::duration<double>(engine::Time::realtimeSinceStartupAsDouble()));
}

void CountdownView::OnBindControls() { panel_.Init(gameObject()->transform()); }

void CountdownView::OnShow(const std::any& data) {
  // The battle's death notice comes as the game's own record: a name, its seconds and a mode.
  if (const auto* notice = std::any_cast<battle::DeathNoticeData>(&data)) {
    // A negative length becomes zero, so the end is never before the start. Going through seconds
    // as a double keeps fractions such as 2.5 s.
    const auto seconds = std::chrono::duration<double>(std::max(0.0f, notice->seconds));
    panel_.Show(Now(), std::chrono::duration_cast<Ticks>(seconds), notice->displayName, notice->value);
    return;
  }
  const ViewArgs* args = std::any_cast<ViewArgs>(&data);
  // The other accepted form is an argument array with the record as its first element; further
  // elements are ignored.
  const CountdownData* d = args && !args->empty() ? std::any_cast<CountdownData>(&(*args)[0]) : nullptr;
  if (!d) {
    Log::Warning("countdown: no countdown record");
    return;
  }
  panel_.Show(Now(), d->duration, d->name, d->mode);
}

void CountdownView::OnUpdate() {
  BaseView::OnUpdate();
  panel_.Tick(Now());
}

// ---- scroll views

void ScrollToTop::Awake() { scroll_ = gameObject()->GetComponent<engine::ScrollRect>(); }

void ScrollToTop::OnEnable() {
  // The normalized position runs from 0 at the bottom to 1 at the top.
  if (scroll_) scroll_->SetVerticalNormalizedPosition(1);
}

}  // namespace kestrel::ui
