/*
 * Turns a match's old and new rank and points into either a finished display or a timed move
 * between the two. Bind finds the controls, SetData splits the numbers, and Show(true) picks from
 * them a step for the tier display and, if the bar moves, one for the points; Start sets them
 * running and Update feeds them the frame time. The steps hold no rank data and draw through the
 * widget that owns them, so SetData has to come before Show. A finishing step calls
 * CheckCompleted, which tells the listeners once neither step is still playing.
 */
#include "ui/result/RankChangeWidget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/Time.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "session/PlayerData.h"
#include "ui/LanguageManager.h"
#include "ui/RankBadge.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/result/ResultParts.h"

namespace kestrel::ui {

namespace {

using namespace result;



void SetFillScale(const engine::Ref<engine::Transform>& fill, float x) {
  if (fill) fill->SetLocalScale({x, 1, 1});
}

void SetSlider(const engine::Ref<engine::Slider>& slider, float value) {
  if (slider) slider->SetValue(value);
}

/// A number of the scripts' rank table; 0 for no answer or one that is not a number.
long RankNumber(int tier, const char* field) {
  // A script error is logged and becomes 0, which callers treat as "nothing to show": no tier
  // name, no points bar.
  try {
    return script::LuaCallbacks::Invoke<long>(script::LuaValue(std::string(RankChangeWidget::kRankTable)), tier,
                                              script::LuaValue(std::string(field)), 0);
  } catch (const std::exception& e) {
    Log::Error(std::string("rank change: the rank table's ") + field + " of tier " + std::to_string(tier) + ": " + e.what());
    return 0;
  }
}

std::string RankText(int tier, const char* field) {
  try {
    return script::LuaCallbacks::Invoke<std::optional<std::string>>(
               script::LuaValue(std::string(RankChangeWidget::kRankTable)), tier, script::LuaValue(std::string(field)),
               std::nullopt)
        .value_or(std::string());
  } catch (const std::exception& e) {
    Log::Error(std::string("rank change: the rank table's ") + field + " of tier " + std::to_string(tier) + ": " + e.what());
    return {};
  }
}

// --- the points steps ---

class ProgressStep : public RankStep {
 public:
  void Finish() override {
    // Lands on the exact new points however far the last frame overshot. It must come before the
    // base call, whose listeners may drop this step. The owner can be none here because Advance
    // also finishes an ownerless step.
    if (owner_) Apply(1);
    RankStep::Finish();
  }
  void Start() {
    RankStep::Play();
    ShowStart();
    Apply(0);
  }
  void ShowStart() {
    const int m = owner_->PointsMaximum();
    const int f = m >= 1 ? owner_->oldPoints / m : 0;
    SetFillScale(owner_->progressFill, std::clamp(static_cast<float>(f), 0.0f, 1.0f));
    if (m >= 1) SetText(owner_->progressLabel, RankChangeWidget::FormatPointsB(owner_->oldPoints, m));
  }
  void SetFill(float x) { SetFillScale(owner_->progressFill, std::clamp(x, 0.0f, 1.0f)); }
  // Draws the points at fraction t of the way from old to new. From 20 to 60 of 100, t = 0.5 gives
  // 40: the slider stands at 0.4 and the label reads "40 / 100".
  void Apply(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const int m = owner_->PointsMaximum();
    const float v = static_cast<float>(owner_->oldPoints) + t * static_cast<float>(owner_->newPoints - owner_->oldPoints);
    const bool moves = m >= 1 && owner_->newPoints != owner_->oldPoints;
    SetSlider(owner_->progressSlider, moves ? std::clamp(v / static_cast<float>(m), 0.0f, 1.0f) : 0.0f);
    if (m >= 1) SetText(owner_->progressLabel, RankChangeWidget::FormatPointsB(static_cast<int>(v), m));
  }
};

/// Kinds 1 (rise) and 2 (full): the bar runs from the second second to the second.
class ProgressStepRise : public ProgressStep {
 public:
  void Play() override {
    if (owner_) Start(); else RankStep::Play();
  }
  void Update(float dt) override {
    if (!Advance(dt)) return;
    // The old value holds for the first second, then the bar moves during the next: at 1.25 s
    // Apply gets 0.25. Finish is virtual, so the full variant adds its animation at this same
    // point.
    if (elapsed_ >= 2) {
      Finish();
    } else if (elapsed_ >= 1) {
      Apply(elapsed_ - 1);
    }
  }
};

class ProgressStepFull final : public ProgressStepRise {
 public:
  void Finish() override {
    if (owner_ && owner_->progressAnimator) owner_->progressAnimator->Play(RankChangeWidget::kFullState, 0);
    ProgressStep::Finish();
  }
};

class ProgressStepDrain final : public ProgressStep {
 public:
  void Play() override {
    if (owner_) Start(); else RankStep::Play();
  }
  void Update(float dt) override {
    if (!Advance(dt)) return;
    if (elapsed_ >= 2) {
      Finish();
    } else if (elapsed_ >= 1) {
      // The fill empties from 1 to 0 over the same second in which the slider and label move to
      // the new points.
      SetFill(2 - elapsed_);
      Apply(elapsed_ - 1);
    }
  }
  void Finish() override {
    if (owner_) SetFill(0);
    ProgressStep::Finish();
  }
};

// --- the tier steps ---

class TierStep : public RankStep {
 public:
  // Puts the badge at the new tier with one star more than the new count, the position a falling
  // rank leaves: for 2 new stars it shows 3, and PlayLoss follows.
  void ShowGainStart() { ShowStart(owner_->newStars + 1); }
  // The counterpart for a rising rank: one star fewer than the new count, held at 0, before
  // PlayGain.
  void ShowLossStart() { ShowStart(owner_->newStars == 0 ? 0 : owner_->newStars - 1); }
  /// The badge's gain or loss animation, with its sound.
  void PlayBadgeMove() {
    // badge() does not create one, unlike Badge(), so nothing moves or sounds until some earlier
    // call has made the badge.
    if (!owner_->badge()) return;
    if (owner_->oldRank < owner_->newRank) {
      owner_->badge()->PlayGain();
      PostSound(RankChangeWidget::kGainSound);
    } else {
      owner_->badge()->PlayLoss();
      PostSound(RankChangeWidget::kLossSound);
    }
  }

