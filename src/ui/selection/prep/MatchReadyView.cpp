/*
 * Runs the last preparation step: the roster of players and, in mode 4 for side kind 1, a button
 * to volunteer for the mark or withdraw from it. Message 100 delivers source, icons and state; the
 * source's events then drive the roster until the view is destroyed. UpdateMode derives the button
 * mode from the marked player in the shared state, and UpdateButton draws it, so they run in that
 * order. A click just sends a request, and the button changes once message 5 reports the new
 * state. ScreenFitRow is separate and shrinks a row of cells to fit narrow screens.
 */
#include "ui/selection/prep/MatchReadyView.h"

#include "engine/Screen.h"
#include "ui/LanguageManager.h"
#include "ui/ViewManager.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/selection/CharacterSelectView.h"
#include "ui/selection/SelectionHooks.h"
#include "ui/selection/MatchSelectionData.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/MatchRequests.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/PrepMessages.h"
#include "ui/selection/prep/RosterEntries.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui {

namespace {
/// The music state of the ready step.
constexpr int kReadyMusicState = 4;
}  // namespace

// The width is measured once, here, so later changes to cellCount or the grid do not count. Five
// cells of 200 with spacing 10 give 5 * 200 + 4 * 10 = 1040.
void ScreenFitRow::Awake() {
  rect_ = engine::RectTransform::Of(gameObject());
  grid_ = gameObject()->GetComponent<engine::GridLayoutGroup>();
  if (!grid_) return;
  const float n = static_cast<float>(cellCount);
  contentWidth_ = grid_->cellSize.x * n + grid_->spacing.x * (n - 1);
}

// Works in units of a screen 1080 high, so 1440 x 1080 and 960 x 720 both give a width of 1440.
// With the row at x = 40 the margin is 80; content 1700 wide does not fit, and the scale becomes
// (1440 - 80) / 1700 = 0.8. The test for a positive content width also keeps the division from
// dividing by zero.
void ScreenFitRow::Update() {
  if (!rect_) return;
  referenceWidth = 1080.0f / static_cast<float>(engine::Screen::height()) * static_cast<float>(engine::Screen::width());
  const float margin = 2 * rect_->anchoredPosition().x;
  if (contentWidth_ > 0 && referenceWidth < margin + contentWidth_) {
    const float s = (referenceWidth - margin) / contentWidth_;
    transform()->SetLocalScale({s, s, s});
    appliedScale_ = s;
  } else {
    // Goes back to full size when the row fits again, for example after the window was widened.
    transform()->SetLocalScale({1, 1, 1});
  }
}

MatchReadyView::~MatchReadyView() = default;

void MatchReadyView::OnBindControls() {
  engine::Ref<engine::Transform> root = gameObject()->transform();
  engine::Ref<engine::GameObject> rosterObject = BindChild(root, kRosterPath)->gameObject();
  roster_ = rosterObject->AddComponent<ReadyRosterPanel>();
  button_ = BindChild<engine::Button>(root, kButtonPath);
  label_ = BindChild<engine::Text>(root, kLabelPath);
  buttonObject_ = button_->gameObject();
  // The button starts hidden, and buttonMode_ is set to match, since UpdateButtonLabel works from
  // that mode.
  buttonObject_->SetActive(false);
  buttonMode_ = kHidden;
}

void MatchReadyView::OnAddListeners() {
  button_->onClick.AddListener([this] { OnButtonClicked(); });
}

void MatchReadyView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  switch (PrepKind(args)) {
    case 0: Rebuild(); break;
    case 5:
      // The mark itself is read from the shared state, so that must have been updated before this
      // message arrives. A hidden view skips the redraw.
      if (IsVisible() && state_) {
        UpdateMode();
        UpdateButton();
      }
      break;
    case 100: Show(args); break;
    case 101: PlayTransition(false); break;
    default: break;
  }
}

// The message needs four elements, the kind included, or it throws before anything changes.
void MatchReadyView::Show(const ViewArgs& args) {
  if (args.size() < 4) throw std::out_of_range("match ready view: message 100 needs the source, the icons and the state");
  // Source and icons are taken once, so showing the step again does not subscribe a second time,
  // which would run each handler twice. The state is replaced on each message.
  if (!source_) {
    source_ = ExactPayload<IMatchSelectionData>(args, 1);
    characters_ = ExactPayload<CharacterIconSource>(args, 2);
    Subscribe(true);
    if (source_) roster_->Bind(source_, characters_);
  }
  state_ = ExactPayload<MatchPrepState>(args, 3);
  roster_->SetShown(true);
  SelectionHooks::SetMusicState(kReadyMusicState);
  PlayTransition(true);
  UpdateMode();
  UpdateButton();
}

// Redraws from the existing buttonMode_ without deriving it again, so a button hidden by Rebuild
// stays hidden.
void MatchReadyView::OnShow(const std::any& /*data*/) {
  if (state_) UpdateButton();
}

void MatchReadyView::OnHide() { PlayTransition(false); }

// The callbacks are bound to this object, so they must leave the source, which is shared and may
// outlive the view.
void MatchReadyView::OnDestroying() {
  Subscribe(false);
  if (roster_) roster_->Release();
}

