/*
 * Replays a roll that is already decided: the record fixes win or miss, and random numbers only
 * choose where the needle rests. Bind comes first, then SetData, then SetShown, whose first call
 * starts the states that Update advances: wait, swing, pause, result, done. A tween moves the
 * needle while Update's own clock places the ticks and ends the swing. Chances are held in
 * permille, become fractions for the bars and are divided by ten for the labels.
 */
#include "ui/result/ChanceRollGauge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/Time.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "ui/LanguageManager.h"
#include "ui/result/ResultParts.h"

namespace kestrel::ui {

namespace {

using namespace result;

// Seconds at which the needle turns, in rising order; from 0.568 on the gaps widen, so it slows
// down. The last one has to equal kSwing, because StartSwing scales the keys by it while the ticks
// use these times unscaled.
constexpr float kKeyTimes[] = {0.0f, 0.05f, 0.167f, 0.308f, 0.433f, 0.568f, 0.775f, 1.283f, 2.05f, 4.0f};


void PlayState(const engine::Ref<engine::Animator>& animator, const char* state) {
  if (animator) animator->Play(state, 0);
}


/// A whole number in [a, b); a when b is not above a.
int64_t Next(std::minstd_rand& random, int64_t a, int64_t b) {
  // The distribution needs a lower bound no greater than its upper one, so an empty range has to
  // be caught here.
  if (b <= a) return a;
  return std::uniform_int_distribution<int64_t>(a, b - 1)(random);
}

}  // namespace

ChanceRollGauge::ChanceRollGauge() { tickTimes_.reserve(std::size(kKeyTimes)); }

void ChanceRollGauge::Bind(const engine::Ref<engine::Transform>& at) {
  if (!at) return;
  root = at->gameObject();
  rollContent = ObjectAt(at, kRollPath);
  rollAnimator = ComponentAt<engine::Animator>(at, kRollPath);
  winContent = ObjectAt(at, kWinPath);
  winAnimator = ComponentAt<engine::Animator>(at, kWinPath);
  chanceLabel = ComponentAt<engine::Text>(at, kChancePath);
  baseBar = ComponentAt<engine::RectTransform>(at, kBaseBarPath);
  totalBar = ComponentAt<engine::RectTransform>(at, kTotalBarPath);
  needle = ComponentAt<engine::Slider>(at, kNeedlePath);
  bonusLabel = ComponentAt<engine::Text>(at, kBonusPath);
  bonusGroup = ObjectAt(at, kBonusGroupPath);
  rewardLabel = ComponentAt<engine::Text>(at, kRewardPath);
  // The base bar's width at this moment becomes the full scale, so Bind has to run before
  // SetBarWidth shortens the bar.
  barWidth_ = baseBar ? baseBar->sizeDelta().x : kDefaultBarWidth;
  // Taken from the object itself, because SetShown ignores a request for the state it already
  // holds.
  shown_ = root->activeSelf();
  showCount_ = 0;
}

void ChanceRollGauge::Unbind() {
  // The tween's setter holds its own reference to the slider, so it is stopped before the fields
  // are cleared.
  if (swing_) swing_->Kill();
  swing_.reset();
  root = rollContent = winContent = bonusGroup = nullptr;
  rollAnimator = winAnimator = nullptr;
  chanceLabel = bonusLabel = rewardLabel = nullptr;
  baseBar = totalBar = nullptr;
  needle = nullptr;
}

void ChanceRollGauge::SetData(const std::shared_ptr<const net::LobbyRecord107>& record, bool rollEnabled) {
  if (!record) return;
  resultId_ = record->GetField0();
  baseChance_ = std::clamp<int64_t>(record->GetField2(), 0, 1000);
  // Summed in the wide type so extreme server values cannot overflow.
  const __int128 total = static_cast<__int128>(record->GetField1()) + record->GetField2();
  // The raw sum is clamped, not the parts: 300 and 50 give 350, while 980 and 50 stop at 1000
  // although the bonus label still reads +5.0%.
  totalChance_ = static_cast<int64_t>(std::clamp<__int128>(total, 0, 1000));
  bonusChance_ = std::clamp<int64_t>(record->GetField1(), 0, 1000);
  rollEnabled_ = rollEnabled;
  BuildSwingCurve();
}

void ChanceRollGauge::BuildSwingCurve() {
  startValue_ = 0.5f;
  // Seeded with the whole second, so two calls within one second choose the same landing point for
  // the same data.
  std::minstd_rand random(static_cast<uint32_t>(static_cast<int32_t>(engine::Time::time())));
  int64_t l;
  // The success band is centred on 500 and as wide as the chance. With a chance of 200, a win
  // draws 0..199 and lands on 400..599. A miss draws 200..999, which shifts to 600..1399 and wraps
  // to 600..999 or 0..399, outside the band.
  if (resultId_ <= 0) {
    const int64_t m = Next(random, baseChance_, 1000);
    const int64_t k = Next(random, 0, 1);
    l = (m + k * 1000 - baseChance_ / 2 + 500) % 1000;
  } else {
    const int64_t m = Next(random, 0, baseChance_);
    l = m - baseChance_ / 2 + 500;
  }
  landing_ = static_cast<float>(l) * 0.001f;

  swingCurve_ = engine::AnimationCurve();
  swingCurve_.preWrapMode = swingCurve_.postWrapMode = engine::WrapMode::Clamp;
  tickTimes_.clear();
  // Turns the landing point into an offset from the middle, in halves of the scale: 0.6 becomes
  // 0.2, and 0.5 + 0.2 * 0.5 leads back to 0.6. This matches StartSwing, which tweens from 0.5
  // towards 1.
  const float end = std::clamp((landing_ - 0.5f) * 2.0f, -1.0f, 1.0f);
  for (size_t i = 0; i < std::size(kKeyTimes); ++i) {
    const bool last = i + 1 == std::size(kKeyTimes);
    // Starts in the middle, then alternates between the right end at odd keys and the left end at
    // even ones, and finishes on the landing point.
    const float value = i == 0 ? 0.0f : last ? end : (i % 2 == 1 ? 1.0f : -1.0f);
    swingCurve_.AddKey({kKeyTimes[i], value, 0, 0});
    if (i > 0) tickTimes_.push_back(kKeyTimes[i]);
  }
  shownChance_ = static_cast<float>(baseChance_);
  startFraction_ = shownFraction_ = static_cast<float>(baseChance_) * 0.001f;
  targetFraction_ = static_cast<float>(totalChance_) * 0.001f;
  // The whole difference serves as a rate per second, which fits only while kGrowth is one second.
  chanceRate_ = static_cast<float>(totalChance_ - baseChance_);
  fractionRate_ = static_cast<float>(totalChance_ - baseChance_) * 0.001f;
}

void ChanceRollGauge::SetShown(bool show) {
  if (show == shown_) return;
  shown_ = show;
  SetActive(root, show);
  if (!show) return;
  // Hiding does not rewind the roll, and Update stands still meanwhile. A roll hidden halfway
  // therefore shows its end state next time. Bind resets the count and so allows a new roll.
  if (showCount_ <= 0) {
    state_ = kWaiting;
    BuildSwingCurve();
    ApplyState(true);
  } else {
    state_ = kDone;
    ApplyState(false);
  }
  ++showCount_;
}

void ChanceRollGauge::Update() {
  if (!shown_ || state_ == kDone) return;
  const float dt = engine::Time::deltaTime();
  // Tick needs the time before this frame to see which turns were crossed.
  const float previous = elapsed_;
  elapsed_ += dt;
  switch (state_) {
    case kWaiting:
      if (elapsed_ < kWait) return;
      elapsed_ = 0;
      // With the roll disabled or no chance to show there is no band to aim at, so the swing is
      // left out and the bonus appears at once.
      if (!rollEnabled_ || baseChance_ < 1) {
        ShowBonus();
        state_ = kPause;
      } else {
        state_ = kSwinging;
        StartSwing();
      }
      break;
    case kSwinging:
      if (elapsed_ < kSwing) {
        Tick(previous);
        return;
      }
      if (swing_) swing_->Kill();
      swing_.reset();
      // The tween may stop just short of its end when this clock runs out, so the exact landing
      // point is set by hand.
      if (needle) needle->SetValue(landing_);
      ShowBonus();
      elapsed_ = 0;
      state_ = kPause;
      if (resultId_ >= 1) PlayState(rollAnimator, kWinState);
      break;
    case kPause:
      if (elapsed_ < kPauseTime) return;
      elapsed_ = 0;
      state_ = kResult;
      break;
    case kResult:
      if (resultId_ <= 0) {
        if (elapsed_ < kGrowth) {
          shownChance_ += chanceRate_ * dt;
          shownFraction_ += fractionRate_ * dt;
          SetBarWidth(totalBar, shownFraction_);
          // Cut to a whole permille before the division, so 312.7 shows as 31.2%.
          SetChanceLabel(static_cast<float>(static_cast<int>(shownChance_)) * 0.1f);
          return;
        }
        // Sets the exact totals, as adding up frame times rarely ends on them.
        SetBarWidth(totalBar, static_cast<float>(totalChance_) * 0.001f);
        SetChanceLabel(static_cast<float>(totalChance_) * 0.1f);
        elapsed_ = 0;
        state_ = kDone;
        Log::Info("reward roll: nothing won, the chance grows to " + FormatChance(static_cast<float>(totalChance_) * 0.1f));
      } else if (elapsed_ >= kGrowth) {
        state_ = kDone;
        Log::Info("reward roll: reward " + std::to_string(resultId_) + " won");
        SetActive(winContent, true);
        PlayState(winAnimator, kRevealState);
        PostSound(kWinSound);
      }
      break;
    default: break;
  }
}

void ChanceRollGauge::StartSwing() {
  // Without a needle no tween starts, but the swinging state still lasts its full time.
  if (!needle) return;
  needle->SetValue(startValue_);
  // The tween reads its curve over 0..1: the swing's keys scaled to that span.
  const float span = swingCurve_.keys().back().time;
  std::vector<engine::Keyframe> keys = swingCurve_.keys();
  for (engine::Keyframe& k : keys) k.time /= span;
  engine::Ref<engine::Slider> slider = needle;
  swing_ = engine::Tween::To([slider] { return slider ? slider->value() : 0.0f; },
                             [slider](float v) {
                               if (slider) slider->SetValue(v);
                             },
                             1.0f, kSwing);
  // The needle is named as the tween's target so that ApplyState can kill the swing through it.
  swing_->SetEase(std::make_shared<const engine::AnimationCurve>(std::move(keys)))->SetTarget(needle.get());
}

void ChanceRollGauge::Tick(float previous) {
  // At most one tick a frame: a long frame leaves the times it skipped silent.
  for (auto it = tickTimes_.begin(); it != tickTimes_.end(); ++it) {
    // Open at the start and closed at the end, so a time on a frame's edge counts once. A frame
    // from 0.04 to 0.18 crosses 0.05 and 0.167 but sounds only the first; the second is behind the
    // next frame's start.
    if (previous < *it && *it <= elapsed_) {
      PostSound(kTickSound);
      tickTimes_.erase(it);
      return;
    }
  }
}

void ChanceRollGauge::ShowBonus() {
  SetText(bonusLabel, FormatBonus(static_cast<float>(bonusChance_) * 0.1f));
  SetActive(bonusGroup, true);
}

void ChanceRollGauge::ApplyState(bool animate) {
  if (needle) {
    needle->gameObject()->SetActive(rollEnabled_ && baseChance_ > 0);
    // A swing still running would overwrite the value set below.
    engine::Tween::Kill(needle.get());
    swing_.reset();
  }
  const bool won = resultId_ >= 1;
  if (animate) {
    if (rollEnabled_ && needle) needle->SetValue(PingPong(startValue_));
    SetActive(rollContent, true);
    SetActive(winContent, false);
    PlayState(rollAnimator, kIntroState);
    if (won && rewardLabel) rewardLabel->SetText(RewardName());
    const float base = static_cast<float>(baseChance_) * 0.001f;
    SetBarWidth(baseBar, base);
    // Starts level with the base bar, and Update widens it from there after a miss.
    SetBarWidth(totalBar, base);
    SetChanceLabel(static_cast<float>(baseChance_) * 0.1f);
    SetText(bonusLabel, "");
    SetActive(bonusGroup, false);
    return;
  }
  if (rollEnabled_ && needle) needle->SetValue(PingPong(landing_));
  if (won) {
    SetText(bonusLabel, "");
    SetActive(bonusGroup, false);
    SetActive(rollContent, false);
    SetActive(winContent, true);
    PlayState(winAnimator, kFinalState);
    SetText(rewardLabel, RewardName());
    return;
  }
  SetActive(rollContent, true);
  SetActive(winContent, false);
  PlayState(rollAnimator, kIntroState);
  SetBarWidth(baseBar, static_cast<float>(baseChance_) * 0.001f);
  SetBarWidth(totalBar, static_cast<float>(totalChance_) * 0.001f);
  SetChanceLabel(static_cast<float>(totalChance_) * 0.1f);
  ShowBonus();
}

void ChanceRollGauge::SetBarWidth(const engine::Ref<engine::RectTransform>& bar, float fraction) {
  if (!bar) return;
  // Only the width changes: a fraction of 0.35 on the default width gives about 530.6.
  bar->SetSizeDelta({std::clamp(fraction, 0.0f, 1.0f) * barWidth_, bar->sizeDelta().y});
}

void ChanceRollGauge::SetChanceLabel(float percent) { SetText(chanceLabel, FormatChance(percent)); }

std::string ChanceRollGauge::RewardName() const {
  const long textId = script::LuaCallbacks::Invoke<long>(script::LuaValue(std::string(kRewardTable)), resultId_,
                                                         script::LuaValue(std::string(kRewardNameField)), 0);
  // A text id below 1 means no name, and the label stays empty.
  return textId < 1 ? std::string() : LanguageManagerExt::GetText(static_cast<int>(textId));
}

float ChanceRollGauge::PingPong(float x) {
  if (x <= 0) return 0;
  const float f = std::floor(x);
  const float c = std::ceil(x);
  // An odd whole part runs backwards: 1.3 gives 0.7, 2.3 gives 0.3. Landing points stay below 1
  // and pass unchanged.
  return IsOdd(static_cast<int64_t>(f)) ? c - x : x - f;
}

std::string ChanceRollGauge::FormatChance(float percent) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f%%", static_cast<double>(percent));
  return buffer;
}

std::string ChanceRollGauge::FormatBonus(float percent) {
  char buffer[32];
  // The plus sign is fixed text, which suits a bonus that SetData has clamped to 0 or more.
  std::snprintf(buffer, sizeof buffer, "+%.1f%%", static_cast<double>(percent));
  return buffer;
}

}  // namespace kestrel::ui