 private:
  void ShowStart(int stars) {
    if (RankBadge* b = owner_->Badge()) b->SetTierStars(owner_->newTier, stars);
    SetText(owner_->tierNameLabel, owner_->TierName(owner_->newTier));
  }
};

class TierStepStars final : public TierStep {
 public:
  void Update(float dt) override {
    if (!Advance(dt) || !Reached(0.5f)) return;
    // Sets the new rank first, because this also creates a badge that is still none, and
    // PlayBadgeMove needs one.
    owner_->ShowNewTier(true);
    PlayBadgeMove();
    owner_->ShowDelta();
    Finish();
  }
};

class TierStepHold final : public TierStep {
 public:
  void Update(float dt) override {
    if (!Advance(dt) || !Reached(1.0f)) return;
    owner_->ShowNoChange();
    Finish();
  }
};

class TierStepUnranked final : public TierStep {
 public:
  void Update(float dt) override {
    if (!Advance(dt) || !Reached(0.5f)) return;
    owner_->ShowNewSeries();
    Finish();
  }
};

class TierStepChange final : public TierStep {
 public:
  void Play() override {
    RankStep::Play();
    if (owner_) owner_->SetTierIcons(owner_->newTier);
  }
  void Update(float dt) override {
    if (!Advance(dt)) return;
    // Safe to dereference only after Advance returned true, since that call checks the owner.
    RankChangeWidget& w = *owner_;
    const bool up = w.oldTier < w.newTier;
    // The moments are tested in time order and independently, so one long frame that passes
    // several of them runs each in turn and skips none.
    if (Reached(0.5f)) {
      w.PlayTier(up ? RankChangeWidget::kUpState : RankChangeWidget::kDownState);
      PostSound(up ? RankChangeWidget::kTierUpSound : RankChangeWidget::kTierDownSound);
      w.ShowDelta();
    }
    // Moving up from 2004 to 3001, the badge shows tier 3 with 0 stars here, and gains its star at
    // 2.1667 s. A move down takes the two branches in between instead.
    if (Reached(0.6667f) && up) ShowLossStart();
    if (Reached(1.0833f) && w.newTier < w.oldTier) ShowGainStart();
    if (Reached(1.5f) && w.badge() && w.newRank < w.oldRank) {
      // Passing false keeps the up or down animation running; true would replace it with the plain
      // tier state.
      w.ShowNewTier(false);
      w.badge()->PlayLoss();
      PostSound(RankChangeWidget::kLossSound);
    }
    if (Reached(2.1667f) && w.badge() && w.oldRank < w.newRank) {
      w.ShowNewTier(false);
      w.badge()->PlayGain();
      PostSound(RankChangeWidget::kGainSound);
    }
    // Has to stay last: the listeners may destroy this step, so no member may be touched
    // afterwards.
    if (Reached(3.0f)) Finish();
  }
};

class TierStepPlacement final : public TierStep {
 public:
  void Play() override {
    RankStep::Play();
    if (!owner_) return;
    // Icons and badge are prepared while the placement series is still on view, so they are ready
    // when the groups swap at 1 s.
    owner_->SetTierIcons(owner_->newTier);
    StartStars();
  }
  void Update(float dt) override {
    if (!Advance(dt)) return;
    RankChangeWidget& w = *owner_;
    // Until now the series was shown without this match's result; this adds its mark.
    if (Reached(0.5f)) w.ShowNewSeries();
    if (Reached(1.0f)) {
      SetActive(w.tierGroup, true);
      SetActive(w.unrankedGroup, false);
      w.PlayTier(RankChangeWidget::kUpState);
    }
    if (Reached(1.1667f)) StartStars();
    if (Reached(2.6667f)) {
      w.ShowNewTier(false);
      PlayBadgeMove();
      Finish();
    }
  }