// Removal builds the callbacks anew instead of storing them, so it relies on callbacks with the
// same method and object comparing equal. Both branches must list the same events, or a binding
// would remain after destruction.
void MatchReadyView::Subscribe(bool on) {
  if (!source_) return;
  IMatchSelectionData& s = *source_;
  const auto model = Callback<>::Bind<&MatchReadyView::Rebuild>(*this);
  const auto done = Callback<int32_t>::Bind<&MatchReadyView::OnPlayerDone>(*this);
  const auto progress = Callback<int32_t, float>::Bind<&MatchReadyView::OnPlayerProgress>(*this);
  const auto update = Callback<int32_t, int32_t>::Bind<&MatchReadyView::OnPlayerUpdate>(*this);
  if (on) {
    s.ModelUpdated = s.ModelUpdated + model;
    s.MemberMarked = s.MemberMarked + done;
    s.MemberProgressChanged = s.MemberProgressChanged + progress;
    s.MemberValueChanged = s.MemberValueChanged + update;
  } else {
    s.ModelUpdated = s.ModelUpdated - model;
    s.MemberMarked = s.MemberMarked - done;
    s.MemberProgressChanged = s.MemberProgressChanged - progress;
    s.MemberValueChanged = s.MemberValueChanged - update;
  }
}

bool MatchReadyView::IsMarkedMode() const { return state_ && state_->modeId == 4 && state_->sideKind == 1; }

// Switches from choosing steps to the roster alone; reached by message 0 and by the source's
// ModelUpdated event. Without a view manager the roster and button are still reset.
void MatchReadyView::Rebuild() {
  if (ViewManager* views = GetManager()) {
    views->Hide<SlotAssignView>();
    views->Hide<CharacterSelectView>();
    views->Hide<LoadoutStepView>();
    views->Hide<ContentOnlyView>();
    // Kind 9 hides the preparation screen's content with its tabs; the title lies outside that
    // content, so the text set by kind 8 stays visible.
    views->SendToView<MatchPrepView>(ViewArgs{9});
    views->SendToView<MatchPrepView>(ViewArgs{8, state_ && state_->sideKind == 1 ? kSideOneTitle : kOtherTitle});
  }
  if (roster_) {
    roster_->SetShown(true);
    roster_->SetDetailShown(false);
    roster_->ResetStates();
  }
  if (ViewManager* views = GetManager()) {
    views->SetLayer<MatchPrepView>(kFrontLayer, true);
    views->SetLayer<MatchRosterView>(kFrontLayer, true);
    views->SetLayer<MatchReadyView>(kFrontLayer, true);
    views->SetLayer<ContentOnlyView>(kFrontLayer, true);
  }
  // Set directly and not through UpdateMode, so the button disappears even if nobody is marked.
  buttonMode_ = kHidden;
  UpdateButtonLabel();
}

// Outside mode 4 with side kind 1 the old button mode is kept; UpdateButton hides the button there
// without looking at it.
void MatchReadyView::UpdateMode() {
  if (!IsMarkedMode()) return;
  // The local player is tested first because HasValue is true for that mark too. A mark on
  // somebody else hides the button, so one player at a time can hold it.
  if (state_->markedPlayer.IsLocalPlayer()) {
    buttonMode_ = kLocalMarked;
  } else if (state_->markedPlayer.HasValue()) {
    buttonMode_ = kHidden;
  } else {
    buttonMode_ = kNobodyMarked;
  }
}

void MatchReadyView::UpdateButton() {
  if (IsMarkedMode()) {
    // Activating comes before the label step, which turns the button off again for kHidden.
    if (!buttonObject_->activeInHierarchy()) buttonObject_->SetActive(true);
    UpdateButtonLabel();
    // With nobody marked this passes PlayerIdHolder::kNone, the smallest 64-bit integer.
    roster_->HighlightPlayer(state_->markedPlayer.GetValue());
  } else if (buttonObject_->activeInHierarchy()) {
    buttonObject_->SetActive(false);
  }
}

void MatchReadyView::UpdateButtonLabel() {
  switch (buttonMode_) {
    case kNobodyMarked:
    case kLocalMarked:
      if (!buttonObject_->activeSelf()) buttonObject_->SetActive(true);
      label_->SetText(Lang::Get(buttonMode_ == kNobodyMarked ? kVolunteerText : kWithdrawText));
      break;
    case kHidden:
      if (buttonObject_->activeSelf()) buttonObject_->SetActive(false);
      break;
    default: break;
  }
}

// Request 0 asks for the mark and 1 gives it up, the same codes ApplyMarkedPlayer reads from the
// answer. Nothing changes locally, and a hidden button sends nothing.
void MatchReadyView::OnButtonClicked() {
  if (buttonMode_ == kLocalMarked) {
    MatchRequests::SendMarkRequest(1);
  } else if (buttonMode_ == kNobodyMarked) {
    MatchRequests::SendMarkRequest(0);
  }
}

// Like the two handlers below, drops ids the source excludes before they reach the roster.
void MatchReadyView::OnPlayerDone(const int32_t& id) {
  if (source_ && !source_->IsExcluded(id)) roster_->MarkDone(id);
}

void MatchReadyView::OnPlayerProgress(const int32_t& id, const float& fraction) {
  if (source_ && !source_->IsExcluded(id)) roster_->SetProgress(id, fraction);
}

void MatchReadyView::OnPlayerUpdate(const int32_t& id, const int32_t& value) {
  if (source_ && !source_->IsExcluded(id)) roster_->UpdateMember(id, value);
}

// Plays the view's own state and the roster's together; the roster part is skipped while no roster
// is bound.
void MatchReadyView::PlayTransition(bool show) {
  PlayViewState(gameObject(), show ? kShowState : kHideState);
  if (!roster_) return;
  if (show) {
    roster_->PlayShow();
  } else {
    roster_->PlayHide();
  }
}

}  // namespace kestrel::ui
