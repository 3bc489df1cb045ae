/*
 * Keeps the roster overlay in step with the match data: opening the view builds a presenter over
 * the prefab and subscribes to the source's events, which then reach the presenter's entries. Each
 * late update redraws the countdown until the first model update stops it for good. View messages
 * take a separate path: kind 0 changes the ready flags in the current match holder, and kind 5
 * marks a player from the shared preparation state.
 */
#include "ui/selection/prep/MatchRosterView.h"

#include <stdexcept>

#include "battle/match/CurrentMatchHolder.h"
#include "engine/DateTime.h"
#include "net/lobby/lobby.gen.h"
#include "ui/PointerEventListener.h"
#include "ui/ViewManager.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/PrepMessages.h"

namespace kestrel::ui {

namespace {
constexpr const char* kView = "match roster";

Ticks Now() { return Ticks(engine::DateTime::Now().Ticks()); }
}  // namespace

// Keeps the previous kind when the data is no ViewArgs, is empty or does not begin with an int.
void SharedOpenerView::OnShow(const std::any& data) {
  if (const auto* args = std::any_cast<ViewArgs>(&data)) {
    if (!args->empty()) {
      if (const int* kind = std::any_cast<int>(&args->front())) openerKind_ = *kind;
    }
  }
}

MatchRosterView::~MatchRosterView() = default;

void MatchRosterView::OnAddListeners() {
  PointerEventListener::Get(BindChild(gameObject()->transform(), kButtonPath)->gameObject())
      ->AddClickHandler([this](engine::PointerEventData&) { OnButtonClicked(); });
}

// Needs the source, the icons and the state, in that order. Only the first open with a valid
// source builds the presenter and subscribes; later ones replace just the state. After an open
// without a source, source_ is still null, so the next open tries again.
void MatchRosterView::OnShow(const std::any& data) {
  const auto* args = std::any_cast<ViewArgs>(&data);
  if (!args || args->size() < 3) throw std::out_of_range("match roster: opened without the source, the icons and the state");
  if (!source_) {
    source_ = ExactPayload<IMatchSelectionData>(*args, 0);
    characters_ = ExactPayload<CharacterIconSource>(*args, 1);
    if (source_) {
      countdown_ = std::make_unique<CountdownTimer>(Ticks(source_->GetCountdownEnd().Ticks()));
      presenter_ = std::make_unique<MatchRosterPresenter>();
      presenter_->Bind(gameObject()->transform(), source_, characters_);
      Subscribe(true);
    } else {
      Log::Error(std::string(kView) + ": opened without the match data");
    }
  }
  state_ = ExactPayload<MatchPrepState>(*args, 2);
}

// The callbacks are bound afresh on both paths, so removal relies on a second bind of the same
// method and object matching the first. They point at this view and must be removed before it
// goes.
void MatchRosterView::Subscribe(bool on) {
  if (!source_) return;
  IMatchSelectionData& s = *source_;
  const auto wait = Callback<>::Bind<&MatchRosterView::OnWaitOver>(*this);
  const auto done = Callback<int32_t>::Bind<&MatchRosterView::OnPlayerDone>(*this);
  const auto progress = Callback<int32_t, float>::Bind<&MatchRosterView::OnPlayerProgress>(*this);
  if (on) {
    s.ModelUpdated = s.ModelUpdated + wait;
    s.MemberMarked = s.MemberMarked + done;
    s.MemberProgressChanged = s.MemberProgressChanged + progress;
  } else {
    s.ModelUpdated = s.ModelUpdated - wait;
    s.MemberMarked = s.MemberMarked - done;
    s.MemberProgressChanged = s.MemberProgressChanged - progress;
  }
}

void MatchRosterView::OnDestroying() {
  Subscribe(false);
  if (presenter_) presenter_->Release();
}

void MatchRosterView::OnLateUpdate() {
  BaseView::OnLateUpdate();
  if (!presenter_) return;
  if (!stopped_ && countdown_) {
    const Ticks now = Now();
    if (countdown_->ShouldRefresh(now)) presenter_->SetRemaining(engine::TimeSpan(countdown_->Remaining(now).count()));
  }
  presenter_->Update();
}

void MatchRosterView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  switch (PrepKind(args)) {
    case 0: {
      auto m = PrepPayload<net::Lobby1016Request>(args, 1, kView);
      // A zero field 1 leaves the holder untouched; otherwise only the value 4 in field 2 sets the
      // player ready, and another value clears the flag.
      if (!m || !m->GetField1()) return;
      const auto player = static_cast<int32_t>(m->GetField0());
      battle::CurrentObjectHolder& holder = battle::CurrentObjectHolder::GetInstance();
      if (m->GetField2() == 4) {
        holder.SetReady(player);
      } else {
        holder.ClearReady(player);
      }
      break;
    }
    case 5:
      if (IsVisible() && presenter_ && state_ && state_->modeId == 4 && state_->sideKind == 1) {
        presenter_->MarkPlayer(state_->markedPlayer.GetValue());
      }
      break;
    default: break;
  }
}

// Runs on each ModelUpdated. The presenter needs no check here, since OnShow creates it before
// subscribing.
void MatchRosterView::OnWaitOver() {
  stopped_ = true;
  countdown_ = std::make_unique<CountdownTimer>(Ticks(0));
  presenter_->SetCountdownShown(false);
  presenter_->ResetEntries();
}

void MatchRosterView::OnPlayerDone(const int32_t& id) {
  if (!source_->IsExcluded(id)) presenter_->SetPlayerDone(id);
}

void MatchRosterView::OnPlayerProgress(const int32_t& id, const float& value) {
  if (!source_->IsExcluded(id)) presenter_->SetPlayerProgress(id, value);
}

void MatchRosterView::OnButtonClicked() {
  if (ViewManager* views = GetManager()) views->Open<SharedOpenerView>(kOpenerLayer, ViewArgs{kOpenerKind});
}

}  // namespace kestrel::ui