 private:
  void StartStars() {
    if (owner_->oldRank < owner_->newRank) {
      ShowLossStart();
    } else {
      ShowGainStart();
    }
  }
};

}  // namespace

// --- step base ---

void RankStep::Play() {
  // Start plays both steps before any Update, so a step that finishes early still finds the other
  // one playing and completion waits for it.
  playing_ = true;
  elapsed_ = previous_ = 0;
}

bool RankStep::Advance(float dt) {
  if (!playing_) return false;
  // Without an owner there is nothing to draw on, so the step finishes at once rather than leaving
  // completion waiting.
  if (!owner_) {
    Finish();
    return false;
  }
  // Reached tests the span from previous_ (excluded) to elapsed_ (included), so successive frames
  // neither miss a moment nor fire it twice.
  previous_ = elapsed_;
  elapsed_ += dt;
  return true;
}

void RankStep::Finish() {
  // Cleared before the listeners run, because CheckCompleted asks IsDone of this very step.
  playing_ = false;
  elapsed_ = previous_ = 0;
  // A listener may drop this step: call a copy.
  const Callback<> finished = finished_;
  finished();
}

// Does not call the listeners, so a step dropped in mid-run never counts as a completed one.
void RankStep::Reset() {
  finished_ = Callback<>();
  owner_ = nullptr;
  elapsed_ = previous_ = 0;
  playing_ = false;
}

// --- widget ---

RankChangeWidget::RankChangeWidget() = default;
RankChangeWidget::~RankChangeWidget() = default;

void RankChangeWidget::Bind(const engine::Ref<engine::Transform>& at) {
  // Binding forgets the completion listeners, even when there is no transform, so they have to be
  // added after Bind.
  completed_ = Callback<>();
  if (!at) return;
  root = at->gameObject();
  // Takes over the object's real state, since SetShown skips the call when the flag already
  // matches.
  shown_ = root->activeSelf();
  tierGroup = ObjectAt(at, kTierPath);
  tierAnimator = ComponentAt<engine::Animator>(at, kTierPath);
  badgeAnchor = at->Find(kBadgePath);
  tierNameLabel = ComponentAt<engine::Text>(at, kTierNamePath);
  progressGroup = ObjectAt(at, kPointsPath);
  deltaLabel = ComponentAt<engine::Text>(at, kDeltaPath);
  noChangeGroup = ObjectAt(at, kNoChangePath);
  noChangeLabel = ComponentAt<engine::Text>(at, kNoChangePath);
  progressLabel = ComponentAt<engine::Text>(at, kPointsLabelPath);
  progressHint = ComponentAt<engine::Text>(at, kPointsHintPath);
  progressSlider = ComponentAt<engine::Slider>(at, kPointsBarPath);
  progressAnimator = ComponentAt<engine::Animator>(at, kPointsBarPath);
  progressFill = at->Find(kPointsFillPath);
  unrankedGroup = ObjectAt(at, kUnrankedPath);
  seriesWinMarks.clear();
  seriesLossMarks.clear();
  for (auto [path, marks] : {std::pair{kWinMarksPath, &seriesWinMarks}, std::pair{kLossMarksPath, &seriesLossMarks}}) {
    // At most five marks are kept for wins and for losses, the number of digits ShowSeries reads.
    // The lists are cleared above so that a second Bind does not append to them.
    engine::Ref<engine::Transform> list = at->Find(path);
    for (int i = 0; list && i < list->childCount() && i < 5; ++i) marks->push_back(list->GetChild(i)->gameObject());
  }
  for (auto [path, icon] : {std::pair{kIconAPath, &iconA}, std::pair{kIconBPath, &iconB}}) {
    if (engine::Ref<engine::GameObject> go = ObjectAt(at, path)) {
      *icon = go->GetComponent<AtlasImage>();
      if (!*icon) *icon = go->AddComponent<AtlasImage>();
    }
  }
}

void RankChangeWidget::SetData(const std::shared_ptr<const net::LobbyRecord115>& record) {
  // Without a record the previous data stays in place.
  if (!record) return;
  protectedFlag = record->GetField6() != 0;
  oldRank = static_cast<int>(record->GetField0());
  // Rank 3002 splits into tier 3 and 2 stars.
  oldTier = oldRank / 1000;
  oldStars = oldRank % 1000;
  newRank = static_cast<int>(record->GetField1());
  newTier = newRank / 1000;
  newStars = newRank % 1000;
  oldPoints = static_cast<int>(record->GetField2());
  newPoints = static_cast<int>(record->GetField3());
  session::PlayerData& player = session::PlayerData::GetInstance();
  // The series comes from the player's stored data, not from the record. It is taken to include
  // this match already, as ShowOldSeries gets the earlier state by removing the newest digit.
  series = player.GetRecordInt(kSeriesKeyPrefix + std::to_string(player.GetPlayerId()), kSeriesField);
}

void RankChangeWidget::SetShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  SetActive(root, shown);
}

void RankChangeWidget::Show(bool animate) {
  if (!shown_) return;
  if (!animate) {
    // Drops the steps first, so that a later Update cannot draw over the final values.
    DropSteps();
    ShowNewTier(true);
    ShowNewProgress();
    return;
  }
  const auto check = Callback<>::Bind<&RankChangeWidget::CheckCompleted>(*this);
  // Existing steps are kept, which avoids adding the listener twice. They are chosen from the data
  // of that first call; for new data to choose again, Show(false) or Clear must drop them first.
  if (!tierStep_) {
    switch (GetTierChangeKind()) {
      case 1: tierStep_ = std::make_unique<TierStepStars>(); break;
      case 2: tierStep_ = std::make_unique<TierStepHold>(); break;
      case 3: tierStep_ = std::make_unique<TierStepUnranked>(); break;
      case 4: tierStep_ = std::make_unique<TierStepChange>(); break;
      case 5: tierStep_ = std::make_unique<TierStepPlacement>(); break;
      default: break;
    }
    if (tierStep_) {
      tierStep_->SetOwner(this);
      tierStep_->AddFinishedListener(check);
    }
  }
  if (tierStep_) {
    ShowOldTier();
  } else {
    ShowNewTier(true);
  }
  if (!progressStep_) {
    switch (GetProgressKind()) {
      case 1: progressStep_ = std::make_unique<ProgressStepRise>(); break;
      case 2: progressStep_ = std::make_unique<ProgressStepFull>(); break;
      case 3: progressStep_ = std::make_unique<ProgressStepDrain>(); break;
      default: break;
    }
    if (progressStep_) {
      progressStep_->SetOwner(this);
      progressStep_->AddFinishedListener(check);
    }
  }
  if (progressStep_) {
    ShowOldProgress();
  } else {
    ShowNewProgress();
  }
}

void RankChangeWidget::Start() {
  // Where no step exists, the new values simply appear at once.
  if (tierStep_) tierStep_->Play(); else ShowNewTier(true);
  if (progressStep_) progressStep_->Play(); else ShowNewProgress();
}

void RankChangeWidget::Update() {
  const float dt = engine::Time::deltaTime();
  if (tierStep_) tierStep_->Update(dt);
  // Tested only after the tier step has run, since a listener called from there may have dropped
  // both steps.
  if (progressStep_) progressStep_->Update(dt);
}

void RankChangeWidget::CheckCompleted() {
  // A missing step counts as done, so a match that leaves the points bar alone completes with the
  // tier step.
  if ((tierStep_ && !tierStep_->IsDone()) || (progressStep_ && !progressStep_->IsDone())) return;
  completed_();
}

void RankChangeWidget::DropSteps() {
  if (tierStep_) tierStep_->Reset();
  if (progressStep_) progressStep_->Reset();
  tierStep_.reset();
  progressStep_.reset();
}

void RankChangeWidget::Clear() {
  root = tierGroup = progressGroup = noChangeGroup = unrankedGroup = nullptr;
  tierAnimator = progressAnimator = nullptr;
  badgeAnchor = progressFill = nullptr;
  tierNameLabel = deltaLabel = noChangeLabel = progressLabel = progressHint = nullptr;
  progressSlider = nullptr;
  seriesWinMarks.clear();
  seriesLossMarks.clear();
  // The badge is released while the reference still holds it; dropping the reference first would
  // leave nothing to call.
  if (badge_) badge_->Release();
  badge_ = nullptr;
  iconA = iconB = nullptr;
  DropSteps();
}

// Chooses the tier step: 2003 to 2004 is 1 (stars), 2003 to 2003 is 2 (no change), 0 to 1 is 3
// (still in placement), 2003 to 3001 or 2000 to 0 is 4 (tier change), and 0 to 1002 is 5 (placed).
int RankChangeWidget::GetTierChangeKind() const {
  if (oldRank == newRank) return newTier != 0 ? 2 : 3;
  if (oldTier == newTier && newTier != 0) return 1;
  if (newTier == 0) return oldTier == 0 ? 3 : 4;
  return oldTier == 0 ? 5 : 4;
}

// Chooses the points step; 0 means the bar has nothing to play. With a maximum of 100 and a
// changed rank, 70 new points give 1 and 100 give 2. With an unchanged rank, any change in points
// gives 3.
int RankChangeWidget::GetProgressKind() const {
  const int m = PointsMaximum();
  if (protectedFlag || m <= 0 || oldTier == 0) return 0;
  if (oldRank != newRank) return newPoints < m ? 1 : 2;
  return newPoints != oldPoints ? 3 : 0;
}

// Counts the stars between the ranks, without a sign. Across a tier edge the lower tier's star
// count joins in: from 2004 to 3001, with 5 stars in tier 2, it is 5 + 1 - 4 = 2, and the same for
// the way back.
int RankChangeWidget::GetStarDelta() const {
  if (newTier == oldTier) return std::abs(newStars - oldStars);
  if (newTier < oldTier) return std::abs(TierStars(newTier) + oldStars - newStars);
  return std::abs(TierStars(oldTier) + newStars - oldStars);
}

RankBadge* RankChangeWidget::Badge() {
  // Created on first use and then reused; callers still test the result for none.
  if (!badge_) badge_ = RankBadge::Create(4, badgeAnchor);
  return badge_.get();
}

std::string RankChangeWidget::TierName(int tier) const {
  const long id = RankNumber(tier, kNameField);
  return id == 0 ? std::string() : Lang::Get(static_cast<int>(id));
}

int RankChangeWidget::TierStars(int tier) const { return static_cast<int>(RankNumber(tier, kStarsField)); }
// Uses the new tier's maximum for the old points too, and asks the scripts again on each call,
// including every frame in which the bar moves.
int RankChangeWidget::PointsMaximum() const { return static_cast<int>(RankNumber(newTier, kPointsField)); }

std::string RankChangeWidget::DeltaText() const {
  return std::string(oldRank < newRank ? kGainPrefix : kLossPrefix) + std::to_string(GetStarDelta());
}

void RankChangeWidget::ShowDelta() {
  if (!deltaLabel) return;
  deltaLabel->gameObject()->SetActive(true);
  deltaLabel->SetText(DeltaText());
}

void RankChangeWidget::ShowNoChange() {
  SetActive(noChangeGroup, true);
  // Losing all points without losing rank, such as 30 to 0, has a text of its own.
  SetText(noChangeLabel, Lang::Get(oldPoints > 0 && newPoints == 0 ? kNoChangeLostText : kNoChangeText));
}

void RankChangeWidget::PlayTier(const char* state) {
  if (tierAnimator) tierAnimator->Play(state, 0);
}

void RankChangeWidget::SetTierIcons(int tier) {
  const std::string icon = RankText(tier, kIconField);
  // Without an icon name the present sprites stay.
  if (icon.empty()) return;
  for (const auto& image : {iconA, iconB}) {
    if (image) image->SetSpriteName(kIconFolder + icon);
  }
}

void RankChangeWidget::ShowOldTier() {
  if (oldTier <= 0) {
    SetActive(tierGroup, false);
    SetActive(unrankedGroup, true);
    ShowOldSeries();
  } else {
    SetActive(tierGroup, true);
    SetActive(unrankedGroup, false);
    PlayTier(kTierState);
    if (RankBadge* b = Badge()) b->SetValue(oldRank);
    SetText(tierNameLabel, TierName(oldTier));
  }
  // Hides both outcome labels, so the result does not show before the steps reveal it.
  if (deltaLabel) deltaLabel->gameObject()->SetActive(false);
  SetActive(noChangeGroup, false);
}

void RankChangeWidget::ShowNewTier(bool playState) {
  const auto hideDelta = [this] {
    if (deltaLabel) deltaLabel->gameObject()->SetActive(false);
  };
  if (newTier <= 0) {
    SetActive(tierGroup, false);
    SetActive(unrankedGroup, true);
    ShowNewSeries();
    hideDelta();
    SetActive(noChangeGroup, false);
    return;
  }
  SetActive(tierGroup, true);
  SetActive(unrankedGroup, false);
  if (playState) PlayTier(kTierState);
  if (RankBadge* b = Badge()) {
    b->SetValue(newRank);
    b->Refresh();
  }
  SetText(tierNameLabel, TierName(newTier));
  switch (GetTierChangeKind()) {
    case 1:
    case 4:
      ShowDelta();
      SetActive(noChangeGroup, false);
      break;
    case 2:
      hideDelta();
      ShowNoChange();
      break;
    // Only a finished placement gets here, as a new tier of 0 returned above; it has no star
    // difference to show.
    default:
      hideDelta();
      SetActive(noChangeGroup, false);
      break;
  }
}

// Reads digits from the least significant, so the first mark is the oldest result: 211 lights wins
// in places 0 and 1 and a loss in place 2. A digit of 0 leaves both marks of its place off.
void RankChangeWidget::ShowSeries(int64_t v) {
  for (size_t j = 0; j < 5; ++j) {
    if (j < seriesWinMarks.size()) SetActive(seriesWinMarks[j], v % 10 == 1);
    if (j < seriesLossMarks.size()) SetActive(seriesLossMarks[j], v % 10 == 2);
    v /= 10;
  }
}

void RankChangeWidget::ShowNewSeries() { ShowSeries(series); }

void RankChangeWidget::ShowOldSeries() {
  // The newest result is the most significant digit.
  int64_t v = series;
  for (int64_t p = 1; p <= 10000; p *= 10) {
    // Finds the top digit's place and cuts that digit off: 211 stops at p = 100 and becomes 11,
    // and a single digit becomes 0, with no marks. Values above five digits pass unchanged.
    if (v < 10 * p) {
      v %= p;
      break;
    }
  }
  ShowSeries(v);
}

// Also guards the divisions below, which need a maximum of at least 1.
bool RankChangeWidget::PointsShown() const { return PointsMaximum() >= 1 && !protectedFlag && oldTier != 0; }

void RankChangeWidget::ShowOldProgress() {
  if (!PointsShown()) {
    SetActive(progressGroup, false);
    return;
  }
  SetActive(progressGroup, true);
  const int m = PointsMaximum();
  const float g = std::clamp(static_cast<float>(oldPoints) / static_cast<float>(m), 0.0f, 1.0f);
  SetSlider(progressSlider, g);
  SetFillScale(progressFill, g);
  SetText(progressLabel, FormatPointsA(std::min(oldPoints, m), m));
  SetText(progressHint, Lang::Get(newPoints < oldPoints ? kPointsDownHint : kPointsUpHint));
}

void RankChangeWidget::ShowNewProgress() {
  if (!PointsShown()) {
    SetActive(progressGroup, false);
    return;
  }
  SetActive(progressGroup, true);
  const int m = PointsMaximum();
  const float g = std::clamp(static_cast<float>(newPoints) / static_cast<float>(m), 0.0f, 1.0f);
  SetSlider(progressSlider, g);
  // The fill marks the old points but never passes the slider: 40 to 70 of 100 gives fill 0.4 and
  // slider 0.7, while 70 to 40 gives 0.4 for both.
  SetFillScale(progressFill, std::clamp(static_cast<float>(oldPoints) / static_cast<float>(m), 0.0f, g));
  SetText(progressLabel, FormatPointsA(std::min(newPoints, m), m));
  SetText(progressHint, Lang::Get(newPoints < oldPoints ? kPointsDownHint : kPointsUpHint));
}

std::string RankChangeWidget::FormatPointsA(int points, int maximum) {
  return std::to_string(points) + "/" + std::to_string(maximum);
}

std::string RankChangeWidget::FormatPointsB(int points, int maximum) {
  return std::to_string(points) + " / " + std::to_string(maximum);
}

}  // namespace kestrel::ui
